#include "catalog/schedule_event.h"

#include "catalog/meeting_start.h"

#include "platform/foundation/dates.h"
#include "platform/foundation/uuid.h"

#include <QVarLengthArray>

QDateTime ScheduleEvent::end() const
{
    const QDateTime end = start.addSecs(qint64(durationMinutes) * 60);
    return end.isValid() ? end : start;
}

QDateTime mondayStartingWeek(const QDateTime& containing, const QTimeZone& zone)
{
    if (!containing.isValid())
        return containing;
    const QDate day = containing.toTimeZone(zone).date();
    const QDateTime dayStart = platform::startOfDay(day, zone);
    const int weekday = platform::weekdayOf(day);
    // Composed from the date, not by subtracting hours, so the result is a start of day even
    // when the week crosses a daylight-saving change.
    const QDateTime monday = platform::startOfDay(day.addDays(-platform::daysAfterMonday(weekday)), zone);
    return monday.isValid() ? monday : dayStart;
}

QDateTime placedMeetingStart(const QDate& monday, int weekday, int startMinutes, const QTimeZone& zone)
{
    const QDate day = monday.addDays(platform::daysAfterMonday(weekday));
    if (!day.isValid())
        return {};
    // The class starts when the local clock shows its time on that date. Adding elapsed minutes
    // to midnight would put it an hour off on a daylight-saving day.
    return platform::wallClock(day, startMinutes, zone);
}

QList<ScheduleEvent> makeScheduleEvents(const QList<ScheduledCourseChoice>& choices,
                                        const QDateTime& weekStart, const QTimeZone& zone)
{
    QList<ScheduleEvent> events;
    if (!weekStart.isValid())
        return events;
    const QDate monday = weekStart.toTimeZone(zone).date();
    qsizetype meetingCount = 0;
    for (const ScheduledCourseChoice& choice : choices)
        meetingCount += choice.option.meetings.size();
    events.reserve(meetingCount);
    // Placing a time asks the zone for its rules, which costs several allocations each time;
    // sections of a week share few distinct (weekday, start) pairs, so each is placed once.
    struct Placed {
        int weekday;
        int startMinutes;
        QDateTime start;
    };
    QVarLengthArray<Placed, 16> placed;
    for (const ScheduledCourseChoice& choice : choices) {
        for (const CourseMeeting& meeting : choice.option.meetings) {
            const Placed* found = nullptr;
            for (const Placed& p : placed) {
                if (p.weekday == meeting.weekday && p.startMinutes == meeting.startMinutes) {
                    found = &p;
                    break;
                }
            }
            if (!found) {
                placed.append({meeting.weekday, meeting.startMinutes,
                               placedMeetingStart(monday, meeting.weekday, meeting.startMinutes, zone)});
                found = &placed.last();
            }
            if (!found->start.isValid())
                continue;
            events.append({platform::fastRandomUuid(), choice.course, choice.option, meeting, found->start,
                           meeting.endMinutes - meeting.startMinutes});
        }
    }
    return events;
}
