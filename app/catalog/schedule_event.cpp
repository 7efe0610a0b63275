#include "catalog/schedule_event.h"

#include "platform/foundation/dates.h"
#include "platform/foundation/uuid.h"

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

QList<ScheduleEvent> makeScheduleEvents(const QList<ScheduledCourseChoice>& choices,
                                        const QDateTime& weekStart, const QTimeZone& zone)
{
    QList<ScheduleEvent> events;
    if (!weekStart.isValid())
        return events;
    const QDate monday = weekStart.toTimeZone(zone).date();
    for (const ScheduledCourseChoice& choice : choices) {
        for (const CourseMeeting& meeting : choice.option.meetings) {
            const int offset = platform::daysAfterMonday(meeting.weekday);
            const QDate day = monday.addDays(offset);
            // The class starts when the local clock shows its time on that date. Adding elapsed
            // minutes to midnight would put it an hour off on a daylight-saving day.
            const QDateTime start = platform::wallClock(day, meeting.startMinutes, zone);
            if (!day.isValid() || !start.isValid())
                continue;
            events.append({platform::fastRandomUuid(), choice.course, choice.option, meeting, start,
                           meeting.endMinutes - meeting.startMinutes});
        }
    }
    return events;
}
