// The month grid and its items: whole Monday-first weeks, classes repeated in every grid week,
// open dated tasks, the order within a day, and the per-item decisions.
#include <gtest/gtest.h>

#include "calendar/model/month_entry.h"
#include "calendar_fixtures.h"
#include "catalog/app_theme.h"

using namespace calfixtures;

// Each month is checked for its first and last grid day, its number of weeks and the local
// midnight of every cell.
TEST(MonthlyCalendar, WholeWeeksFromMondayToSunday)
{
    struct Case {
        QDate month;
        QDate first;
        QDate last;
        int weeks;
    };
    // August 2026 begins on a Saturday and its 31st is a Monday, so it needs six weeks, 42 cells
    // from 27 July to 6 September. February 2027 begins on a Monday and has 28 days, so four weeks
    // hold it exactly. November contains a 25-hour day: stepping by 24 hours from midnight on the
    // 1st would land on 23:00 the same day.
    const QList<Case> cases = {
        {QDate(2026, 8, 1), QDate(2026, 7, 27), QDate(2026, 9, 6), 6},
        {QDate(2026, 9, 1), QDate(2026, 8, 31), QDate(2026, 10, 4), 5},
        {QDate(2026, 11, 1), QDate(2026, 10, 26), QDate(2026, 12, 6), 6},
        {QDate(2027, 2, 1), QDate(2027, 2, 1), QDate(2027, 2, 28), 4},
    };
    for (const Case& c : cases) {
        // Any instant of the month gives the grid of its first instant.
        const MonthlyCalendar grid(nyTime(c.month.year(), c.month.month(), 20, 15, 30));
        EXPECT_EQ(grid.month, nyTime(c.month.year(), c.month.month(), 1)) << qPrintable(c.month.toString());
        // Stops here on a wrong size, because first() and last() below need a list that is not
        // empty.
        ASSERT_EQ(grid.days.size(), c.weeks * 7) << qPrintable(c.month.toString());
        EXPECT_EQ(grid.days.first().date(), c.first);
        EXPECT_EQ(grid.days.last().date(), c.last);
        EXPECT_EQ(grid.weekStarts().size(), c.weeks);
        for (const QDateTime& day : grid.weekStarts())
            EXPECT_EQ(day.date().dayOfWeek(), Qt::Monday);
        // Local midnights, also across the end of daylight saving on 1 November.
        for (const QDateTime& day : grid.days)
            EXPECT_EQ(day.toTimeZone(testsupport::newYork()).time(), QTime(0, 0)) << qPrintable(day.toString(Qt::ISODate));
    }
    // A month that starts on a Monday gets no leading days from the month before.
    EXPECT_EQ(MonthlyCalendar(nyTime(2027, 2, 1)).days.first(), nyTime(2027, 2, 1));

    // An invalid date gives an empty grid, not cells holding invalid days.
    const MonthlyCalendar invalid{QDateTime()};
    EXPECT_TRUE(invalid.days.isEmpty());
    EXPECT_TRUE(invalid.weekStarts().isEmpty());

    EXPECT_EQ(MonthDaySelection{nyTime(2026, 9, 14)}, MonthDaySelection{nyTime(2026, 9, 14)});
    EXPECT_FALSE(MonthDaySelection{nyTime(2026, 9, 14)} == MonthDaySelection{nyTime(2026, 9, 15)});
}

namespace {

// Day number 2 is Monday, counting from Sunday as 1, and the times are minutes after midnight: 540
// to 590 is 9:00 to 9:50.
const Course kMonday = course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms"), CourseAccent::blue,
                              {meeting(2, 540, 590)});

}  // namespace

