#include "widget/widget_schedule_snapshot.h"

#include <QCalendar>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

#include "platform/foundation/json_limits.h"

namespace tamberwidget {

size_t qHash(const WidgetMeeting& m, size_t seed)
{
    return qHashMulti(seed, m.id, m.courseCode, m.courseTitle, m.location, m.instructor, m.weekday, m.startMinutes,
                      m.endMinutes, m.activeStart, m.activeEnd, m.accent);
}

const WidgetScheduleSnapshot& WidgetScheduleSnapshot::empty()
{
    // A function-local static is made exactly once, also when two threads reach it together.
    static const WidgetScheduleSnapshot value{QDateTime::currentDateTimeUtc(), 0, {}};
    return value;
}

WidgetScheduleSnapshot WidgetScheduleSnapshot::preview()
{
    return preview(QDateTime::currentDateTime());
}

WidgetScheduleSnapshot WidgetScheduleSnapshot::preview(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const qint64 minuteOfDay = local.time().hour() * 60 + local.time().minute();
    const qint64 start = std::max<qint64>(0, minuteOfDay - 18);
    const qint64 end = std::min<qint64>(1439, start + 75);
    const int qtDay = local.date().dayOfWeek();  // 1 = Monday … 7 = Sunday
    const qint64 weekday = qtDay % 7 + 1;        // 1 = Sunday … 7 = Saturday
    QDateTime activeStart = local.addMonths(-1);
    QDateTime activeEnd = local.addMonths(1);
    if (!activeStart.isValid())
        activeStart = now;
    if (!activeEnd.isValid())
        activeEnd = now;

    WidgetMeeting meeting;
    meeting.id = QStringLiteral("preview");
    meeting.courseCode = QStringLiteral("CPSC 035");
    meeting.courseTitle = QStringLiteral("Data Structures and Algorithms");
    meeting.location = QStringLiteral("Halvorsen Science Center 210");
    meeting.instructor = QStringLiteral("Professor");
    meeting.weekday = weekday;
    meeting.startMinutes = start;
    meeting.endMinutes = end;
    meeting.activeStart = activeStart;
    meeting.activeEnd = activeEnd;
    meeting.accent = QStringLiteral("blue");
    return {now, 1, {meeting}};
}

QDateTime snapshotInstant(double seconds)
{
    // About ±3 million years: far inside what QDateTime holds, far beyond any real date.
    constexpr double kLimit = 1e14;
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double clamped = std::clamp(seconds, -kLimit, kLimit);
    return epoch.addMSecs(qint64(std::llround(clamped * 1000.0)));
}

namespace {

bool readString(const QJsonObject& o, const char* key, QString& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// A JSON integer: a number with no fraction that fits 64 bits. The bound is checked on the
// double before converting, so nothing rounds into range.
bool readInteger(const QJsonObject& o, const char* key, qint64& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    // Integers beyond 2^53 arrive rounded by the parser; the widget only compares them.
    out = qint64(d);
    return true;
}

bool readInstant(const QJsonObject& o, const char* key, QDateTime& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return false;
    out = snapshotInstant(v.toDouble());
    return true;
}

}  // namespace

std::optional<WidgetScheduleSnapshot> decodeWidgetSnapshot(const QByteArray& json)
{
    if (json.size() > kMaximumSnapshotBytes || !platform::jsonNestingWithin(json, kMaximumSnapshotDepth))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();

    WidgetScheduleSnapshot snapshot;
    if (!readInstant(root, "updatedAt", snapshot.updatedAt) || !readInteger(root, "courseCount", snapshot.courseCount))
        return std::nullopt;
    const QJsonValue meetings = root.value(QLatin1String("meetings"));
    if (!meetings.isArray())
        return std::nullopt;
    const QJsonArray list = meetings.toArray();
    snapshot.meetings.reserve(list.size());
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject o = item.toObject();
        WidgetMeeting m;
        if (!readString(o, "id", m.id) || !readString(o, "courseCode", m.courseCode) ||
            !readString(o, "courseTitle", m.courseTitle) || !readString(o, "location", m.location) ||
            !readString(o, "instructor", m.instructor) || !readInteger(o, "weekday", m.weekday) ||
            !readInteger(o, "startMinutes", m.startMinutes) || !readInteger(o, "endMinutes", m.endMinutes) ||
            !readInstant(o, "activeStart", m.activeStart) || !readInstant(o, "activeEnd", m.activeEnd) ||
            !readString(o, "accent", m.accent))
            return std::nullopt;
        snapshot.meetings.append(std::move(m));
    }
    return snapshot;
}

}  // namespace tamberwidget
