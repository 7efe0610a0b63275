/*
 * Condenses a candidate's chosen sections into one line of text, and hands time formatting and
 * event placement on to helpers shared with other code. No state is kept, so each call works from
 * its arguments or the candidate's current choices.
 */
#include <QSet>

#include "builder/schedule_solver.h"
#include "catalog/time_label.h"

QString TimetableCandidate::timeText(qint64 minutes)
{
    return timeLabel(minutes);
}

QString TimetableCandidate::summary() const
{
    // A set, so two meetings on the same weekday count as one day.
    QSet<int> weekdays;
    bool any = false;
    qint64 earliest = 0;
    qint64 latest = 0;
    for (const ScheduledCourseChoice& choice : choices) {
        for (const CourseMeeting& meeting : choice.option.meetings) {
            weekdays.insert(meeting.weekday);
            // Both bounds start at 0, which would beat a real start such as 540, so the first
            // meeting sets them unconditionally.
            if (!any || meeting.startMinutes < earliest)
                earliest = meeting.startMinutes;
            if (!any || meeting.endMinutes > latest)
                latest = meeting.endMinutes;
            any = true;
        }
    }
    const QString days = QString::number(weekdays.size());
    if (!any)
        return days + QStringLiteral(" class days");
    return days + QStringLiteral(" days  \u2022  ") + timeText(earliest) + u'\u2013' + timeText(latest);
}

QList<ScheduleEvent> ScheduleSolver::makeEvents(const QList<ScheduledCourseChoice>& choices,
                                                const QDateTime& weekStart)
{
    return makeScheduleEvents(choices, weekStart);
}
