/*
 * Builds course choices in memory from a few short arguments, so a PDF test can have a full
 * timetable without a catalog. Class times are combined into courses with a single section each,
 * and those into one ready list of seven. Times are minutes after midnight and weekday 2 is
 * Monday. Each call returns fresh values, so tests can't affect each other through them.
 */
#pragma once
// Small hand-made timetables for the PDF tests.
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include "catalog/course.h"
#include "catalog/saved_schedule.h"

namespace pdffixtures {

// The moment every test PDF says it was made at.
inline const QDateTime kGenerated(QDate(2026, 8, 24), QTime(9, 30), QTimeZone("America/New_York"));

// Makes one class time; 540 to 590, for example, is 9:00 to 9:50 AM.
inline CourseMeeting meeting(int weekday, int start, int end, const QString& location = QStringLiteral("SCI 101"))
{
    CourseMeeting m;
    m.weekday = weekday;
    m.startMinutes = start;
    m.endMinutes = end;
    m.sectionLabel = QStringLiteral("01");
    m.location = location;
    return m;
}

// The subject is whatever precedes the first space in the code, so "PHIL 001T" gives "PHIL".
inline ScheduledCourseChoice choice(const QString& code, const QString& title, const QList<CourseMeeting>& meetings,
                                    const QString& instructor = QStringLiteral("Smith,Jane"),
                                    const QString& section = QStringLiteral("01"))
{
    Course course;
    course.subjectCode = code.section(u' ', 0, 0);
    course.code = code;
    course.title = title;
    CourseOption option;
    option.id = section;
    option.sectionLabel = section;
    option.instructor = instructor;
    option.meetings = meetings;
    course.options = {option};
    // The single option goes in twice, once in the course's list and once as the section chosen
    // from it.
    return ScheduledCourseChoice{course, option};
}

// Seven courses in a deliberately unsorted order, with three, two or no meetings each.
inline QList<ScheduledCourseChoice> sevenCourses()
{
    // Friday comes before Monday here, and Thursday before Tuesday below. Courses that share a
    // list also meet at the same times.
    const QList<CourseMeeting> mwf = {meeting(6, 540, 590), meeting(2, 540, 590), meeting(4, 540, 590)};
    const QList<CourseMeeting> tth = {meeting(5, 630, 705, "Kirby 204"), meeting(3, 630, 705, "Kirby 204")};
    return {
        choice("MATH 027", "Linear Algebra", mwf, "Lee,Ann"),
        choice("CPSC 035", "Data Structures and Algorithms", tth, "Ortiz,Ray/Chen,Li"),
        choice("ECON 001", "Introduction to Economics", mwf),
        choice("PHIL 001T", "First-Year Seminar", {}, "Staff"),
        choice("CPSC 009", "Computing for Everyone", tth),
        choice("BIOL 110", "Cells and Molecules", mwf),
        choice("ARTH 002", "Art and Its Histories, Fall I", tth),
    };
}

}  // namespace pdffixtures
