// The planner's screens as a keyboard user and a screen reader meet them over the accessibility
// bus (atspi_harness.h), on a stored timetable of five courses and a few tasks:
//   atspi_settings_client.py: Tab never leaves the settings' top layer and the sidebar, over To-do,
//     over Grades and on a settings page; "File format" reads as its two choices;
//   atspi_pages_client.py: an accessibility action on a sidebar item, a segment, a grade chip and
//     a switch does what a click does, and the focus lands on a named control after each page key,
//     the settings key, a closed sheet and a completed task.
#include <QDateTime>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "shell/shell_fixtures.h"

namespace {

// A student's settings: the timetable and `tasks` tasks due on the days ahead.
QList<std::pair<QString, QVariant>> plannerSettings(int tasks)
{
    QList<TodoItem> items;
    for (int i = 0; i < tasks; ++i)
        items.append(shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                          QDateTime::currentDateTime().addDays(i + 1)));
    return {{QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(5))},
            {QStringLiteral("timeExclusionDefaultsVersion"), 1},
            {QStringLiteral("todoItems"), TodoItem::encode(items)}};
}

}  // namespace

TEST_F(AtSpiTest, TabStaysInTheSettingsAndFileFormatReadsAsItsChoices)
{
    for (const auto& [key, value] : plannerSettings(3))
        storeSetting(key, value);
    runClient(QStringLiteral("atspi_settings_client.py"));
}

TEST_F(AtSpiTest, ActionsDoWhatAClickDoesAndFocusLandsOnANamedControl)
{
    for (const auto& [key, value] : plannerSettings(3))
        storeSetting(key, value);
    runClient(QStringLiteral("atspi_pages_client.py"), {{QStringLiteral("settings"), settingsPath()}});
}
