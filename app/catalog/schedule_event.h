#pragma once
// Class meetings placed on the dates of one week, and the Monday that starts a week.
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QUuid>

#include "catalog/course.h"
#include "catalog/saved_schedule.h"

struct ScheduleEvent {
    QUuid id;  // fresh for every event made: events made again for one timetable get new ids
    Course course;
    CourseOption option;
    CourseMeeting meeting;
    QDateTime start;
    int durationMinutes = 0;  // meeting.endMinutes − meeting.startMinutes, never clamped

    // start + durationMinutes; start itself when that cannot be formed.
    QDateTime end() const;
};

// 00:00 of the Monday of the week that contains `containing` (in `zone`). Weeks start on Monday
// whatever the locale says; a Sunday belongs to the week that began six days earlier.
QDateTime mondayStartingWeek(const QDateTime& containing,
                             const QTimeZone& zone = QTimeZone::systemTimeZone());

// Every meeting of the chosen sections on its date in the week that starts on the Monday of
// `weekStart`, in choice order, then meeting order (not sorted by time). Monday is day 0 and
// Sunday day 6; a weekday outside 1…7 is placed by the same (weekday + 5) mod 7 rule. Each
// start is the local wall-clock time on that date, so a daylight-saving day does not shift it.
QList<ScheduleEvent> makeScheduleEvents(const QList<ScheduledCourseChoice>& choices,
                                        const QDateTime& weekStart,
                                        const QTimeZone& zone = QTimeZone::systemTimeZone());
