/*
 * Checks a reader that turns the stored task text into a list once and answers day queries from
 * it. Each test builds tasks with a small helper, encodes them as the store's text, hands that
 * text to follow() and then reads the results. The first test watches the revision and the list's
 * storage to see when a text is decoded again; the second compares titles, so that both the choice
 * of tasks and their order count.
 */
#include <gtest/gtest.h>

#include "shell/stored_todo_items.h"
#include "support/fixtures.h"

using testsupport::nyTime;

namespace {

// Without start and end the task is untimed; without a due date it belongs to no day.
TodoItem storedTask(const QString& title, std::optional<QDateTime> due, std::optional<int> start = std::nullopt,
              std::optional<int> end = std::nullopt, bool done = false)
{
    TodoItem item;
    item.title = title;
    item.dueDate = std::move(due);
    item.startMinutes = start;
    item.endMinutes = end;
    item.isCompleted = done;
    return item;
}

QStringList storedTitles(const QList<TodoItem>& items)
{
    QStringList out;
    for (const TodoItem& item : items)
        out.append(item.title);
    return out;
}

}  // namespace

TEST(StoredTodoItems, DecodesOnlyANewText)
{
    StoredTodoItems stored(testsupport::newYork());
    const QString text = TodoItem::encode({storedTask(QStringLiteral("A"), std::nullopt), storedTask(QStringLiteral(" "), std::nullopt)});
    stored.follow(text);
    EXPECT_EQ(storedTitles(stored.items()), QStringList{QStringLiteral("A")});  // as the tolerant reader reads it
    EXPECT_TRUE(stored.isReadable());
    const quint64 first = stored.revision();

    // The same text, and an equal one read afresh, are not read again: readers share one list.
    const QList<TodoItem> shared = stored.items();
    stored.follow(text);
    // A deep copy, equal in content but at another address, so comparing pointers alone would not
    // pass here.
    stored.follow(QString(text.constData(), text.size()));
    EXPECT_EQ(stored.revision(), first);
    // The held copy keeps the first buffer alive, so an equal address means the list was not
    // rebuilt.
    EXPECT_EQ(stored.items().constData(), shared.constData());

    stored.follow(QStringLiteral("{broken"));
    EXPECT_GT(stored.revision(), first);
    EXPECT_TRUE(stored.items().isEmpty());
    EXPECT_FALSE(stored.isReadable());
    // An empty list is valid text: only isReadable() tells it from the broken one, as both give no
    // items.
    stored.follow(QStringLiteral("[]"));
    EXPECT_TRUE(stored.isReadable());
}

// The days a page shows are read through the index: open tasks by their local due day, in
// stored order whatever the order of the days asked for.
TEST(StoredTodoItems, DayIndexKeepsStoredOrderAndLocalDays)
{
    StoredTodoItems stored(testsupport::newYork());
    stored.follow(TodoItem::encode({
        storedTask(QStringLiteral("tue late"), nyTime(2026, 9, 15, 23, 30), 600, 660),  // Wednesday in UTC
        storedTask(QStringLiteral("mon"), nyTime(2026, 9, 14), 540, 600),
        storedTask(QStringLiteral("mon untimed"), nyTime(2026, 9, 14)),
        storedTask(QStringLiteral("mon done"), nyTime(2026, 9, 14), 540, 600, true),
        storedTask(QStringLiteral("mon broken block"), nyTime(2026, 9, 14), 600, 600),
        storedTask(QStringLiteral("tue"), nyTime(2026, 9, 15, 8), 0, 1440),
        storedTask(QStringLiteral("undated"), std::nullopt, 540, 600),
        storedTask(QStringLiteral("october"), nyTime(2026, 10, 1), 540, 600),
    }));
    const QDate mon(2026, 9, 14), tue(2026, 9, 15), wed(2026, 9, 16);
    // Needs a block that ends after it starts: 600 to 600 is left out, 0 to 1440 stays, and a due
    // date is not required.
    EXPECT_EQ(storedTitles(stored.scheduled()), (QStringList{"tue late", "mon", "tue", "undated", "october"}));
    // Tuesday asked for twice still gives its tasks once.
    EXPECT_EQ(storedTitles(stored.scheduledDueOn({tue, mon, tue})), (QStringList{"tue late", "mon", "tue"}));
    // 23:30 on the 15th in New York is 03:30 UTC on the 16th, so an index by UTC days would find
    // "tue late" here.
    EXPECT_EQ(storedTitles(stored.scheduledDueOn({wed})), QStringList{});
    // Times don't matter here, so the untimed task and the broken block count; done and undated
    // tasks do not.
    EXPECT_EQ(storedTitles(stored.openDueBetween(mon, tue)), (QStringList{"tue late", "mon", "mon untimed", "mon broken block", "tue"}));
    // The last day is included: October 1 brings in "october", while a range ending on September
    // 30 does not.
    EXPECT_EQ(storedTitles(stored.openDueBetween(tue, QDate(2026, 10, 1))), (QStringList{"tue late", "tue", "october"}));
    EXPECT_EQ(storedTitles(stored.openDueBetween(wed, QDate(2026, 9, 30))), QStringList{});

    // A new text is indexed anew.
    stored.follow(TodoItem::encode({storedTask(QStringLiteral("only"), nyTime(2026, 9, 16), 540, 600)}));
    EXPECT_EQ(storedTitles(stored.scheduledDueOn({mon, tue, wed})), QStringList{QStringLiteral("only")});
}
