// The planner's own reminder banner over the accessibility bus (atspi_harness.h): announced as a
// notification is, and reached and dismissed from the keyboard (atspi_reminder_banner_client.py).
#include <QJsonObject>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/saved_schedule.h"
#include "shell/shell_fixtures.h"

TEST_F(AtSpiTest, TheReminderBannerIsAnnouncedAndDismissedFromTheKeyboard)
{
    const QList<ScheduledCourseChoice> choices = shelltest::weekdayChoices(1);
    ASSERT_EQ(choices.size(), 1);
    storeSetting(QStringLiteral("savedSchedule"), SavedSchedule::encode(choices));
    storeSetting(QStringLiteral("timeExclusionDefaultsVersion"), 1);
    // The demonstration of a class reminder speaks of the timetable's first course.
    runClient(QStringLiteral("atspi_reminder_banner_client.py"),
              {{QStringLiteral("title"), QStringLiteral("Demo: %1 starts in 15 minutes").arg(choices.first().course.code)},
               {QStringLiteral("body"), choices.first().course.title}});
}