TEST(MonthEntries, ClassesRepeatInEveryGridWeekAndOpenDatedTasksJoin)
{
    MonthScheduleData data;
    data.choices = {choice(kMonday)};
    // Due inside the grid, so its absence at the end can only be due to its being completed.
    TodoItem done = task(QStringLiteral("done"), nyTime(2026, 8, 11));
    done.isCompleted = true;
    data.todoItems = {done, task(QStringLiteral("undated"), std::nullopt),
                      task(QStringLiteral("afternoon"), nyTime(2026, 8, 12, 15, 45)),
                      task(QStringLiteral("far away"), nyTime(2027, 1, 5))};
    const MonthlyCalendar grid(nyTime(2026, 8, 1));
    // Days without entries have no key, and value() returns an empty list for them.
    const QHash<QDate, QList<MonthEntry>> byDay = monthEntriesByDay(data, grid);

    int mondays = 0;
    for (const QDateTime& monday : grid.weekStarts()) {
        const QList<MonthEntry> list = byDay.value(monday.date());
        // Exactly one entry also proves that no task has strayed onto a Monday.
        ASSERT_EQ(list.size(), 1) << qPrintable(monday.toString());
        EXPECT_TRUE(list.first().isClassMeeting());
        ++mondays;
    }
    EXPECT_EQ(mondays, 6);  // 27 July and 31 August included
    ASSERT_EQ(byDay.value(QDate(2026, 8, 12)).size(), 1);
    // Due at 15:45 but found under the plain date: the time of day plays no part in the key.
    EXPECT_EQ(byDay.value(QDate(2026, 8, 12)).first().todo()->title, QStringLiteral("afternoon"));
    // The keys can therefore reach outside the grid, and code that walks the hash must not take
    // them for the visible days.
    EXPECT_TRUE(byDay.contains(QDate(2027, 1, 5)));  // keyed, never shown
    EXPECT_FALSE(byDay.contains(QDate(2026, 8, 11)));
}

// All four entries fall on Monday 14 September, three of them at minute 540, so the tie rules
// decide most of the order.
TEST(MonthEntries, DayOrderPutsUntimedTasksFirstAndClassesBeforeTasks)
{
    const Course early = course(QStringLiteral("ARTS 001"), QStringLiteral("Drawing"), CourseAccent::gold, {meeting(2, 540, 600)});
    MonthScheduleData data;
    // Given in the opposite order to the one expected, so the result cannot be mere insertion
    // order.
    data.choices = {choice(kMonday), choice(early)};
    // "timed" has a 9:00 to 10:00 block and ties with the classes. "untimed" is due at 18:00 but
    // has no block, so it sorts ahead of everything despite the late hour.
    data.todoItems = {task(QStringLiteral("timed"), nyTime(2026, 9, 14), 540, 600),
                      task(QStringLiteral("untimed"), nyTime(2026, 9, 14, 18))};
    const QList<MonthEntry> day = monthEntriesByDay(data, MonthlyCalendar(nyTime(2026, 9, 1))).value(QDate(2026, 9, 14));
    ASSERT_EQ(day.size(), 4);
    EXPECT_EQ(day[0].shortTitle(), QStringLiteral("untimed"));
    EXPECT_EQ(day[1].shortTitle(), QStringLiteral("ARTS 001 9:00 AM"));  // same minute: by id text
    EXPECT_EQ(day[2].shortTitle(), QStringLiteral("CPSC 035 9:00 AM"));
    EXPECT_EQ(day[3].shortTitle(), QStringLiteral("timed"));
}

