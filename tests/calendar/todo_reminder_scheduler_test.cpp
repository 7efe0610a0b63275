/*
 * Checks which days get a to-do summary, when each one fires and how a refresh rewrites the
 * pending notifications. The first tests call the static summaryRequests with a given "now" and
 * zone, so no system clock is involved. The refresh test runs the scheduler against an in-memory
 * center that already holds other notifications, and reads back what is pending, what was removed
 * and what was reported.
 */
#include <gtest/gtest.h>

#include "calendar/todo_reminder_scheduler.h"
#include "platform/foundation/dates.h"
#include "platform/notifications/in_memory_notification_center.h"
#include "reminder_fixtures.h"

using namespace reminderfixtures;
using platform::AuthorizationStatus;
using platform::CalendarTrigger;
using testsupport::newYork;
using testsupport::nyTime;

namespace {

// A summary is named after its day alone: a prefix and the epoch seconds of New York midnight.
// Tests can therefore rebuild the identifier from a date, whatever time the summary fires.
QString summaryID(const QDate& day)
{
    return QStringLiteral("todo-summary.") + QString::number(platform::startOfDay(day, newYork()).toSecsSinceEpoch());
}

}  // namespace

TEST(TodoReminderScheduler, WhichDaysGetASummary)
{
    const QDateTime now = nyTime(2026, 9, 10, 9, 30);  // today's 09:00 summary time has passed
    const QList<TodoItem> items = {
        task(QStringLiteral("due today"), nyTime(2026, 9, 10, 23)),
        task(QStringLiteral("overdue"), nyTime(2026, 9, 9, 12)),
        task(QStringLiteral("done"), nyTime(2026, 9, 12, 12), true),
        task(QStringLiteral("no date"), std::nullopt),
        task(QStringLiteral("Read chapter 4"), nyTime(2026, 9, 11, 18)),
        task(QStringLiteral("Essay"), nyTime(2026, 9, 13, 8)),
        task(QStringLiteral("Lab"), nyTime(2026, 9, 13, 22)),
    };
    // Four of the seven items drop out: the one due today because 09:00 is already past at 09:30,
    // the overdue one, the completed one and the undated one. The other three fall on two days, 11
    // and 13 September, which makes two requests.
    const auto requests = TodoReminderScheduler::summaryRequests(items, 9, 0, now, newYork());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].identifier, summaryID(QDate(2026, 9, 11)));
    EXPECT_EQ(requests[0].content.title, QStringLiteral("1 task due today"));
    // With one task the body is its title; with two, as on the 13th, it becomes a sentence with
    // the count.
    EXPECT_EQ(requests[0].content.body, QStringLiteral("Read chapter 4"));
    EXPECT_EQ(std::get<CalendarTrigger>(requests[0].trigger), (CalendarTrigger{QDate(2026, 9, 11), 9, 0, newYork()}));
    EXPECT_EQ(requests[1].identifier, summaryID(QDate(2026, 9, 13)));
    EXPECT_EQ(requests[1].content.title, QStringLiteral("2 tasks due today"));
    EXPECT_EQ(requests[1].content.body, QStringLiteral("You have 2 unfinished tasks to clear today."));
    EXPECT_TRUE(requests[1].content.defaultSound);

    // Before the summary time, today counts too.
    EXPECT_EQ(TodoReminderScheduler::summaryRequests(items, 9, 0, nyTime(2026, 9, 10, 8, 59), newYork()).size(), 3);
    // A time outside the clock forms no fire time.
    EXPECT_TRUE(TodoReminderScheduler::summaryRequests(items, 24, 0, now, newYork()).isEmpty());
}

TEST(TodoReminderScheduler, CapsAtTheSixtyNearestDays)
{
    QList<TodoItem> items;
    for (int d = 70; d >= 1; --d)  // given in reverse: the order of the days comes from the dates
        items.append(task(QStringLiteral("t%1").arg(d), nyTime(2026, 9, 1, 12).addDays(d)));
    const auto requests = TodoReminderScheduler::summaryRequests(items, 7, 30, nyTime(2026, 9, 1, 12), newYork());
    // The 70 tasks fall on 2 September to 10 November, one a day and all after "now". Keeping the
    // 60 nearest leaves 2 September as the first and, 59 days later, 31 October as the last.
    ASSERT_EQ(requests.size(), TodoReminderScheduler::kCap);
    EXPECT_EQ(requests.first().identifier, summaryID(QDate(2026, 9, 2)));
    EXPECT_EQ(requests.last().identifier, summaryID(QDate(2026, 10, 31)));
}

