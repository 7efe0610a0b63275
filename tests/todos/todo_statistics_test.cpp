#include <gtest/gtest.h>

#include <functional>

#include "todos/model/todo_statistics.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

QList<TodoItem> withCompleted(int completed, int total)
{
    QList<TodoItem> items;
    for (int i = 0; i < total; ++i) {
        TodoItem item = task(i + 1, QStringLiteral("t%1").arg(i));
        item.isCompleted = i < completed;
        items.append(item);
    }
    return items;
}

const TodoCalendar kMondayWeeks{Qt::Monday, testsupport::newYork()};
const TodoCalendar kSundayWeeks{Qt::Sunday, testsupport::newYork()};

}  // namespace

TEST(TodoStatisticsTest, PercentRoundsHalvesAwayFromZero)
{
    const struct {
        int completed, total, percent;
    } cases[] = {{0, 0, 0}, {1, 3, 33}, {2, 3, 67}, {1, 8, 13}, {7, 8, 88}, {1, 1, 100}, {1, 40, 3}};
    const QDateTime now = testsupport::nyTime(2026, 9, 10, 12);
    for (const auto& c : cases) {
        const auto s = TodoStatistics::of(withCompleted(c.completed, c.total), now, kMondayWeeks);
        EXPECT_EQ(s.percent, c.percent) << c.completed << "/" << c.total;
        EXPECT_EQ(s.percentText(), QStringLiteral("%1% complete").arg(c.percent));
    }
}

TEST(TodoStatisticsTest, FooterSaysTaskOnlyForExactlyOne)
{
    const QDateTime now = testsupport::nyTime(2026, 9, 10, 12);
    EXPECT_EQ(TodoStatistics::of({}, now).footerText(), QStringLiteral("Based on 0 total tasks, including completed history."));
    EXPECT_EQ(TodoStatistics::of(withCompleted(0, 1), now).footerText(),
              QStringLiteral("Based on 1 total task, including completed history."));
    EXPECT_EQ(TodoStatistics::of(withCompleted(1, 2), now).footerText(),
              QStringLiteral("Based on 2 total tasks, including completed history."));
}

TEST(TodoStatisticsTest, WeekStartsOnTheCalendarsFirstWeekday)
{
    // Wednesday 16 September 2026; Sunday 13 September at 9:00 lies in a Sunday-start week
    // that began that morning, but in the Monday-start week before.
    const QDateTime now = testsupport::nyTime(2026, 9, 16, 12);
    TodoItem sunday = task(1, "sunday");
    sunday.isCompleted = true;
    sunday.completedAt = testsupport::nyTime(2026, 9, 13, 9);
    TodoItem monday = task(2, "monday start");
    monday.isCompleted = true;
    monday.completedAt = testsupport::nyTime(2026, 9, 14, 0, 0);  // the week's first instant counts
    TodoItem noTime = task(3, "no time");
    noTime.isCompleted = true;
    TodoItem lastWeek = task(4, "last week");
    lastWeek.isCompleted = true;
    lastWeek.completedAt = testsupport::nyTime(2026, 9, 6, 9);

    const QList<TodoItem> items = {sunday, monday, noTime, lastWeek};
    EXPECT_EQ(TodoStatistics::of(items, now, kMondayWeeks).completedThisWeek, 1);
    EXPECT_EQ(TodoStatistics::of(items, now, kSundayWeeks).completedThisWeek, 2);
    EXPECT_EQ(TodoStatistics::of(items, now, kMondayWeeks).percent, 100);  // the one without a time still counts
}

TEST(TodoStatisticsTest, DueTodayAndOverdueCountOnlyOpenTasks)
{
    const QDateTime now = testsupport::nyTime(2026, 9, 16, 15);
    TodoItem earlierToday = task(1, "earlier today");
    earlierToday.dueDate = testsupport::nyTime(2026, 9, 16, 8);
    TodoItem yesterday = task(2, "yesterday");
    yesterday.dueDate = testsupport::nyTime(2026, 9, 15, 23, 59);
    TodoItem undated = task(3, "undated");
    TodoItem doneToday = task(4, "done today");
    doneToday.dueDate = testsupport::nyTime(2026, 9, 16);
    doneToday.isCompleted = true;
    TodoItem doneLate = task(5, "done late");
    doneLate.dueDate = testsupport::nyTime(2026, 9, 1);
    doneLate.isCompleted = true;
    TodoItem tomorrow = task(6, "tomorrow");
    tomorrow.dueDate = testsupport::nyTime(2026, 9, 17);

    const auto s = TodoStatistics::of({earlierToday, yesterday, undated, doneToday, doneLate, tomorrow}, now, kMondayWeeks);
    EXPECT_EQ(s.active, 4);
    EXPECT_EQ(s.dueToday, 1);
    EXPECT_EQ(s.overdue, 1);
    EXPECT_EQ(s.completed, 2);
}

// Remembered figures are those of the list, day and calendar asked for: never another list's that
// once stood in the same place, an earlier day's or another week's, and a list edited from the
// remembered one (tasks changed, added, removed, one or many) counts as a list counted afresh.
// Each step asks again after a change that must show, and once with nothing changed.
TEST(TodoStatisticsTest, RememberedFiguresFollowTheListTheDayAndTheCalendar)
{
    QList<TodoItem> items;
    // Long enough to be remembered.
    for (int i = 0; i < 300; ++i) {
        TodoItem item = task(i + 1, i % 2 ? QStringLiteral("Übung %1").arg(i) : QStringLiteral("日本語 %1").arg(i));
        item.dueDate = testsupport::nyTime(2026, 9, 14 + i % 4, 9);
        item.isCompleted = i % 3 == 0;
        if (item.isCompleted)
            item.completedAt = testsupport::nyTime(2026, 9, 12 + i % 4, 18);
        items.append(item);
    }
    QDateTime now = testsupport::nyTime(2026, 9, 15, 12);
    TodoCalendar calendar = kMondayWeeks;
    const std::function<void()> steps[] = {
        [] {},
        [] {},
        [&] { items[1].isCompleted = true; },  // changed in place: the list's own buffer
        [&] { items[2].dueDate = testsupport::nyTime(2026, 9, 15, 8); },
        [&] { items[3].completedAt = now; },  // into this week
        [&] { items[4].isCompleted = true; },  // completed without a time
        [&] { items.removeLast(); },
        [&] { items.append(task(999, "new")); },
        [&] {
            for (int i = 0; i < 3; ++i) {
                TodoItem added = task(1000 + i, "due today");
                added.dueDate = now;
                items.append(added);
            }
        },
        // The same instant in a date made anew.
        [&] { items[5].dueDate = QDateTime(items[5].dueDate->date(), items[5].dueDate->time(), items[5].dueDate->timeZone()); },
        [&] {
            for (int i = 0; i < 100; ++i)
                items[i].isCompleted = !items[i].isCompleted;
        },
        [&] { now = now.addSecs(3600); },      // the same day
        [&] { now = testsupport::nyTime(2026, 9, 16, 0, 30); },
        [&] { calendar = kSundayWeeks; },
        [&] { items = QList<TodoItem>(items); },
        // A short list asked for in between leaves the long one's figures as they were.
        [&] { TodoStatistics::remembered(items.mid(0, 3), now, calendar); },
        [&] { items[0].isCompleted = !items[0].isCompleted; },
    };
    int step = 0;
    for (const auto& change : steps) {
        change();
        EXPECT_EQ(TodoStatistics::remembered(items, now, calendar), TodoStatistics::of(items, now, calendar)) << step;
        ++step;
    }
}
