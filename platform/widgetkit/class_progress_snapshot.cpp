/*
 * Converts a timetable snapshot to compact JSON bytes and back. Encoding writes the text by hand,
 * so key order and number form are fixed here. Decoding checks size and nesting first, then
 * parses, then reads each required key through small typed readers that report failure instead of
 * substituting a default. Both directions are all or nothing: one invalid date or unusable field
 * yields nullopt, not a partial snapshot.
 */
#include "platform/widgetkit/class_progress_snapshot.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>
#include <cmath>

#include "platform/foundation/dates.h"
#include "platform/foundation/json_limits.h"
#include "platform/foundation/json_text.h"

namespace platform::widgetkit {

// Covers the fields that the defaulted operator== compares, so equal meetings hash alike; a field
// that is left out of the comparison must be left out here too.
size_t qHash(const ClassProgressMeeting& m, size_t seed)
{
    return qHashMulti(seed, m.id, m.courseCode, m.courseTitle, m.location, m.instructor, m.weekday, m.startMinutes,
                      m.endMinutes, m.activeStart, m.activeEnd, m.accent);
}

namespace {

// The shared JSON writer appends to a QString, so the literal is built in a temporary and then
// joined to the byte buffer as UTF-8.
void appendString(QByteArray& out, const QString& text)
{
    QString literal;
    platform::appendJsonString(literal, text);
    out += literal.toUtf8();
}

// Returns false with `out` untouched when the date has no finite number, which makes the encoder
// give up the whole snapshot.
bool appendDate(QByteArray& out, const QDateTime& date)
{
    if (!date.isValid())
        return false;
    const double seconds = platform::referenceSeconds(date);
    if (!std::isfinite(seconds))
        return false;
    // The shortest exact form of a double takes at most 24 characters, so this leaves ample room.
    char buf[64];
    // The shortest text that reads back as the same double; never locale-dependent.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    if (ec != std::errc())
        return false;
    out.append(buf, end - buf);
    return true;
}

// The key goes out unescaped, so it must be a plain literal without quotes, backslashes or control
// characters.
void appendKey(QByteArray& out, const char* key)
{
    out += '"';
    out += key;
    out += "\":";
}

// A missing key reads as an undefined value and fails the type test just as null does; `out` then
// keeps its earlier content.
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
    // The upper bound is exclusive because 2^63 is one past the largest qint64, while -2^63 fits
    // exactly. So 3.0 reads as 3, and 1.5 is refused.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    // Integers beyond 2^53 arrive rounded by the parser; the widget only compares them.
    out = qint64(d);
    return true;
}

bool readInstant(const QJsonObject& o, const char* key, QDateTime& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // The finite check has to come first: a NaN would pass through the clamp in snapshotInstant
    // and reach llround.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return false;
    out = snapshotInstant(v.toDouble());
    return true;
}

}  // namespace

std::optional<QByteArray> encodeClassProgressSnapshot(const ClassProgressSnapshot& s)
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
    for (const ClassProgressMeeting& m : s.meetings) {
        // The comma goes before each meeting but the first, so none trails and an empty list gives
        // [].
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

QDateTime snapshotInstant(double seconds)
{
    // About ±3 million years: far inside what QDateTime holds, far beyond any real date.
    constexpr double kLimit = 1e14;
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double clamped = std::clamp(seconds, -kLimit, kLimit);
    // Rounds to whole milliseconds, the finest step QDateTime holds: 0.0006 s becomes 1 ms. The
    // clamp keeps the product within 1e17, which fits a qint64.
    return epoch.addMSecs(qint64(std::llround(clamped * 1000.0)));
}

std::optional<ClassProgressSnapshot> decodeClassProgressSnapshot(const QByteArray& json)
{
    // Tested on the raw bytes, before the parser spends memory on them; exactly the maximum size
    // is still accepted.
    if (json.size() > kMaximumSnapshotBytes || !platform::jsonNestingWithin(json, kMaximumSnapshotDepth))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();

    ClassProgressSnapshot snapshot;
    if (!readInstant(root, "updatedAt", snapshot.updatedAt) || !readInteger(root, "courseCount", snapshot.courseCount))
        return std::nullopt;
    const QJsonValue meetings = root.value(QLatin1String("meetings"));
    // An empty array is a valid timetable without meetings; an absent key is not.
    if (!meetings.isArray())
        return std::nullopt;
    const QJsonArray list = meetings.toArray();
    snapshot.meetings.reserve(list.size());
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject o = item.toObject();
        ClassProgressMeeting m;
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

}  // namespace platform::widgetkit
