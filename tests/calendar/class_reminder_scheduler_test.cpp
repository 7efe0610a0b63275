/*
 * Checks how a timetable turns into pending class reminders. upcomingOccurrences() lists the class
 * times whose reminder still lies ahead, sorted and capped, and notificationRequest() turns one of
 * them and its index into a request. refresh() uses an in-memory notification center to bring the
 * pending requests in line with the timetable, while clear() takes the scheduler's own requests
 * away. The current moment is passed in as an argument, so no clock is involved, and run() waits
 * for the asynchronous calls to finish.
 */
#include <gtest/gtest.h>

#include "calendar/class_reminder_scheduler.h"
#include "platform/notifications/in_memory_notification_center.h"
#include "reminder_fixtures.h"

using namespace reminderfixtures;
using platform::AuthorizationStatus;
using platform::CalendarTrigger;
using testsupport::newYork;
using testsupport::nyTime;

namespace {

// Weekdays count from Sunday as 1. QDate::dayOfWeek() counts from Monday as 1, so the two must not
// be mixed.
constexpr int kMon = 2, kTue = 3, kWed = 4, kSun = 1;

}  // namespace

// Which classes of the term get a reminder, for different moments and titles.
TEST(ClassReminderScheduler, TermWindowAndHalfTerms)
{
    // first and last are class starts, not the moments the reminders fire. They stay unset where
    // count is 0.
    struct Case {
        const char* name;
        QString title;
        QDateTime now;
        int count;
        QDateTime first;
        QDateTime last;
    };
    // A Monday class meets 15 times from Aug 31 to Dec 7: 6 times up to Oct 5 and 8 times from Oct
    // 19. The one on Oct 12 lies between the two halves and belongs to neither.
    const QList<Case> cases = {
        {"before the term", "Data Structures", nyTime(2026, 6, 1), 15, nyTime(2026, 8, 31, 10), nyTime(2026, 12, 7, 10)},
        {"after the term", "Data Structures", nyTime(2026, 12, 10), 0, {}, {}},
        {"fall ii only from Oct 19", "Writing (Fall II)", nyTime(2026, 6, 1), 8, nyTime(2026, 10, 19, 10),
         nyTime(2026, 12, 7, 10)},
        {"fall i only until Oct 9", "Writing (Fall I)", nyTime(2026, 6, 1), 6, nyTime(2026, 8, 31, 10),
         nyTime(2026, 10, 5, 10)},
        {"fall i inside another word", "Rainfall in Cities", nyTime(2026, 6, 1), 6, nyTime(2026, 8, 31, 10),
         nyTime(2026, 10, 5, 10)},
        // 09:45 is the fire time of today's class: not strictly later, so it is skipped.
        {"today's fire time reached", "Data Structures", nyTime(2026, 9, 7, 9, 45), 13, nyTime(2026, 9, 14, 10),
         nyTime(2026, 12, 7, 10)},
        {"today's fire time ahead", "Data Structures", nyTime(2026, 9, 7, 9, 44), 14, nyTime(2026, 9, 7, 10),
         nyTime(2026, 12, 7, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = ClassReminderScheduler::upcomingOccurrences(
            {choice(QStringLiteral("CPSC 035"), c.title, {meeting(kMon, 600, 675)})}, 15, c.now, newYork());
        ASSERT_EQ(list.size(), c.count);
        // first() and last() must not be called on an empty list.
        if (c.count == 0)
            continue;
        EXPECT_EQ(list.first().classStart, c.first);
        EXPECT_EQ(list.last().classStart, c.last);
        EXPECT_EQ(list.first().notificationDate, c.first.addSecs(-15 * 60));
    }
}

TEST(ClassReminderScheduler, OrderCapAndDuplicates)
{
    const QDateTime now = nyTime(2026, 9, 1, 12);
    // Same start in one section: one reminder a day. Same start in two courses: two, the code that
    // sorts first by number value ("CPSC 9" before "CPSC 10") first, ids differing in the index.
    const auto same = ClassReminderScheduler::upcomingOccurrences(
        {choice(QStringLiteral("CPSC 10"), QStringLiteral("B"), {meeting(kWed, 600, 650), meeting(kWed, 600, 700)}),
         choice(QStringLiteral("CPSC 9"), QStringLiteral("A"), {meeting(kWed, 600, 650)})},
        10, now, newYork());
    // Stops the test here if the list is too short, because the next lines index into it.
    ASSERT_GE(same.size(), 2);
    EXPECT_EQ(same[0].course.code, QStringLiteral("CPSC 9"));
    EXPECT_EQ(same[1].course.code, QStringLiteral("CPSC 10"));
    EXPECT_EQ(same[0].classStart, same[1].classStart);
    // Three meetings are passed in, but the two of CPSC 10 start together and count once. Without
    // that the total would be 45.
    EXPECT_EQ(same.size(), 2 * 15);  // 15 Wednesdays from Sep 2 to Dec 9
    // The id is built from the class start, not from the fire time. These two classes start in the
    // same second, so only the index keeps their ids apart.
    const auto r0 = ClassReminderScheduler::notificationRequest(same[0], 10, 0, newYork());
    const auto r1 = ClassReminderScheduler::notificationRequest(same[1], 10, 1, newYork());
    const QString secs = QString::number(nyTime(2026, 9, 2, 10).toSecsSinceEpoch());
    EXPECT_EQ(r0.identifier, QStringLiteral("class-reminder.") + secs + QStringLiteral(".0"));
    EXPECT_EQ(r1.identifier, QStringLiteral("class-reminder.") + secs + QStringLiteral(".1"));

    // Three meetings a weekday for the whole term is far more than 60: the 60 earliest remain.
    const auto many = ClassReminderScheduler::upcomingOccurrences(
        {choice(QStringLiteral("MATH 1"), QStringLiteral("Calc"),
                {meeting(kTue, 900, 950), meeting(kMon, 600, 650), meeting(kMon, 480, 530), meeting(kWed, 480, 530),
                 meeting(5, 480, 530)})},
        15, now, newYork());
    // Five meetings a week from noon on Sep 1 make 72 classes in the term. With a cap of 60 the
    // list takes 3 in the first week, 55 in the next eleven and the two on Monday Nov 23, where it
    // ends.
    ASSERT_EQ(many.size(), ClassReminderScheduler::kCap);
    // The meetings above are not listed in time order, so the result is in order only if the
    // scheduler sorts it. Equal fire times are allowed.
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), [](const auto& a, const auto& b) {
        return a.notificationDate < b.notificationDate;
    }));
    // Today's 15:00 class is included, since its reminder at 14:45 is still ahead at noon.
    EXPECT_EQ(many.first().classStart, nyTime(2026, 9, 1, 15));
    EXPECT_LT(many.last().classStart, nyTime(2026, 12, 1));
}