// A task has a minute in the day only through a valid time block; otherwise minutes() gives -1.
TEST(MonthEntries, TaskMinutesFollowTheTimeBlockRule)
{
    struct Case {
        std::optional<int> start;
        std::optional<int> end;
        int minutes;
    };
    // A block needs both ends, a start of at least 0, an end after the start and an end of at most
    // 1440. So 1380 to 1440 is kept because it ends at midnight, 0 to 1441 fails by one minute,
    // and an empty block of 600 to 600 fails too.
    const QList<Case> cases = {{600, 660, 600}, {600, 600, -1}, {600, 0, -1},        {600, std::nullopt, -1},
                               {std::nullopt, 660, -1}, {1380, 1440, 1380}, {-5, 60, -1}, {0, 1441, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MonthEntry::task(task(QStringLiteral("t"), nyTime(2026, 9, 14), c.start, c.end)).minutes(), c.minutes)
            << c.start.value_or(-99) << "–" << c.end.value_or(-99);
}

TEST(MonthEntries, ClassIdentityIsStableAcrossRebuilds)
{
    // 785 minutes is 13 × 60 + 5, the 1:05 PM in the short title.
    const Course c = course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms"), CourseAccent::blue,
                            {meeting(2, 785, 835, QStringLiteral("Sci 101"), QStringLiteral("Lab"))});
    const QList<ScheduledCourseChoice> choices = {choice(c)};
    const QDateTime monday = nyTime(2026, 9, 14);
    const MonthEntry a = MonthEntry::classMeeting(makeScheduleEvents(choices, monday).first());
    const MonthEntry b = MonthEntry::classMeeting(makeScheduleEvents(choices, monday).first());
    // Each rebuild gives the event a new id, so the entry's own id is put together from the
    // class's content instead. Anything that must survive a rebuild should hold on to the entry
    // id.
    EXPECT_NE(a.event()->id, b.event()->id);
    EXPECT_EQ(a.id(), b.id());
    // 2026-09-14 13:05 EDT is 811098300 seconds after 2001-01-01 UTC.
    EXPECT_EQ(a.id(), QStringLiteral("class|CPSC 035|Algorithms|A1|811098300.0|Lab|Sci 101"));
    EXPECT_EQ(a.shortTitle(), QStringLiteral("CPSC 035 1:05 PM"));
    EXPECT_EQ(a.minutes(), 785);

    const TodoItem t = task(QStringLiteral("Essay"), nyTime(2026, 9, 14));
    // Tasks already have a lasting UUID, so their id is just that, in upper case, behind a prefix
    // that keeps it apart from the class ids.
    EXPECT_EQ(MonthEntry::task(t).id(), QStringLiteral("task|") + t.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(MonthEntries, DimmingAndColours)
{
    // The standard defaults are shared by the whole process, so a dark mode setting left by
    // another test would leak in here.
    testsupport::clearStandardDefaults();
    // Same weekday and hours as kMonday; the "Fall II" in the title is what makes it inactive on
    // 14 September and active on 19 October.
    const Course second = course(QStringLiteral("MATH 101"), QStringLiteral("Calculus Fall II"), CourseAccent::green,
                                 {meeting(2, 540, 590)});
    const MonthEntry before = MonthEntry::classMeeting(makeScheduleEvents({choice(second)}, nyTime(2026, 9, 14)).first());
    const MonthEntry inside = MonthEntry::classMeeting(makeScheduleEvents({choice(second)}, nyTime(2026, 10, 19)).first());
    const MonthEntry plain = MonthEntry::classMeeting(makeScheduleEvents({choice(kMonday)}, nyTime(2026, 9, 14)).first());
    EXPECT_TRUE(monthEntryIsInactive(before, true));
    EXPECT_FALSE(monthEntryIsInactive(inside, true));
    EXPECT_FALSE(monthEntryIsInactive(plain, true));
    // The same entry with the flag off: dimming applies only when it is asked for.
    EXPECT_FALSE(monthEntryIsInactive(before, false));

    // A class carries its own accent, so an empty course list is enough.
    EXPECT_EQ(monthEntryAccent(plain, {}), courseAccentColor(CourseAccent::blue));
    const MonthEntry mine = MonthEntry::task(task(QStringLiteral("t"), nyTime(2026, 9, 14), {}, {}, kMonday.id()));
    // An id that matches no course in the list falls back to the app's accent.
    const MonthEntry stray = MonthEntry::task(task(QStringLiteral("t"), nyTime(2026, 9, 14), {}, {}, QStringLiteral("X|y")));
    // The matching course comes second, so the lookup has to go by id and not take the first one.
    EXPECT_EQ(monthEntryAccent(mine, {second, kMonday}), courseAccentColor(CourseAccent::blue));
    EXPECT_EQ(monthEntryAccent(stray, {kMonday}), AppPalette::accent());
    platform::UserDefaults::standard().set(QStringLiteral("appDarkMode"), true);
    EXPECT_EQ(monthEntryAccent(stray, {kMonday}), AppPalette::accent());  // follows the mode
    testsupport::clearStandardDefaults();
}
