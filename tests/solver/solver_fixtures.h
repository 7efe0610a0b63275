/*
 * Builds solver input from short literals: meetings go into sections, sections into courses, and a
 * choice pairs a course with one of its sections. Weekdays count from 1 for Sunday and times are
 * minutes after midnight, so meeting(2, 540, 600) is Monday 9:00 to 10:00.
 */
#pragma once
// Small course builders for the solver tests.
#include <QList>
#include <QString>
#include <initializer_list>

#include "builder/schedule_solver.h"

namespace solverfixtures {

inline CourseMeeting meeting(int weekday, int start, int end)
{
    CourseMeeting m;
    m.weekday = weekday;
    m.startMinutes = start;
    m.endMinutes = end;
    return m;
}

inline CourseOption section(const QString& id, std::initializer_list<CourseMeeting> meetings,
                            const QString& instructor = {})
{
    CourseOption o;
    o.id = id;
    o.sectionLabel = id;
    o.instructor = instructor;
    o.meetings = QList<CourseMeeting>(meetings);
    return o;
}

inline Course course(const QString& code, std::initializer_list<CourseOption> options,
                     const QString& title = QStringLiteral("Course"))
{
    Course c;
    // The subject is the text before the first space: "CPSC 100" gives "CPSC".
    c.subjectCode = code.section(u' ', 0, 0);
    c.code = code;
    c.title = title;
    c.options = QList<CourseOption>(options);
    return c;
}

inline ScheduledCourseChoice choice(const Course& c, int optionIndex = 0)
{
    // The index must be valid, so the course needs at least one section.
    return ScheduledCourseChoice{c, c.options.at(optionIndex)};
}

inline TimeExclusion blocked(std::initializer_list<int> weekdays, int start, int end)
{
    TimeExclusion e;
    e.weekdays = QSet<int>(weekdays);
    e.startMinutes = start;
    e.endMinutes = end;
    return e;
}

inline ProfessorRating rating(int id, const QString& name, double value, int count = 10)
{
    return ProfessorRating{id, name, value, count};
}

inline QDateTime monday()
{
    // A fixed local midnight keeps results independent of the day the tests run.
    return QDateTime(QDate(2026, 9, 14), QTime(0, 0));
}

}  // namespace solverfixtures
