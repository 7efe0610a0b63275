/*
 * Builds small values of the calendar's model types from plain numbers and strings. Times of day
 * are minutes after midnight and weekdays count from Sunday as 1, so meeting(2, 540, 590) is a
 * Monday class from 9:00 to 9:50. A course made here has a single option, which the choice and
 * event helpers take as the chosen one.
 */
#pragma once
// Courses, meetings, tasks and blocked times for the calendar tests, in the Fall 2026 term
// (New York time, pinned by the test main).
#include <QList>
#include <QString>

#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "support/fixtures.h"

namespace calfixtures {

using testsupport::nyTime;

// The location comes before the section here, but CourseMeeting is filled with the section first.
inline CourseMeeting meeting(int weekday, int start, int end, const QString& location = QStringLiteral("Sci 101"),
                             const QString& section = QStringLiteral("Lec"))
{
    return CourseMeeting{weekday, start, end, section, location};
}

inline Course course(const QString& code, const QString& title, CourseAccent accent = CourseAccent::blue,
                     QList<CourseMeeting> meetings = {})
{
    Course c;
    // Keeps what stands before the first space: "CPSC 035" gives "CPSC".
    c.subjectCode = code.section(u' ', 0, 0);
    c.code = code;
    c.title = title;
    c.icon = QStringLiteral("book.closed.fill");
    c.accent = accent;
    CourseOption option;
    option.id = QStringLiteral("A1");
    option.sectionLabel = QStringLiteral("Lec");
    option.meetings = std::move(meetings);
    c.options = {option};
    return c;
}

inline ScheduledCourseChoice choice(const Course& c)
{
    // Needs a course with at least one option, since first() may not be called on an empty list.
    return {c, c.options.first()};
}

// A class of `c` on a date at a time, lasting `minutes`.
inline ScheduleEvent event(const Course& c, const QDateTime& start, int minutes)
{
    ScheduleEvent e;
    e.id = QUuid::createUuid();
    e.course = c;
    e.option = c.options.first();
    // A course without meetings gets a Monday one made from the start: 10:15 for 50 minutes gives
    // 615 to 665.
    e.meeting = c.options.first().meetings.value(0, meeting(2, start.time().hour() * 60 + start.time().minute(),
                                                            start.time().hour() * 60 + start.time().minute() + minutes));
    e.start = start;
    e.durationMinutes = minutes;
    return e;
}

inline TodoItem task(const QString& title, std::optional<QDateTime> due, std::optional<int> start = std::nullopt,
                     std::optional<int> end = std::nullopt, std::optional<QString> courseID = std::nullopt)
{
    TodoItem t;
    t.title = title;
    t.dueDate = due;
    t.startMinutes = start;
    t.endMinutes = end;
    t.courseID = courseID;
    return t;
}

inline TimeExclusion exclusion(QSet<int> weekdays, int start, int end, std::optional<QString> label = std::nullopt)
{
    TimeExclusion x;
    x.label = label;
    x.weekdays = std::move(weekdays);
    x.startMinutes = start;
    x.endMinutes = end;
    return x;
}

// Monday 14 September 2026 … Sunday 20 September 2026.
inline QList<QDate> week(int days = 7)
{
    QList<QDate> out;
    for (int i = 0; i < days; ++i)
        out.append(QDate(2026, 9, 14).addDays(i));
    return out;
}

}  // namespace calfixtures
