/*
 * Builds meetings, sections and courses as plain values, each nested in the next, with defaults
 * for whatever a test does not care about.
 */
#pragma once
// Small courses for the set-up screens and their rules.
#include <QList>
#include <QString>

#include "catalog/course.h"

namespace setupfixtures {

// start and end are minutes after midnight, so 600 is 10:00.
inline CourseMeeting meeting(int weekday, int start, int end, const QString& label = QStringLiteral("01"),
                             const QString& location = QStringLiteral("Kessler Hall 306"))
{
    return CourseMeeting{weekday, start, end, label, location};
}

inline CourseOption option(const QString& id, QList<CourseMeeting> meetings, const QString& instructor = QStringLiteral("Keller,Anna"),
                           const QString& label = QStringLiteral("01"))
{
    // The label comes before the instructor here, the reverse of the parameters.
    return CourseOption{id, label, instructor, std::move(meetings)};
}

inline Course course(const QString& code, const QString& title, QList<CourseOption> options,
                     const QString& department = QStringLiteral("Testing"))
{
    Course c;
    // The text before the first space: "MATH 027" gives "MATH".
    c.subjectCode = code.section(u' ', 0, 0);
    c.code = code;
    c.title = title;
    c.department = department;
    c.icon = QStringLiteral("book.closed.fill");
    c.options = std::move(options);
    return c;
}

// A course with one section meeting once, on `weekday` from `start` to `end`.
inline Course oneMeetingCourse(const QString& code, int weekday, int start, int end)
{
    // The section's id is the code with "-01" added, as in "MATH 027-01".
    return course(code, code + QStringLiteral(" title"),
                  {option(code + QStringLiteral("-01"), {meeting(weekday, start, end)})});
}

}  // namespace setupfixtures
