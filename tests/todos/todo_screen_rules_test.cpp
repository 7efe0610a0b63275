/*
 * Pins the rules behind the to-do screens with plain values and no window: the status line, the
 * composer, time picks, the editor and tag edits. Tests that depend on the day measure it from one
 * fixed moment, so their expected texts and dates do not move with the real date. The composer
 * test gives the model bindings over local lists and then reads those lists to see what was
 * stored. The editor test goes from seed through changes of the state to save, which hands back a
 * new task or nothing.
 */
#include <gtest/gtest.h>

#include "todos/model/todo_list_model.h"
#include "todos/model/todo_screen_rules.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// Mid-afternoon on purpose for the cases below: a task due this day carries 00:00, an instant
// already past, and still must not get the accent tone of a late one.
const QDateTime kNow = testsupport::nyTime(2026, 9, 10, 15, 30);

// Each call makes a fresh id, so two tags with the same name are still different values; tests
// reuse the entries of their list when they mean the same tag.
TodoTag tag(const QString& name, TodoTagColor color = TodoTagColor::coral)
{
    return TodoTag{QUuid::createUuid(), name, color};
}

}  // namespace

TEST(TodoStatusLineTest, ChoosesCompletedDueOrNoDate)
{
    TodoItem done = task(1, "done");
    done.isCompleted = true;
    done.completedAt = testsupport::nyTime(2026, 9, 5, 10);
    TodoItem timed = task(2, "timed");
    timed.dueDate = testsupport::nyTime(2026, 9, 10);
    timed.startMinutes = 540;
    // 1440 is 24 × 60, the end of the day, and has to read as midnight in the status text.
    timed.endMinutes = 1440;
    TodoItem late = task(3, "late");
    late.dueDate = testsupport::nyTime(2026, 9, 9);
    late.startMinutes = 600;  // no end: no suffix
    // Completed but without a completion time, so the line falls back to the due date and keeps
    // the late tone, while extending is no longer offered.
    TodoItem doneNoTime = late;
    doneNoTime.isCompleted = true;
    TodoItem none = task(4, "none");
    // Times alone do not make a deadline: without a due date the line leaves them out and there is
    // nothing to extend.
    none.startMinutes = 540;
    none.endMinutes = 600;

    const struct {
        TodoItem item;
        TodoStatusLine line;
        bool extend;
    } cases[] = {
        {done, {"Completed Sep 5", "checkmark", TodoStatusTone::green}, false},
        {timed, {QStringLiteral("Due Sep 10  \u2022  9 AM\u2013midnight"), "calendar", TodoStatusTone::secondary}, true},
        {late, {"Due Sep 9", "calendar", TodoStatusTone::accent}, true},
        {doneNoTime, {"Due Sep 9", "calendar", TodoStatusTone::accent}, false},
        {none, {"No due date", "calendar.badge.minus", TodoStatusTone::secondary}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(todoStatusLine(c.item, kNow), c.line) << c.item.title.toStdString();
        EXPECT_EQ(todoCanExtendDeadline(c.item), c.extend) << c.item.title.toStdString();
    }
}

TEST(TodoComposerTest, AddItemBuildsTheTaskAndReadiesTheNextOne)
{
    QList<TodoItem> stored = {task(1, "first")};
    QList<TodoTag> tags = {tag("Exam"), tag("Lab"), tag("Reading")};
    platform::FixedClock clock(kNow);
    TodoListModel model(bindingOver(stored), bindingOver(tags), {cpsc035(), math027()}, std::nullopt, {}, clock);

    model.newItemTitle = " \n ";
    EXPECT_FALSE(model.addItem());
    EXPECT_EQ(stored.size(), 1);

    // Only the outer spaces go; the double space inside the title is kept.
    model.newItemTitle = "  Read  ch. 4 ";
    model.selectedCourseID = "NOPE 1|Unknown";  // stored as is
    model.selectedDueDate = testsupport::nyTime(2026, 9, 14, 16, 45);
    // Picked as Reading, then Exam, but stored as Exam, Reading: the order comes from the tag
    // list, not from the clicks. Ghost is not in that list, so it never reaches the task.
    model.toggleComposerTag(tags[2]);
    model.toggleComposerTag(tags[0]);
    model.toggleComposerTag(tag("Ghost"));
    EXPECT_FALSE(model.selectedCourse().has_value());
    ASSERT_TRUE(model.addItem());
    ASSERT_EQ(stored.size(), 2);
    const TodoItem added = stored.last();
    EXPECT_EQ(added.title, QStringLiteral("Read  ch. 4"));
    EXPECT_EQ(added.courseID, QStringLiteral("NOPE 1|Unknown"));
    // The picked 16:45 is cut to the start of its day; a time of day is stored only as start and
    // end minutes, and only with the switch on.
    EXPECT_EQ(added.dueDate, testsupport::nyTime(2026, 9, 14));
    EXPECT_FALSE(added.startMinutes.has_value());
    EXPECT_EQ(added.tags, (QStringList{"Exam", "Reading"}));
    EXPECT_FALSE(added.isCompleted);
    // Reset: title, switch and tags; course, day and times stay.
    EXPECT_TRUE(model.newItemTitle.isEmpty());
    EXPECT_TRUE(model.selectedTags.isEmpty());
    EXPECT_EQ(model.selectedCourseID, QStringLiteral("NOPE 1|Unknown"));
    EXPECT_EQ(model.selectedDueDate, testsupport::nyTime(2026, 9, 14, 16, 45));

    model.newItemTitle = "Timed";
    // An empty selection is stored as no course at all, not as an empty id.
    model.selectedCourseID.clear();
    model.hasScheduledTime = true;
    ASSERT_TRUE(model.addItem());
    EXPECT_EQ(stored.last().startMinutes, 540);
    EXPECT_EQ(stored.last().endMinutes, 600);
    EXPECT_FALSE(stored.last().courseID.has_value());
    EXPECT_FALSE(model.hasScheduledTime);

    // A course page stores its course whatever the menu holds.
    TodoListModel scoped(bindingOver(stored), bindingOver(tags), {cpsc035()}, cpsc035(), {}, clock);
    scoped.selectedCourseID = math027().id();
    scoped.newItemTitle = "Scoped";
    ASSERT_TRUE(scoped.addItem());
    EXPECT_EQ(stored.last().courseID, cpsc035().id());
}

TEST(TodoTimeRangeTest, PicksKeepTheRangeUsable)
{
    // Minutes count from midnight and seconds are dropped, so 9:50:30 gives 590. A start that
    // reaches or passes the end moves the end an hour on, capped at 1440: 630 gives 690, 1380
    // gives 1440. A start after 1425 is pulled back to 1425, leaving a quarter hour. An end is
    // kept at least 15 minutes after the start, so both 545 and 480 become 555 with a start of
    // 540. An end of 0:00 means the end of the day, 1440.
    const struct {
        const char* name;
        TodoTimeRange before;
        bool start;
        QTime picked;
        TodoTimeRange after;
    } cases[] = {
        {"start 9:50", {540, 600}, true, QTime(9, 50, 30), {590, 600}},
        {"start past end", {540, 600}, true, QTime(10, 30), {630, 690}},
        {"start 11 PM over 10 PM end", {1200, 1320}, true, QTime(23, 0), {1380, 1440}},
        {"start 11:50 PM", {540, 600}, true, QTime(23, 50), {1425, 1440}},
        {"start midnight", {540, 600}, true, QTime(0, 0), {0, 600}},
        {"end 9:05", {540, 600}, false, QTime(9, 5), {540, 555}},
        {"end 8:00", {540, 600}, false, QTime(8, 0), {540, 555}},
        {"end 12:00 AM", {540, 600}, false, QTime(0, 0), {540, 1440}},
        {"end after late start", {1425, 1440}, false, QTime(23, 50), {1425, 1440}},
    };
    for (const auto& c : cases) {
        TodoTimeRange range = c.before;
        if (c.start)
            range.pickStart(c.picked);
        else
            range.pickEnd(c.picked);
        EXPECT_EQ(range, c.after) << c.name;
    }
    // QTime has no 24:00, so minutes wrap at 1440; 1500 is 60 past it and shows as 1:00.
    EXPECT_EQ(TodoTimeRange::displayTime(1440), QTime(0, 0));
    EXPECT_EQ(TodoTimeRange::displayTime(1500), QTime(1, 0));
}

TEST(TodoEditorStateTest, SeedsAndSavesAsTheEditorShowsIt)
{
    const QList<TodoTag> tags = {tag("Exam"), tag("Lab")};
    TodoItem item = task(1, "  Essay \n");
    item.startMinutes = 600;
    item.endMinutes = 660;
    // Names match the tag list in any case and take its spelling, so EXAM and exam become one
    // Exam. Ghost has no match: it stays in the selection but is dropped on save.
    item.tags = {"lab", "EXAM", "exam", "ghost"};
    item.courseID = QStringLiteral("NOPE 1|Gone");

    auto state = TodoEditorState::seed(item, {cpsc035()}, tags, std::nullopt, kNow);
    EXPECT_TRUE(state.hasScheduledTime);  // valid range without a due date
    EXPECT_FALSE(state.hasDueDate);
    EXPECT_EQ(state.courseID, QString());  // unknown course opens as General
    EXPECT_EQ(state.selectedTags, (QSet<QString>{"Lab", "Exam", "ghost"}));
    const auto saved = state.save(item, tags, std::nullopt, kNow);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, QStringLiteral("Essay"));
    EXPECT_EQ(saved->dueDate, testsupport::nyTime(2026, 9, 10));  // today, since it is timed
    EXPECT_EQ(saved->tags, (QStringList{"Exam", "Lab"}));
    // Saving clears an unknown course, unlike the composer, which stores such an id unchanged.
    EXPECT_FALSE(saved->courseID.has_value());

    // No times: 540–600 prepared but off; turning it on sets a due date.
    auto plain = TodoEditorState::seed(task(2, "plain"), {}, tags, cpsc035(), kNow);
    EXPECT_EQ(plain.range, (TodoTimeRange{540, 600}));
    EXPECT_FALSE(plain.hasScheduledTime);
    // The prepared range is not written while the switch is off, so opening and saving an untimed
    // task adds no times.
    EXPECT_EQ(plain.save(task(2, "plain"), tags, cpsc035(), kNow)->startMinutes, std::nullopt);
    plain.setHasScheduledTime(true);
    EXPECT_TRUE(plain.hasDueDate);
    const auto timed = plain.save(task(2, "plain"), tags, cpsc035(), kNow);
    EXPECT_EQ(timed->startMinutes, 540);
    EXPECT_EQ(timed->endMinutes, 600);
    EXPECT_EQ(timed->courseID, cpsc035().id());
    // Switching off does not undo the due date that switching on set.
    plain.setHasScheduledTime(false);
    EXPECT_TRUE(plain.hasDueDate);

    // A start without an end opens as 600–600; switching on gives a real block.
    TodoItem broken = task(3, "broken");
    broken.startMinutes = 600;
    auto mend = TodoEditorState::seed(broken, {}, tags, std::nullopt, kNow);
    EXPECT_EQ(mend.range, (TodoTimeRange{600, 600}));
    mend.setHasScheduledTime(true);
    EXPECT_EQ(mend.range, (TodoTimeRange{600, 660}));

    // Completion time: kept, now, or cleared.
    TodoItem done = task(4, "done");
    done.isCompleted = true;
    done.completedAt = testsupport::nyTime(2026, 9, 1, 8);
    auto doneState = TodoEditorState::seed(done, {}, tags, std::nullopt, kNow);
    EXPECT_EQ(doneState.save(done, tags, std::nullopt, kNow)->completedAt, done.completedAt);
    doneState.isCompleted = false;
    EXPECT_FALSE(doneState.save(done, tags, std::nullopt, kNow)->completedAt.has_value());
    // The same call that kept 1 September for the finished task gives kNow to one opened as
    // unfinished and then ticked.
    auto openState = TodoEditorState::seed(task(5, "open"), {}, tags, std::nullopt, kNow);
    openState.isCompleted = true;
    EXPECT_EQ(openState.save(task(5, "open"), tags, std::nullopt, kNow)->completedAt, kNow);

    openState.title = "   ";
    EXPECT_FALSE(openState.canSave());
    EXPECT_FALSE(openState.save(task(5, "open"), tags, std::nullopt, kNow).has_value());
}

