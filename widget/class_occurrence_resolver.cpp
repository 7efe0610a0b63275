/*
 * Expands weekly meetings into dated classes, then picks the one to show at a given moment.
 * occurrences() matches each meeting's weekday and active days against a run of local days and
 * turns its minute offsets into instants; status() asks it for kWindowDays days and searches the
 * result. That search relies on the list being sorted by start.
 */
#include "widget/class_occurrence_resolver.h"

#include <algorithm>

#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"

namespace tamberwidget::ClassOccurrenceResolver {

namespace {

// Rounds toward minus infinity, where C++ division truncates toward zero: -30 / 1440 gives 0 with
// remainder -30, so the signs differ and the result becomes -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The local wall-clock instant `minutes` after midnight of `day` (negative minutes reach into
// earlier days).
std::optional<QDateTime> atMinutes(const QDate& day, qint64 minutes, const QTimeZone& zone)
{
    if (minutes < -kMaximumMinuteOffset || minutes > kMaximumMinuteOffset)
        return std::nullopt;
    // Minute -30 becomes day -1 and minute 1410, which is 23:30 the evening before; 1500 becomes
    // day 1 and minute 60. The remainder is thus always within 0 to 1439.
    const qint64 dayOffset = floorDiv(minutes, 1440);
    const QDate date = day.addDays(dayOffset);
    const QDateTime at = platform::wallClock(date, minutes - dayOffset * 1440, zone);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

}  // namespace

QList<ClassOccurrence> occurrences(const WidgetScheduleSnapshot& snapshot, const QDateTime& instant, int dayCount,
                                   const QTimeZone& zone)
{
    QList<ClassOccurrence> out;
    if (!instant.isValid())
        return out;
    const QDate dayZero = instant.toTimeZone(zone).date();
    // Each meeting's first and last local day, found once per call rather than once per day.
    struct Span {
        QDate first, last;
    };
    QList<Span> spans;
    spans.reserve(snapshot.meetings.size());
    for (const WidgetMeeting& meeting : snapshot.meetings)
        spans.append({meeting.activeStart.toTimeZone(zone).date(), meeting.activeEnd.toTimeZone(zone).date()});
    for (int offset = 0; offset < dayCount; ++offset) {
        const QDate day = dayZero.addDays(offset);
        if (!day.isValid())
            continue;
        const qint64 weekday = platform::weekdayOf(day);
        for (qsizetype i = 0; i < snapshot.meetings.size(); ++i) {
            const WidgetMeeting& meeting = snapshot.meetings[i];
            const Span& span = spans[i];
            // Both ends of the span count as active. The test is on the day the weekday matches,
            // even if the minute offsets move the class to another date.
            if (meeting.weekday != weekday || !span.first.isValid() || !span.last.isValid() || day < span.first ||
                day > span.last)
                continue;
            const auto start = atMinutes(day, meeting.startMinutes, zone);
            const auto end = atMinutes(day, meeting.endMinutes, zone);
            if (!start || !end)
                continue;
            out.append({meeting, *start, *end});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ClassOccurrence& a, const ClassOccurrence& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return platform::localizedStandardCompare(a.meeting.courseCode, b.meeting.courseCode) < 0;
    });
    return out;
}

WidgetStatus status(const WidgetScheduleSnapshot& snapshot, const QDateTime& now, const QTimeZone& zone)
{
    using Kind = WidgetStatus::Kind;
    if (snapshot.courseCount < 1)
        return {Kind::NoSchedule, std::nullopt};
    if (snapshot.meetings.isEmpty())
        return {Kind::NoTimedClasses, std::nullopt};
    const QList<ClassOccurrence> list = occurrences(snapshot, now, kWindowDays, zone);
    if (list.isEmpty())
        return {Kind::NoUpcomingClasses, std::nullopt};
    // The end is exclusive, so a class ending at 11:00 is over at 11:00. When classes overlap, the
    // earliest start wins.
    for (const ClassOccurrence& o : list)
        if (o.start <= now && now < o.end)
            return {Kind::InClass, o};
    for (const ClassOccurrence& o : list)
        if (o.start > now)
            return {Kind::UpNext, o};
    return {Kind::NoUpcomingClasses, std::nullopt};
}

}  // namespace tamberwidget::ClassOccurrenceResolver
