#pragma once
// The stored timetable both start-up benchmarks open with: the first seven catalog courses whose
// first sections do not overlap, so that the in-process and the whole-process figures describe
// the same start.
#include <QList>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"

inline QList<ScheduledCourseChoice> startupSevenCourses()
{
    QList<ScheduledCourseChoice> choices;
    for (const Course& course : CourseCatalog::courses()) {
        if (choices.size() == 7)
            break;
        if (course.options.isEmpty() || course.options.first().meetings.isEmpty())
            continue;
        const CourseOption& option = course.options.first();
        bool clash = false;
        for (const ScheduledCourseChoice& c : choices)
            for (const CourseMeeting& a : c.option.meetings)
                for (const CourseMeeting& b : option.meetings)
                    clash = clash || (a.weekday == b.weekday && a.startMinutes < b.endMinutes && b.startMinutes < a.endMinutes);
        if (!clash)
            choices.append({course, option});
    }
    return choices;
}
