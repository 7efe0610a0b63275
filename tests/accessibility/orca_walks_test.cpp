// The planner heard through the Orca screen reader itself (orca_support.py): each walk starts Orca
// once and makes several checks on what it says.
//   orca_pages_walk.py: page keys from the sidebar, from the header's settings button and from a
//     page (the month grid, the week grid, the Agenda's day picker) say the new page; Ctrl+Right on
//     Week says the new week, on Month the newly selected day; a day chosen in the Agenda's day
//     picker keeps the keyboard, and Tab comes back to it;
//   orca_first_start_walk.py: the first start's course picker reads a department or a course on
//     every Tab, never a nameless container, and its search field keeps the focus while typing;
//     Tab into an empty search is said, and its clear button; a search typed at typing speed is
//     timed; the build says its result; manual entry says a time conflict and keeps new results
//     before its save in the Tab order; a saved grade says its estimate and letter on its row.
#include <QDateTime>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "shell/shell_fixtures.h"

TEST_F(OrcaTest, PageKeysAndCalendarStepsSayWhereTheyWent)
{
    QList<TodoItem> items;
    for (int i = 0; i < 3; ++i)
        items.append(shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                          QDateTime::currentDateTime().addDays(i + 1)));
    storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(5)));
    storeSetting(QStringLiteral("timeExclusionDefaultsVersion"), 1);
    storeSetting(QStringLiteral("todoItems"), TodoItem::encode(items));
    runClient(QStringLiteral("orca_pages_walk.py"));
}

TEST_F(OrcaTest, TheFirstStartIsDoneByEar)
{
    runClient(QStringLiteral("orca_first_start_walk.py"));
}
