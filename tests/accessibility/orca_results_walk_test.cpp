// Results said where the keyboard is, heard through the Orca screen reader itself
// (orca_support.py), on a stored timetable of five courses, two tags and 2,000 tasks:
//   orca_results_walk.py: a tag made in the tag manager is said though the page behind it holds
//     2,000 tasks, and a tag deleted is said where the keyboard lands, on a named control; in
//     "How grading works" another course reads its guide and Tab reaches each letter with its
//     range.
#include <QDateTime>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "shell/shell_fixtures.h"

TEST_F(OrcaTest, TagResultsAndTheGradingGuideAreHeardByKeys)
{
    QList<TodoItem> items;
    for (int i = 0; i < 2000; ++i) {
        TodoItem item = shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                             QDateTime::currentDateTime().addDays(i / 8 + 1));
        // Tagged rows show chips, which a change of the tags touches.
        if (i % 3 == 0)
            item.tags = {QStringLiteral("Lab")};
        items.append(item);
    }
    storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(5)));
    storeSetting(QStringLiteral("timeExclusionDefaultsVersion"), 1);
    storeSetting(QStringLiteral("todoItems"), TodoItem::encode(items));
    TodoTag lab, exam;
    lab.name = QStringLiteral("Lab");
    exam.name = QStringLiteral("Exam");
    storeSetting(QStringLiteral("todoTags"), TodoTag::encode({lab, exam}));
    runClient(QStringLiteral("orca_results_walk.py"));
}