TEST(ClassReminderScheduler, RequestTextsAndTriggers)
{
    // The class starts at 00:30 and has no location. With a lead of 45 minutes the reminder falls
    // 15 minutes before midnight on Sunday.
    const auto course = choice(QStringLiteral("CPSC 035"), QStringLiteral("Data Structures"), {meeting(kMon, 30, 80, {})});
    // A lead longer than the start minute fires the day before; the word stays plural.
    const auto list = ClassReminderScheduler::upcomingOccurrences({course}, 45, nyTime(2026, 9, 1), newYork());
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().classStart, nyTime(2026, 9, 7, 0, 30));
    EXPECT_EQ(list.first().notificationDate, nyTime(2026, 9, 6, 23, 45));
    // The lead of 1 given here differs from the 45 used for the list. It only changes the number
    // in the title; the trigger below still follows the occurrence's own notificationDate.
    auto request = ClassReminderScheduler::notificationRequest(list.first(), 1, 3, newYork());
    EXPECT_EQ(request.content.title, QStringLiteral("CPSC 035 starts in 1 minutes"));
    // The separator stays even when there is no location to put after it.
    EXPECT_EQ(request.content.body, QStringLiteral("Data Structures \u2022 "));
    EXPECT_TRUE(request.content.defaultSound);
    // Only %1 is replaced. The ".3" after it is literal and stands for the index passed above.
    EXPECT_EQ(request.identifier, QStringLiteral("class-reminder.%1.3").arg(nyTime(2026, 9, 7, 0, 30).toSecsSinceEpoch()));
    EXPECT_EQ(std::get<CalendarTrigger>(request.trigger), (CalendarTrigger{QDate(2026, 9, 6), 23, 45, newYork()}));
}

