#pragma once
// Tasks, tags and courses shared by the to-do tests.
#include <QList>
#include <QUuid>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/ui/binding.h"
#include "support/fixtures.h"

namespace todofixtures {

// A binding over a variable of the test.
template <typename T>
platform::Binding<T> bindingOver(T& storage)
{
    return platform::Binding<T>([&storage] { return storage; }, [&storage](const T& value) { storage = value; });
}

inline Course course(const QString& code, const QString& title, CourseAccent accent = CourseAccent::blue)
{
    Course c;
    c.code = code;
    c.title = title;
    c.accent = accent;
    return c;
}

inline Course cpsc035() { return course(QStringLiteral("CPSC 035"), QStringLiteral("Data Structures"), CourseAccent::green); }
inline Course math027() { return course(QStringLiteral("MATH 027"), QStringLiteral("Linear Algebra"), CourseAccent::plum); }

// A task with a fixed id ("…0001" for n = 1), so files and orders are reproducible.
inline TodoItem task(int n, const QString& title)
{
    TodoItem item;
    item.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    item.title = title;
    return item;
}

inline QDateTime day(int y, int m, int d)
{
    return testsupport::nyTime(y, m, d);
}

// The tasks behind the golden export files: one of each awkward case.
inline QList<TodoItem> goldenTasks()
{
    TodoItem reading = task(1, QStringLiteral("Read chapter 4"));
    reading.courseID = cpsc035().id();
    reading.dueDate = day(2026, 9, 14);
    reading.startMinutes = 570;
    reading.endMinutes = 630;
    reading.tags = {QStringLiteral("Reading"), QStringLiteral("Lab")};

    TodoItem lateNight = task(2, QStringLiteral("Problem set 3"));
    lateNight.courseID = math027().id();
    lateNight.dueDate = day(2026, 9, 15);
    lateNight.startMinutes = 1380;
    lateNight.endMinutes = 1440;  // ends at midnight

    TodoItem formula = task(3, QStringLiteral("=SUM(A1)"));
    formula.isCompleted = true;
    formula.completedAt = QDateTime(QDate(2026, 9, 1), QTime(14, 5, 0), QTimeZone::utc());
    formula.tags = {QStringLiteral("Lab")};

    TodoItem minus = task(4, QStringLiteral("-x, \"quoted\"\nsecond line"));
    minus.courseID = QStringLiteral("HIST 001|Gone Course");  // a course no longer in the list

    TodoItem undated = task(5, QStringLiteral("Email advisor / plan spring"));
    undated.tags = {};

    return {reading, lateNight, formula, minus, undated};
}

inline QList<Course> goldenCourses()
{
    return {cpsc035(), math027()};
}

}  // namespace todofixtures