// The summary keeps its wall-clock time on clock-change days; a time the clock skips moves on to
// the first minute that exists, and the identifier is the local midnight of the day.
TEST(TodoReminderScheduler, DaylightSavingDays)
{
    const QList<TodoItem> items = {task(QStringLiteral("fall back"), nyTime(2026, 11, 1, 12)),
                                   task(QStringLiteral("spring forward"), nyTime(2027, 3, 14, 12))};
    const auto at0130 = TodoReminderScheduler::summaryRequests(items, 1, 30, nyTime(2026, 10, 1), newYork());
    ASSERT_EQ(at0130.size(), 2);
    // On 1 November 2026 the clock shows 01:30 twice, at 05:30 and at 06:30 UTC. The expected
    // instant is the earlier one, still on summer time. Midnight that day is on summer time too,
    // hence 04:00 UTC in the identifier.
    EXPECT_EQ(std::get<CalendarTrigger>(at0130[0].trigger).fireDate().toUTC(),
              QDateTime(QDate(2026, 11, 1), QTime(5, 30), Qt::UTC));
    EXPECT_EQ(at0130[0].identifier, QStringLiteral("todo-summary.%1").arg(
                                        QDateTime(QDate(2026, 11, 1), QTime(4, 0), Qt::UTC).toSecsSinceEpoch()));
    const auto at0230 = TodoReminderScheduler::summaryRequests(items, 2, 30, nyTime(2026, 10, 1), newYork());
    // New York jumps from 02:00 to 03:00 on 14 March 2027, so 02:30 does not exist. The trigger
    // moves to 03:00, the first minute after the gap, and not to 03:30.
    const auto skipped = std::get<CalendarTrigger>(at0230[1].trigger);
    EXPECT_EQ(skipped.date, QDate(2027, 3, 14));
    EXPECT_EQ(skipped.hour, 3);
    EXPECT_EQ(skipped.minute, 0);
}

TEST(TodoReminderScheduler, RefreshReplacesSummariesAndLeavesOthers)
{
    platform::InMemoryNotificationCenter center;
    TodoReminderScheduler scheduler(center, newYork());
    const platform::NotificationRequest demo{QStringLiteral("reminder-demo.X"), {QStringLiteral("d"), {}, true},
                                             platform::TimeIntervalTrigger{1}};
    const platform::NotificationRequest classReminder{QStringLiteral("class-reminder.1.0"), {QStringLiteral("c"), {}, true},
                                                      platform::TimeIntervalTrigger{60}};
    // Two pending requests with other identifier prefixes stand for notifications the scheduler
    // does not own. Every later check expects them to survive in the same order.
    center.setPending({demo, classReminder});
    const QList<TodoItem> items = {task(QStringLiteral("Essay"), nyTime(2026, 9, 12, 12))};
    const QDateTime now = nyTime(2026, 9, 10);

    EXPECT_TRUE(run(scheduler.refresh(true, 9, 0, items, now)));
    EXPECT_EQ(center.pendingIdentifiers().last(), summaryID(QDate(2026, 9, 12)));
    // A new time replaces the day's summary under the same identifier.
    EXPECT_TRUE(run(scheduler.refresh(true, 18, 15, items, now)));
    // Three means the two foreign requests and one summary: the second refresh has not left the
    // 09:00 request beside the 18:15 one.
    ASSERT_EQ(center.pendingIdentifiers().size(), 3);
    const auto summary = center.pendingRequest(summaryID(QDate(2026, 9, 12)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(std::get<CalendarTrigger>(summary->trigger).hour, 18);

    struct Case {
        const char* name;
        bool enabled;
        AuthorizationStatus status;
        bool result;
    };
    for (const Case& c : {Case{"switched off", false, AuthorizationStatus::authorized, true},
                          Case{"denied", true, AuthorizationStatus::denied, false},
                          Case{"never asked", true, AuthorizationStatus::notDetermined, false}}) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the center denied, so permission is restored and a
        // summary scheduled first. Without that there would be nothing for the refresh under test
        // to remove. Being switched off counts as success, while missing permission returns false;
        // the summary goes in all three cases.
        center.setStatus(AuthorizationStatus::authorized);
        ASSERT_TRUE(run(scheduler.refresh(true, 9, 0, items, now)));
        center.setStatus(c.status);
        EXPECT_EQ(run(scheduler.refresh(c.enabled, 9, 0, items, now)), c.result);
        EXPECT_EQ(center.pendingIdentifiers(), (QStringList{demo.identifier, classReminder.identifier}));
    }
    // The removal is issued even when there is nothing of its own to remove.
    center.clearLog();
    run(scheduler.clear());
    // One logged call with an empty list shows that clear issued its removal without naming the
    // foreign requests.
    EXPECT_EQ(center.removals(), (QList<QStringList>{QStringList{}}));
    EXPECT_EQ(center.pendingIdentifiers(), (QStringList{demo.identifier, classReminder.identifier}));

    // A failed addition skips that day only.
    center.setStatus(AuthorizationStatus::authorized);
    // Adding the summary for 12 September is made to fail. The refresh still returns true and goes
    // on to the 14th, so the pending list holds the two foreign requests and that one summary.
    center.setAddFailure([&](const auto& r) { return r.identifier == summaryID(QDate(2026, 9, 12)); });
    const QList<TodoItem> two = {items.first(), task(QStringLiteral("Quiz"), nyTime(2026, 9, 14, 12))};
    EXPECT_TRUE(run(scheduler.refresh(true, 9, 0, two, now)));
    EXPECT_EQ(center.pendingIdentifiers().last(), summaryID(QDate(2026, 9, 14)));
    EXPECT_EQ(center.pendingIdentifiers().size(), 3);
}
