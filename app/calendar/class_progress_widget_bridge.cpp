#include "calendar/class_progress_widget_bridge.h"

#include <charconv>
#include <cmath>

#include "platform/defaults/user_defaults.h"
#include "platform/foundation/dates.h"
#include "platform/widgetkit/widget_center.h"

ClassProgressWidgetBridge::ClassProgressWidgetBridge(SuiteOpener openSuite, ReloadRequest reload,
                                                     const platform::Clock& clock, std::optional<QTimeZone> zone)
    : m_openSuite(std::move(openSuite)), m_reload(std::move(reload)), m_clock(clock), m_zone(std::move(zone))
{
}

ClassProgressWidgetBridge ClassProgressWidgetBridge::forApplication(const platform::Clock& clock)
{
    return ClassProgressWidgetBridge(
        [] { return &platform::UserDefaults::suite(suiteName()); },
        [](const QString& kind) { platform::WidgetCenter::forSuites().reloadTimelines(kind); }, clock);
}

QDateTime ClassProgressWidgetBridge::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime ClassProgressWidgetBridge::distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

ClassProgressWidgetBridge::ActiveDateRange ClassProgressWidgetBridge::activeDateRange(const Course& course,
                                                                                      const QTimeZone& zone)
{
    // "fall ii" first: every such title also contains "fall i". Plain substrings, no word bounds.
    const QString title = course.title.toLower();
    QDate first(2026, 8, 31);
    QDate last(2026, 12, 9);
    if (title.contains(QStringLiteral("fall ii")))
        first = QDate(2026, 10, 19);
    else if (title.contains(QStringLiteral("fall i")))
        last = QDate(2026, 10, 9);
    const QDateTime start = platform::startOfDay(first, zone);
    const QDateTime end = platform::startOfDay(last, zone);
    return {start.isValid() ? start : distantPast(), end.isValid() ? end : distantFuture()};
}

ClassProgressWidgetBridge::Snapshot ClassProgressWidgetBridge::snapshot(const QList<ScheduledCourseChoice>& choices,
                                                                        const QDateTime& updatedAt,
                                                                        const QTimeZone& zone)
{
    Snapshot s;
    s.updatedAt = updatedAt;
    s.courseCount = choices.size();
    for (const ScheduledCourseChoice& choice : choices) {
        const ActiveDateRange range = activeDateRange(choice.course, zone);
        const QString accent = courseAccentName(choice.course.accent);
        for (const CourseMeeting& m : choice.option.meetings) {
            Meeting out;
            out.id = QStringList{choice.course.code,
                                 choice.course.title,
                                 choice.option.id,
                                 QString::number(m.weekday),
                                 QString::number(m.startMinutes),
                                 QString::number(m.endMinutes)}
                         .join(u'|');
            out.courseCode = choice.course.code;
            out.courseTitle = choice.course.title;
            out.location = m.location;
            out.instructor = choice.option.instructor;
            out.weekday = m.weekday;
            out.startMinutes = m.startMinutes;
            out.endMinutes = m.endMinutes;
            out.activeStart = range.start;
            out.activeEnd = range.end;
            out.accent = accent;
            s.meetings.append(std::move(out));
        }
    }
    return s;
}

namespace {

void appendString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool appendDate(QByteArray& out, const QDateTime& date)
{
    if (!date.isValid())
        return false;
    const double seconds = platform::referenceSeconds(date);
    if (!std::isfinite(seconds))
        return false;
    char buf[64];
    // The shortest text that reads back as the same double; never locale-dependent.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    if (ec != std::errc())
        return false;
    out.append(buf, end - buf);
    return true;
}

void appendKey(QByteArray& out, const char* key)
{
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace

std::optional<QByteArray> ClassProgressWidgetBridge::encode(const Snapshot& s)
{
    QByteArray out;
    out.reserve(64 + 400 * s.meetings.size());
    out += '{';
    appendKey(out, "updatedAt");
    if (!appendDate(out, s.updatedAt))
        return std::nullopt;
    out += ',';
    appendKey(out, "courseCount");
    out += QByteArray::number(s.courseCount);
    out += ',';
    appendKey(out, "meetings");
    out += '[';
    bool first = true;
    for (const Meeting& m : s.meetings) {
        if (!first)
            out += ',';
        first = false;
        out += '{';
        appendKey(out, "id");
        appendString(out, m.id);
        out += ',';
        appendKey(out, "courseCode");
        appendString(out, m.courseCode);
        out += ',';
        appendKey(out, "courseTitle");
        appendString(out, m.courseTitle);
        out += ',';
        appendKey(out, "location");
        appendString(out, m.location);
        out += ',';
        appendKey(out, "instructor");
        appendString(out, m.instructor);
        out += ',';
        appendKey(out, "weekday");
        out += QByteArray::number(m.weekday);
        out += ',';
        appendKey(out, "startMinutes");
        out += QByteArray::number(m.startMinutes);
        out += ',';
        appendKey(out, "endMinutes");
        out += QByteArray::number(m.endMinutes);
        out += ',';
        appendKey(out, "activeStart");
        if (!appendDate(out, m.activeStart))
            return std::nullopt;
        out += ',';
        appendKey(out, "activeEnd");
        if (!appendDate(out, m.activeEnd))
            return std::nullopt;
        out += ',';
        appendKey(out, "accent");
        appendString(out, m.accent);
        out += '}';
    }
    out += "]}";
    return out;
}

void ClassProgressWidgetBridge::refresh(const QList<ScheduledCourseChoice>& choices) const
{
    const QDateTime updatedAt = m_clock.now();
    const Snapshot s = snapshot(choices, updatedAt, m_zone.value_or(QTimeZone::systemTimeZone()));
    platform::UserDefaults* suite = m_openSuite ? m_openSuite() : nullptr;
    if (!suite)
        return;
    const std::optional<QByteArray> bytes = encode(s);
    if (!bytes)
        return;
    suite->set(snapshotKey(), *bytes);
    // The widget's process reads the file: it must be on disk before the reload is asked for.
    suite->sync();
    if (m_reload)
        m_reload(widgetKind());
}
