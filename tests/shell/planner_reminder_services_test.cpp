/*
 * Runs the planner controller on its reminder services, with a fixed clock, an in-memory
 * notification center and temporary stores. Settings are stored first, then the controller
 * appears, and the results are read from the pending notification ids, the widget reload callback
 * and the snapshot in the second store.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "platform/notifications/in_memory_notification_center.h"
#include "shell/planner_controller.h"
#include "shell/planner_reminder_services.h"
#include "support/fixtures.h"

namespace S = PlannerSettings;
using testsupport::nyTime;

// The controller drives the real schedulers and the snapshot writer through its service
// interfaces: on appearance the stored timetable's reminders are pending and the widget is fed.
TEST(PlannerReminderServices, AppearanceSchedulesRemindersAndFeedsTheWidget)
{
    testsupport::TempDefaults store;
    // Kept apart from the planner's own settings: the widget bridge gets this store, and the
    // snapshot is read back from it.
    testsupport::TempDefaults suite;
    platform::FixedClock clock(nyTime(2026, 9, 16, 10, 0));
    platform::InMemoryNotificationCenter center;
    QStringList reloads;
    PlannerReminderServices services(
        center, clock,
        ClassProgressWidgetBridge([&] { return &suite.store(); }, [&](const QString& kind) { reloads.append(kind); },
                                  clock));

    const Course* course = nullptr;
    // Takes the first course whose first option has a meeting, since class reminders need a class
    // time.
    for (const Course& c : CourseCatalog::courses())
        if (!c.options.isEmpty() && !c.options.first().meetings.isEmpty()) {
            course = &c;
            break;
        }
    ASSERT_NE(course, nullptr);
    SavedSchedule::store(store.store(), S::savedSchedule.key(), {ScheduledCourseChoice{*course, course->options.first()}});
    S::write(store.store(), S::classRemindersEnabled, true);
    TodoItem task;
    task.title = QStringLiteral("Problem set");
    // Two days after the fixed clock's September 16, so the task is still ahead when the summary
    // is scheduled.
    task.dueDate = nyTime(2026, 9, 18, 12);
    TodoItem::store(store.store(), S::todoItems.key(), {task});
    S::write(store.store(), S::dailyTodoReminderEnabled, true);

    PlannerController controller(store.store(), clock, services.services());
    controller.appear();
    const auto hasPrefix = [&](const QString& prefix) {
        for (const QString& id : center.pendingIdentifiers())
            if (id.startsWith(prefix))
                return true;
        return false;
    };
    // `appear()` may return before the scheduling is done, so each wait runs the event loop until
    // its condition holds, for at most 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasPrefix(QStringLiteral("class-reminder.")); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasPrefix(QStringLiteral("todo-summary.")); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reloads.isEmpty(); }, 10000));
    EXPECT_EQ(reloads.first(), QStringLiteral("ClassProgressWidget"));
    EXPECT_TRUE(suite.store().value(ClassProgressWidgetBridge::snapshotKey()).toByteArray().contains(course->code.toUtf8()));

    // The demonstration shares the permission and leaves the reminders alone.
    EXPECT_TRUE(QCoro::waitFor(services.demo().send(ReminderDemoKind::taskSummary, {}, {task})));
    // The demonstration has its own id prefix, which lets these checks tell it from the class
    // reminders that must still be pending.
    EXPECT_TRUE(hasPrefix(QStringLiteral("reminder-demo.")));
    EXPECT_TRUE(hasPrefix(QStringLiteral("class-reminder.")));
}
