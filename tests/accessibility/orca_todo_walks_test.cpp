// The To-do page and the kit's pickers heard through the Orca screen reader itself
// (orca_support.py), on a stored timetable of five courses and a list of tasks:
//   orca_todos_walk.py: the status segment says its count; "+" keeps the focus in the title;
//     Space opens the Course and tag menus on an entry it says; a time field says its value and
//     each step; the list says what it is and how long, and each row's Mark complete its task;
//     Mark complete, Restore task and Delete say what they did and leave the focus where one more
//     Return harms nothing; Page Down moves the focus through a long list; the editor's title
//     reads its whole selected text and its Course says its course; the export card's Course
//     picker says the course just chosen.
//   orca_results_walk.py: a tag made in the tag manager is said with its name field though the
//     page behind it holds 2,000 tasks, and a tag deleted is said where the keyboard lands, on a
//     named control; in "How grading works" another course reads its guide and Tab reaches each
//     letter with its range.
#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "shell/shell_fixtures.h"

namespace {

// What the to-do walks start on: a timetable of five courses, 2,000 tasks (enough that a page of
// rows is a small part of the list), every `taggedEvery`th tagged "Lab" (none for 0), and the tags
// Lab and Exam.
void storeLongTaskList(const std::function<void(const QString&, const QVariant&)>& store, int taggedEvery)
{
    const QList<ScheduledCourseChoice> choices = shelltest::weekdayChoices(5);
    QList<TodoItem> items;
    for (int i = 0; i < 2000; ++i) {
        TodoItem item = shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                             QDateTime::currentDateTime().addDays(i / 8 + 1));
        if (i % 4 != 3)
            item.courseID = choices[i % choices.size()].course.id();
        if (taggedEvery && i % taggedEvery == 0)
            item.tags = {QStringLiteral("Lab")};
        items.append(item);
    }
    store(QStringLiteral("savedSchedule"), SavedSchedule::encode(choices));
    store(QStringLiteral("timeExclusionDefaultsVersion"), 1);
    store(QStringLiteral("todoItems"), TodoItem::encode(items));
    TodoTag lab, exam;
    lab.name = QStringLiteral("Lab");
    exam.name = QStringLiteral("Exam");
    store(QStringLiteral("todoTags"), TodoTag::encode({lab, exam}));
}

}  // namespace

TEST_F(OrcaTest, TodoPageAndPickersSayWhatChanged)
{
    storeLongTaskList([this](const QString& key, const QVariant& value) { storeSetting(key, value); }, 0);
    runClient(QStringLiteral("orca_todos_walk.py"));
}

// Tagged rows show chips, which a change of the tags touches.
TEST_F(OrcaTest, TagResultsAndTheGradingGuideAreHeardByKeys)
{
    storeLongTaskList([this](const QString& key, const QVariant& value) { storeSetting(key, value); }, 3);
    runClient(QStringLiteral("orca_results_walk.py"));
}
