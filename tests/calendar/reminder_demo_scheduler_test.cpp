/*
 * Checks the text that ReminderDemoScheduler puts into a demo notification and the way it sends
 * one. The texts come from content(), which is called directly with a timetable, tasks and a fixed
 * time, so no center is involved. The sending test puts the demo and the class and task schedulers
 * on one in-memory center, to show that their refreshes and clears leave the demo request pending.
 * send() asks for permission itself, so the status and the prompt's answer have to be set before
 * it is called.
 */
#include <gtest/gtest.h>

#include "calendar/class_reminder_scheduler.h"
#include "calendar/reminder_demo_scheduler.h"
#include "calendar/todo_reminder_scheduler.h"
#include "platform/foundation/uuid.h"
#include "platform/notifications/in_memory_notification_center.h"
#include "reminder_fixtures.h"

using namespace reminderfixtures;
using platform::AuthorizationStatus;
using testsupport::newYork;
using testsupport::nyTime;

TEST(ReminderDemoScheduler, SampleTexts)
{
    // A Thursday, so the next class would be Friday's; the expected Wednesday Hall shows that the
    // current day does not steer the choice.
    const QDateTime now = nyTime(2026, 9, 10, 8);
    // Wednesday and Friday both start at 540 (9:00), earlier than Monday's 600 (10:00). The tie
    // goes to Wednesday, which comes first both in the week and in this list.
    const auto twoMeetings = choice(QStringLiteral("CPSC 035"), QStringLiteral("Data Structures"),
                                    {meeting(2, 600, 650, QStringLiteral("Monday Hall")),
                                     meeting(4, 540, 590, QStringLiteral("Wednesday Hall")),
                                     meeting(6, 540, 590, QStringLiteral("Friday Hall"))});
    const auto noMeetings = choice(QStringLiteral("ECON 001"), QStringLiteral("Intro"), {});
    // With the next task, this marks the two ends of today: 23:59 and 00:00 both count.
    const TodoItem dueToday = task(QStringLiteral("a"), nyTime(2026, 9, 10, 23, 59));
    const TodoItem dueTodayToo = task(QStringLiteral("b"), nyTime(2026, 9, 10, 0, 0));
    // Three ways of not being due today: midnight of the next day, due today but already
    // completed, and no date at all.
    const QList<TodoItem> notToday = {task(QStringLiteral("c"), nyTime(2026, 9, 11, 0, 0)),
                                      task(QStringLiteral("d"), nyTime(2026, 9, 10, 12), true),
                                      task(QStringLiteral("e"), std::nullopt)};
    const QString fallbackBody = QStringLiteral("Data Structures and Algorithms \u2022 ") + ReminderDemoScheduler::sampleRoom();

    struct Case {
        const char* name;
        ReminderDemoKind kind;
        QList<ScheduledCourseChoice> choices;
        QList<TodoItem> items;
        const char* title;
        QString body;
    };
    // The class text looks at the first course alone: if that one has no meetings, the sample
    // class is used even though the second course has some. With nothing due, the task text shows
    // a made-up count of 3, and with real tasks the wording follows the number, "1 task" or "2
    // tasks".
    const QList<Case> cases = {
        {"earliest meeting of the first section", ReminderDemoKind::classReminder, {twoMeetings, noMeetings}, {},
         "Demo: CPSC 035 starts in 15 minutes", QStringLiteral("Data Structures \u2022 Wednesday Hall")},
        {"no timetable", ReminderDemoKind::classReminder, {}, {}, "Demo: CPSC 035 starts in 15 minutes", fallbackBody},
        {"first course without meetings", ReminderDemoKind::classReminder, {noMeetings, twoMeetings}, {},
         "Demo: CPSC 035 starts in 15 minutes", fallbackBody},
        {"nothing due today", ReminderDemoKind::taskSummary, {}, notToday, "Demo: 3 tasks due today",
         QStringLiteral("This is how your morning summary will look when tasks are due.")},
        {"one due today", ReminderDemoKind::taskSummary, {}, notToday + QList<TodoItem>{dueToday},
         "Demo: 1 task due today", QStringLiteral("You have 1 unfinished task to clear today.")},
        {"two due today", ReminderDemoKind::taskSummary, {}, {dueToday, dueTodayToo}, "Demo: 2 tasks due today",
         QStringLiteral("You have 2 unfinished tasks to clear today.")},
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share the same two checks.
        SCOPED_TRACE(c.name);
        const auto content = ReminderDemoScheduler::content(c.kind, c.choices, c.items, now, newYork());
        EXPECT_EQ(content.title, QString::fromUtf8(c.title));
        EXPECT_EQ(content.body, c.body);
    }
}

TEST(ReminderDemoScheduler, SendAsksFirstAndIsLeftAloneByTheSchedulers)
{
    platform::FixedClock clock(nyTime(2026, 9, 10, 8));
    platform::InMemoryNotificationCenter center(AuthorizationStatus::notDetermined);
    ClassReminderScheduler classes(center, newYork());
    TodoReminderScheduler todos(center, newYork());
    ReminderDemoScheduler demo(classes, center, clock, newYork());

    // A refusal makes send() return false, and the empty additions() shows that no request was
    // even handed over.
    center.setPromptAnswer(false);
    EXPECT_FALSE(run(demo.send(ReminderDemoKind::classReminder, {}, {})));
    EXPECT_TRUE(center.pending().isEmpty());
    EXPECT_TRUE(center.additions().isEmpty());

    // Back to undetermined, so that send() asks again; the prompt count of 2 below confirms it.
    center.setStatus(AuthorizationStatus::notDetermined);
    center.setPromptAnswer(true);
    // An empty task list still sends, using the sample text.
    EXPECT_TRUE(run(demo.send(ReminderDemoKind::taskSummary, {}, {})));
    EXPECT_EQ(center.promptCount(), 2);
    ASSERT_EQ(center.pending().size(), 1);
    const auto sent = center.pending().first();
    ASSERT_TRUE(sent.identifier.startsWith(QStringLiteral("reminder-demo.")));
    // "reminder-demo." is 14 characters long; what follows must be an upper-case UUID.
    const QString uuid = sent.identifier.mid(14);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_TRUE(platform::parseUuid(uuid));
    // The demo is due one second after sending, whatever the time of day.
    EXPECT_EQ(std::get<platform::TimeIntervalTrigger>(sent.trigger).seconds, 1.0);
    EXPECT_TRUE(sent.content.defaultSound);

    const auto timetable = choice(QStringLiteral("CPSC 035"), QStringLiteral("DS"), {meeting(2, 600, 650)});
    // Both schedulers first add reminders of their own, then are switched off and then cleared, so
    // each way of removing requests gets its chance to take the demo along.
    run(classes.refresh(true, 15, {timetable}, clock.now()));
    run(todos.refresh(true, 9, 0, {task(QStringLiteral("x"), nyTime(2026, 9, 12))}, clock.now()));
    run(classes.refresh(false, 15, {}, clock.now()));
    run(todos.refresh(false, 9, 0, {}, clock.now()));
    run(classes.clear());
    run(todos.clear());
    // Just the demo is left: the schedulers removed their own requests and nothing else.
    EXPECT_EQ(center.pendingIdentifiers(), QStringList{sent.identifier});

    // Permission is granted by now, so this false comes from the center refusing the request.
    center.setAddFailure([](const auto&) { return true; });
    EXPECT_FALSE(run(demo.send(ReminderDemoKind::classReminder, {timetable}, {})));
}
