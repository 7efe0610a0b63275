/*
 * Checks what merge() makes of three lists: stored tasks, stored tags and imported tasks, in that
 * order. The result holds the whole new task list with stored tasks in front, the tag list, the
 * two counts and the alert texts that report them. Each test builds its own input and shares no
 * state with the others.
 */
#include <gtest/gtest.h>

#include "todos/model/todo_import_builder.h"
#include "todos/model/todo_import_merge.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

TodoTag tag(const QString& name, TodoTagColor color = TodoTagColor::coral)
{
    return TodoTag{QUuid::createUuid(), name, color};
}

}  // namespace

TEST(TodoImportMergeTest, SkipsKnownTasksAndDuplicatesWithinTheFile)
{
    TodoItem existing = task(1, "Essay");
    TodoItem again = task(2, "  ESSAY ");  // same key as the existing task
    TodoItem fresh = task(3, "Quiz");
    TodoItem freshTwice = task(4, "quiz");
    // Quiz is accepted first, so the later "quiz" is matched against it and not only against the
    // stored list. With "  ESSAY " that makes two skipped.
    const auto merged = TodoImportMerge::merge({existing}, {}, {again, fresh, freshTwice});
    EXPECT_EQ(merged.added, 1);
    EXPECT_EQ(merged.skipped, 2);
    ASSERT_EQ(merged.items.size(), 2);
    EXPECT_EQ(merged.items[0], existing);
    EXPECT_EQ(merged.items[1], fresh);
    EXPECT_EQ(merged.alertTitle(), QStringLiteral("Import complete"));
    EXPECT_EQ(merged.alertMessage(), QStringLiteral("Added 1 task. Skipped 2 duplicates."));
}

TEST(TodoImportMergeTest, ClashingIdsGetFreshOnes)
{
    TodoItem existing = task(1, "Essay");
    TodoItem sameID = task(1, "Different content");
    TodoItem first = task(7, "One");
    TodoItem second = task(7, "Two");
    // Id 1 is taken by a stored task and gives way. Of the two with id 7, the first keeps it and
    // the second gets a new one.
    const auto merged = TodoImportMerge::merge({existing}, {}, {sameID, first, second});
    ASSERT_EQ(merged.items.size(), 4);
    EXPECT_NE(merged.items[1].id, existing.id);
    EXPECT_EQ(merged.items[1].title, QStringLiteral("Different content"));
    EXPECT_EQ(merged.items[2].id, first.id);
    EXPECT_NE(merged.items[3].id, first.id);
    QSet<QUuid> ids;
    for (const TodoItem& item : merged.items)
        ids.insert(item.id);
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(merged.alertMessage(), QStringLiteral("Added 3 tasks."));
}

TEST(TodoImportMergeTest, CreatesMissingTagsInTurnAndSpellsNamesAsTheListDoes)
{
    const QList<TodoTag> tags = {tag("Lab"), tag("Exam", TodoTagColor::blue), tag("Reading", TodoTagColor::green)};
    TodoItem a = task(1, "a");
    a.tags = {"lab", "New one", "second"};
    TodoItem b = task(2, "b");
    b.tags = {"NEW ONE", "third", "EXAM"};
    // "NEW ONE" finds the tag that task a has just caused, so three tags join the three known
    // ones. Colours go on by position: fourth gold, fifth plum, sixth coral again.
    const auto merged = TodoImportMerge::merge({}, tags, {a, b});
    ASSERT_EQ(merged.tags.size(), 6);
    EXPECT_TRUE(merged.tagsChanged);
    EXPECT_EQ(merged.tags[3].name, QStringLiteral("New one"));
    EXPECT_EQ(merged.tags[3].color, TodoTagColor::gold);
    EXPECT_EQ(merged.tags[4].color, TodoTagColor::plum);
    EXPECT_EQ(merged.tags[5].color, TodoTagColor::coral);
    EXPECT_EQ(merged.items[0].tags, (QStringList{"Lab", "New one", "second"}));
    EXPECT_EQ(merged.items[1].tags, (QStringList{"New one", "third", "Exam"}));

    const auto nothingNew = TodoImportMerge::merge({}, tags, {task(3, "plain")});
    EXPECT_FALSE(nothingNew.tagsChanged);
}

TEST(TodoImportMergeTest, NothingNewSaysSo)
{
    const TodoItem existing = task(1, "Essay");
    const auto once = TodoImportMerge::merge({existing}, {}, {existing});
    EXPECT_EQ(once.alertTitle(), QStringLiteral("No new tasks"));
    EXPECT_EQ(once.alertMessage(), QStringLiteral("Added 0 tasks. Skipped 1 duplicate."));
    // With nothing skipped, the sentence about duplicates is left out.
    EXPECT_EQ(TodoImportMerge::merge({}, {}, {}).alertMessage(), QStringLiteral("Added 0 tasks."));
}
