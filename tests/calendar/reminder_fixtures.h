/*
 * Builds the small inputs that calendar tests share: class meetings, a course with one chosen
 * section, and to-do items. The builders fill plain values from their arguments, and the two run
 * overloads drive a coroutine to completion so that an ordinary test body can use its result.
 */
#pragma once
// Small timetables and task lists for the reminder and widget-feed tests, and a way to run a
// coroutine to its end.
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "catalog/course.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "support/fixtures.h"

namespace reminderfixtures {

// weekday 1 = Sunday … 7 = Saturday
inline CourseMeeting meeting(int weekday, int start, int end, QString location = QStringLiteral("Room 1"))
{
    CourseMeeting m;
    m.weekday = weekday;
    m.startMinutes = start;
    m.endMinutes = end;
    m.sectionLabel = QStringLiteral("LEC");
    m.location = std::move(location);
    return m;
}

inline ScheduledCourseChoice choice(QString code, QString title, QList<CourseMeeting> meetings,
                                    QString sectionID = QStringLiteral("01"), QString instructor = QStringLiteral("Ada Lee"),
                                    CourseAccent accent = CourseAccent::blue)
{
    Course course;
    // The subject is the text before the first space, so "CPSC 035" gives "CPSC". It has to be
    // read before the next line moves the code away.
    course.subjectCode = code.section(u' ', 0, 0);
    course.code = std::move(code);
    course.title = std::move(title);
    course.accent = accent;
    CourseOption option;
    option.id = std::move(sectionID);
    option.sectionLabel = QStringLiteral("LEC");
    option.instructor = std::move(instructor);
    option.meetings = std::move(meetings);
    course.options = {option};
    return ScheduledCourseChoice{course, option};
}

inline TodoItem task(QString title, std::optional<QDateTime> due, bool completed = false)
{
    TodoItem item;
    item.title = std::move(title);
    item.dueDate = std::move(due);
    item.isCompleted = completed;
    return item;
}

template <typename T>
T run(QCoro::Task<T> task)
{
    // waitFor spins an event loop until the task ends, so the test needs no co_await.
    return QCoro::waitFor(std::move(task));
}

inline void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

}  // namespace reminderfixtures