TEST(TodoTagRulesTest, AddDeleteAndCount)
{
    const QList<TodoTag> tags = {tag("Exam"), tag("EXAM"), tag("Lab")};
    EXPECT_FALSE(todoCanAddTag(" exam \n", tags));
    EXPECT_FALSE(todoCanAddTag(" \n ", tags));
    EXPECT_TRUE(todoCanAddTag(" Quiz ", tags));

    TodoItem both = task(1, "both");
    // Two spellings of one name on one task: the count below is of tasks, so this one adds 1, not
    // 2, and stripping removes both spellings.
    both.tags = {"Exam", "EXAM", "Lab"};
    TodoItem only = task(2, "only");
    only.tags = {"exam"};
    const QList<TodoItem> items = {both, only, task(3, "none")};
    EXPECT_EQ(todoTagTaskCount(tags[0], items), 2);
    const auto stripped = todoItemsWithoutTag(tags[0], items);
    // Tasks that lose their last tag, or never had one, stay in the list.
    ASSERT_EQ(stripped.size(), 3);
    EXPECT_EQ(stripped[0].tags, QStringList{"Lab"});
    EXPECT_TRUE(stripped[1].tags.isEmpty());
    EXPECT_EQ(suggestedTodoTagColor(5), TodoTagColor::coral);
    EXPECT_EQ(suggestedTodoTagColor(3), TodoTagColor::gold);
}
