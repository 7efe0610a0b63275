// Settings, notices and the week grid heard through the Orca screen reader itself
// (orca_support.py), on a stored timetable of five courses and three tasks:
//   orca_settings_walk.py: page keys from Settings, a settings page and a course page name the new
//     page; a settings page says its name as it opens; the week grid's classes say their day and
//     its blocked times are read one by one; the rating threshold and the ranking weights say their
//     values in words; the GitHub token typed says none of its characters; a task added while
//     something else stands in the place of the settings file's lock says it is not saved.
#include <QDateTime>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "shell/shell_fixtures.h"

TEST_F(OrcaTest, SettingsNoticesAndTheWeekSayWhatTheyShow)
{
    QList<TodoItem> items;
    for (int i = 0; i < 3; ++i)
        items.append(shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                          QDateTime::currentDateTime().addDays(i + 1)));
    storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(5)));
    storeSetting(QStringLiteral("todoItems"), TodoItem::encode(items));
    runClient(QStringLiteral("orca_settings_walk.py"));
}