// Classes keep their wall-clock time across the autumn clock change (Sunday 1 November 2026).
TEST(ClassReminderScheduler, DaylightSavingDays)
{
    const auto list = ClassReminderScheduler::upcomingOccurrences(
        {choice(QStringLiteral("PHYS 1"), QStringLiteral("Mechanics"), {meeting(kSun, 90, 140), meeting(kMon, 540, 590)})},
        15, nyTime(2026, 10, 31), newYork());
    ASSERT_GE(list.size(), 2);
    // 01:30 happens twice that night; the class is at the first one (EDT, 05:30 UTC).
    EXPECT_EQ(list[0].classStart.toUTC(), QDateTime(QDate(2026, 11, 1), QTime(5, 30), Qt::UTC));
    // The lead is taken off the real instant, so the reminder also falls in the first of the two
    // 01:00 hours.
    EXPECT_EQ(list[0].notificationDate.toUTC(), QDateTime(QDate(2026, 11, 1), QTime(5, 15), Qt::UTC));
    // The Monday after: 09:00 EST is 14:00 UTC, not the 13:00 that "midnight plus nine hours" gives.
    EXPECT_EQ(list[1].classStart.toUTC(), QDateTime(QDate(2026, 11, 2), QTime(14, 0), Qt::UTC));
    const auto trigger = std::get<CalendarTrigger>(ClassReminderScheduler::notificationRequest(list[1], 15, 1, newYork()).trigger);
    EXPECT_EQ(trigger.hour, 8);
    EXPECT_EQ(trigger.minute, 45);
    // The trigger stores wall-clock fields and a zone, not an instant. Turning them back into a
    // moment has to give the planned one: 08:45 EST, or 13:45 UTC.
    EXPECT_EQ(trigger.fireDate(), list[1].notificationDate);
}

