// The To-do page and the kit's pickers heard through the Orca screen reader itself
// (orca_support.py), on a stored timetable of five courses and a list of tasks:
//   orca_todos_walk.py: the status segment says its count; "+" keeps the focus in the title;
//     Space opens the Course and tag menus on an entry it says; a time field says its value and
//     each step; the list says what it is and how long, and each row's Mark complete its task;
//     Mark complete, Restore task and Delete say what they did and leave the focus where one more
//     Return harms nothing; Page Down moves the focus through a long list; the editor's title
//     reads its whole selected text and its Course says its course; the export card's Course
//     picker says the course just chosen.
#include <QDateTime>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "shell/shell_fixtures.h"

TEST_F(OrcaTest, TodoPageAndPickersSayWhatChanged)
{
    const QList<ScheduledCourseChoice> choices = shelltest::weekdayChoices(5);
    QList<TodoItem> items;
    // Enough tasks that a page of rows is a small part of the list.
    for (int i = 0; i < 2000; ++i) {
        TodoItem item = shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                             QDateTime::currentDateTime().addDays(i / 8 + 1));
        if (i % 4 != 3)
            item.courseID = choices[i % choices.size()].course.id();
        items.append(item);
    }
    storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(choices));
    storeSetting(QStringLiteral("timeExclusionDefaultsVersion"), 1);
    storeSetting(QStringLiteral("todoItems"), TodoItem::encode(items));
    TodoTag lab, exam;
    lab.name = QStringLiteral("Lab");
    exam.name = QStringLiteral("Exam");
    storeSetting(QStringLiteral("todoTags"), TodoTag::encode({lab, exam}));
    runClient(QStringLiteral("orca_todos_walk.py"));
}