TEST(ClassReminderScheduler, RefreshReconcilesOnlyItsOwnRequests)
{
    platform::InMemoryNotificationCenter center;
    ClassReminderScheduler scheduler(center, newYork());
    // Requests of other features, whose ids do not start with "class-reminder.". They have to
    // survive each refresh and the final clear.
    const platform::NotificationRequest others[] = {
        {QStringLiteral("todo-summary.1"), {QStringLiteral("t"), {}, true}, platform::TimeIntervalTrigger{60}},
        {QStringLiteral("reminder-demo.X"), {QStringLiteral("d"), {}, true}, platform::TimeIntervalTrigger{1}},
    };
    center.setPending({others[0], others[1]});
    const QList<ScheduledCourseChoice> timetable = {
        choice(QStringLiteral("CPSC 035"), QStringLiteral("Data Structures"), {meeting(kMon, 600, 675)})};

    EXPECT_TRUE(run(scheduler.refresh(true, 15, timetable, nyTime(2026, 11, 20))));
    const QString dec7 = QString::number(nyTime(2026, 12, 7, 10).toSecsSinceEpoch());
    const QString nov30 = QString::number(nyTime(2026, 11, 30, 10).toSecsSinceEpoch());
    // The two foreign requests come first in the list, so mid(2) leaves the scheduler's own.
    EXPECT_EQ(center.pendingIdentifiers().mid(2).size(), 3);  // Nov 23, Nov 30, Dec 7
    // Indexes follow time order from 0, so the last of the three classes gets 2.
    EXPECT_TRUE(center.pendingIdentifiers().contains(QStringLiteral("class-reminder.%1.2").arg(dec7)));

    // The earliest has fired: every index shifts by one, the old ids go as stale.
    center.clearLog();
    EXPECT_TRUE(run(scheduler.refresh(true, 15, timetable, nyTime(2026, 11, 24))));
    // Nov 30 goes from index 1 to 0 and Dec 7 from 2 to 1, so no old id matches a new one although
    // both classes are still due.
    EXPECT_EQ(center.pendingIdentifiers(),
              (QStringList{QStringLiteral("todo-summary.1"), QStringLiteral("reminder-demo.X"),
                           QStringLiteral("class-reminder.%1.0").arg(nov30),
                           QStringLiteral("class-reminder.%1.1").arg(dec7)}));
    // All three old ids go in a single removal call, including that of the class already past.
    ASSERT_EQ(center.removals().size(), 1);
    EXPECT_EQ(center.removals().first().size(), 3);

    // A failed addition is skipped; the rest still go in and the answer stays true.
    center.setAddFailure([&](const auto& r) { return r.identifier.endsWith(QStringLiteral(".0")); });
    center.setPending({others[0], others[1]});
    EXPECT_TRUE(run(scheduler.refresh(true, 15, timetable, nyTime(2026, 11, 24))));
    // The two foreign requests and Dec 7 are left; Nov 30 has index 0 and was refused.
    EXPECT_EQ(center.pendingIdentifiers().size(), 3);
    // Without this reset the refreshes below would keep losing their first reminder.
    center.setAddFailure({});

    struct Case {
        const char* name;
        bool enabled;
        AuthorizationStatus status;
        QList<ScheduledCourseChoice> choices;
        bool result;
    };
    // Each case must end with no class reminders pending, whatever the result. The answer is false
    // only when permission is missing; being switched off or having nothing to schedule counts as
    // success.
    const QList<Case> cases = {
        {"switched off", false, AuthorizationStatus::authorized, timetable, true},
        {"denied", true, AuthorizationStatus::denied, timetable, false},
        {"never asked", true, AuthorizationStatus::notDetermined, timetable, false},
        {"empty timetable", true, AuthorizationStatus::provisional, {}, true},
        {"after the term", true, AuthorizationStatus::ephemeral, timetable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plants three reminders first, so that an empty result afterwards proves they were
        // removed.
        ASSERT_TRUE(run(scheduler.refresh(true, 15, timetable, nyTime(2026, 11, 20))));
        center.setStatus(c.status);
        // The moment is chosen by the case's name, so renaming that case also changes what it
        // tests. QByteArray compares the text, not the pointers.
        const QDateTime now = QByteArray(c.name) == "after the term" ? nyTime(2026, 12, 10) : nyTime(2026, 11, 20);
        EXPECT_EQ(run(scheduler.refresh(c.enabled, 15, c.choices, now)), c.result);
        EXPECT_EQ(center.pendingIdentifiers(), (QStringList{QStringLiteral("todo-summary.1"), QStringLiteral("reminder-demo.X")}));
        EXPECT_EQ(center.promptCount(), 0);  // a refresh never asks
        // The next round begins with a refresh that has to succeed, which needs permission again.
        center.setStatus(AuthorizationStatus::authorized);
    }

    // Puts reminders back, so that clear() has something to remove.
    run(scheduler.refresh(true, 15, timetable, nyTime(2026, 11, 20)));
    run(scheduler.clear());
    EXPECT_EQ(center.pendingIdentifiers(), (QStringList{QStringLiteral("todo-summary.1"), QStringLiteral("reminder-demo.X")}));
}

// Only an undecided status leads to a prompt. Where the status is already decided, the prepared
// answer is the opposite of the expected result, so a result taken from the prompt would fail. No
// answer at all counts as a refusal.
TEST(ClassReminderScheduler, RequestAuthorization)
{
    struct Case {
        AuthorizationStatus status;
        std::optional<bool> answer;
        bool result;
        int prompts;
    };
    const QList<Case> cases = {
        {AuthorizationStatus::authorized, false, true, 0},
        {AuthorizationStatus::provisional, false, true, 0},
        {AuthorizationStatus::ephemeral, false, true, 0},
        {AuthorizationStatus::denied, true, false, 0},
        {AuthorizationStatus::notDetermined, true, true, 1},
        {AuthorizationStatus::notDetermined, false, false, 1},
        {AuthorizationStatus::notDetermined, std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::rawValue(c.status).toStdString());
        // A new center for each case, so the prompt count starts from zero.
        platform::InMemoryNotificationCenter center(c.status);
        center.setPromptAnswer(c.answer);
        ClassReminderScheduler scheduler(center, newYork());
        EXPECT_EQ(run(scheduler.requestAuthorization()), c.result);
        EXPECT_EQ(center.promptCount(), c.prompts);
        if (c.prompts) {
            EXPECT_EQ(center.lastPromptOptions(), platform::AuthorizationOption::alert | platform::AuthorizationOption::sound);
        }
    }
}

// Overlapping refreshes run one at a time and the latest wins: one overtaken while it waited adds
// nothing, and the switch-off that came last leaves nothing behind.
TEST(ClassReminderScheduler, RefreshesAreSerialisedLatestWins)
{
    platform::InMemoryNotificationCenter center;
    // The delay keeps the first refresh busy while the other two are requested.
    center.setLatencyMs(2);
    ClassReminderScheduler scheduler(center, newYork());
    const auto a = choice(QStringLiteral("AAA 1"), QStringLiteral("A"), {meeting(kMon, 600, 650)});
    const auto b = choice(QStringLiteral("BBB 1"), QStringLiteral("B"), {meeting(kTue, 600, 650)});
    const QDateTime now = nyTime(2026, 9, 1);

    // All three are requested before any is waited for. The first is already at work and finishes
    // its additions, the second is dropped but still answers true, and the third removes what the
    // first added.
    auto first = scheduler.refresh(true, 15, {a}, now);
    auto overtaken = scheduler.refresh(true, 15, {b}, now);
    auto last = scheduler.refresh(false, 15, {a}, now);
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_TRUE(run(std::move(overtaken)));
    EXPECT_TRUE(run(std::move(last)));
    EXPECT_TRUE(center.pendingIdentifiers().isEmpty());
    // additions() is a log and keeps requests that were removed later, so it can show what
    // happened in between. The title is checked because an id does not name the course.
    for (const auto& added : center.additions())
        EXPECT_FALSE(added.content.title.startsWith(QStringLiteral("BBB"))) << added.identifier.toStdString();
    EXPECT_EQ(center.additions().size(), 14);  // only the first run added: Mondays Sep 7 … Dec 7
}
