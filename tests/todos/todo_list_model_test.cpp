#include <gtest/gtest.h>
#include <random>

#include "todos/model/todo_list_model.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// A model over a plain list that counts the writes and celebrations.
struct ModelHarness {
    // The list behind the items binding. Tests fill it before an edit and read the result from it
    // afterwards.
    QList<TodoItem> stored;
    QList<TodoTag> tags;
    // Goes up once for each set of the whole list, so it tells an edit that changed nothing from
    // one that wrote the same content back.
    int writes = 0;
    int celebrations = 0;
    // Mid-afternoon on purpose for the day rules: the start of today is already past at 15:30, yet
    // it still counts as today.
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 10, 15, 30)};

    // The lambdas given to the model hold this harness by pointer, so the harness must stay in
    // place and outlive the models it makes.
    TodoListModel make(QList<Course> courses = {}, std::optional<Course> scoped = std::nullopt)
    {
        platform::Binding<QList<TodoItem>> items{[this] { return stored; },
                                           [this](const QList<TodoItem>& list) {
                                               stored = list;
                                               ++writes;
                                           }};
        return TodoListModel(items, bindingOver(tags), std::move(courses), std::move(scoped),
                             [this] { ++celebrations; }, clock);
    }
};

QStringList titlesOf(const QList<TodoItem>& items)
{
    QStringList out;
    for (const TodoItem& item : items)
        out.append(item.title);
    return out;
}

TodoItem dated(int n, const QString& title, std::optional<QDateTime> due)
{
    TodoItem item = task(n, title);
    item.dueDate = due;
    return item;
}

}  // namespace

TEST(TodoListModelTest, ActiveOrderIsDueDateThenTitleWithUndatedLastAndStableTies)
{
    struct Case {
        const char* name;
        QList<TodoItem> items;
        QStringList expected;
    };
    const QDateTime monday = day(2026, 9, 14);
    // The twins differ only in their number. They are sorted as 9 then 8, so a sort that fell back
    // on the number or id to break ties would fail here.
    TodoItem twinA = dated(8, QStringLiteral("Same"), monday);
    TodoItem twinB = dated(9, QStringLiteral("Same"), monday);
    // Every case lists its tasks in the reverse of the expected order, so a sort that did nothing
    // would fail all five. Compared as plain text, "Lab 10" would come before "Lab 2" and "Banana"
    // before "apple".
    const Case cases[] = {
        {"digits by value", {dated(1, "Lab 10", monday), dated(2, "Lab 2", monday)}, {"Lab 2", "Lab 10"}},
        {"case ignored", {dated(1, "Banana", monday), dated(2, "apple", monday)}, {"apple", "Banana"}},
        {"earlier due first", {dated(1, "A", day(2026, 9, 20)), dated(2, "Z", monday)}, {"Z", "A"}},
        {"undated after dated", {dated(1, "A", std::nullopt), dated(2, "Z", day(2026, 12, 1))}, {"Z", "A"}},
        {"undated by title", {dated(1, "b", std::nullopt), dated(2, "A", std::nullopt)}, {"A", "b"}},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        const auto model = h.make();
        EXPECT_EQ(titlesOf(model.sorted(c.items)), c.expected) << c.name;
    }
    ModelHarness h;
    const auto model = h.make();
    const auto ties = model.sorted({twinB, twinA});
    EXPECT_EQ(ties[0].id, twinB.id);  // equal title and day keep their stored order
    EXPECT_EQ(ties[1].id, twinA.id);
}

TEST(TodoListModelTest, CompletedOrderIsLatestFirstWithUnknownTimesLastInStoredOrder)
{
    ModelHarness h;
    auto model = h.make();
    // sorted() picks its order from the filter, so this has to be set before the call. It only
    // orders: all four tasks come back.
    model.filter = TodoListFilter::completed;
    TodoItem old = task(1, "old"), recent = task(2, "recent"), noTimeA = task(3, "none A"), noTimeB = task(4, "none B");
    old.completedAt = testsupport::nyTime(2026, 9, 1, 9);
    recent.completedAt = testsupport::nyTime(2026, 9, 9, 9);
    // The two without a time stand around "old" in the input. They must move behind 9 September
    // and 1 September and still keep A before B.
    EXPECT_EQ(titlesOf(model.sorted({noTimeA, old, noTimeB, recent})), (QStringList{"recent", "old", "none A", "none B"}));
}

TEST(TodoListModelTest, GroupsFollowCourseCodesWithGeneralLastAndFiltersApplied)
{
    ModelHarness h;
    const Course biol2 = course("BIOL 2", "Cells"), biol10 = course("BIOL 10", "Genes");
    TodoItem a = task(1, "math task"), b = task(2, "cpsc task"), c = task(3, "orphan"), d = task(4, "loose");
    TodoItem e = task(5, "done cpsc"), f = task(6, "b10"), g = task(7, "b2");
    a.courseID = math027().id();
    b.courseID = cpsc035().id();
    c.courseID = QStringLiteral("HIST 001|Dropped");  // not in the schedule: listed under General
    e.courseID = cpsc035().id();
    e.isCompleted = true;
    f.courseID = biol10.id();
    g.courseID = biol2.id();
    b.tags = {"LAB"};
    d.tags = {"Lab"};
    // The default filter shows open tasks, so e stays out of the groups below although its course
    // is in the schedule.
    h.stored = {a, b, c, d, e, f, g};
    auto model = h.make({math027(), biol10, cpsc035(), biol2});

    QStringList ids;
    for (const auto& group : model.groups())
        ids.append(group.title + ":" + titlesOf(group.items).join(","));
    // The courses were passed as MATH, BIOL 10, CPSC, BIOL 2, so this order comes from the codes,
    // with 2 before 10 by value. In General, loose comes before orphan, the reverse of their
    // stored order.
    EXPECT_EQ(ids, (QStringList{"BIOL 2:b2", "BIOL 10:b10", "CPSC 035:cpsc task", "MATH 027:math task",
                                "General:loose,orphan"}));
    EXPECT_EQ(model.groups().last().subtitle, QStringLiteral("Tasks not tied to a course"));
    EXPECT_FALSE(model.groups().last().accent.has_value());

    // "lab" matches both "LAB" on b and "Lab" on d. The other courses have no matching task and
    // their groups disappear instead of staying empty.
    model.selectedFilterTag = QStringLiteral("lab");
    ids.clear();
    for (const auto& group : model.groups())
        ids.append(group.id + ":" + titlesOf(group.items).join(","));
    EXPECT_EQ(ids, (QStringList{cpsc035().id() + ":cpsc task", "general:loose"}));

    model.selectedFilterTag = QStringLiteral("nothing");
    EXPECT_TRUE(model.groups().isEmpty());

    // Counters ignore both filters.
    EXPECT_EQ(model.remainingCount(), 6);
    EXPECT_EQ(model.completedCount(), 1);
}

TEST(TodoListModelTest, ScopedToOneCourseShowsOnlyItsTasksWithoutGeneral)
{
    ModelHarness h;
    TodoItem mine = task(1, "mine"), other = task(2, "other"), none = task(3, "none"), doneMine = task(4, "done");
    mine.courseID = cpsc035().id();
    doneMine.courseID = cpsc035().id();
    doneMine.isCompleted = true;
    other.courseID = math027().id();
    h.stored = {mine, other, none, doneMine};
    // The course need not be among `courses`.
    auto model = h.make({math027()}, cpsc035());
    // Nothing in the test sets this: a scoped model starts with its own course selected.
    EXPECT_EQ(model.selectedCourseID, cpsc035().id());
    const auto groups = model.groups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].title, QStringLiteral("CPSC 035"));
    EXPECT_EQ(titlesOf(groups[0].items), QStringList{"mine"});
    // Unlike the filters, the scope does limit the counters. Of four stored tasks, only mine and
    // doneMine are counted.
    EXPECT_EQ(model.remainingCount(), 1);
    EXPECT_EQ(model.completedCount(), 1);
}

TEST(TodoListModelTest, EmptyListHasNoGroupsAndZeroCounts)
{
    ModelHarness h;
    const auto model = h.make({cpsc035()});
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_EQ(model.remainingCount(), 0);
    EXPECT_EQ(model.completedCount(), 0);
    // A new task's due day starts as the clock's day, without the 15:30.
    EXPECT_EQ(model.selectedDueDate, testsupport::nyTime(2026, 9, 10));
}

TEST(TodoListModelTest, ToggleWritesOnceAndCelebratesOnlyCompletion)
{
    ModelHarness h;
    h.stored = {task(1, "a"), task(2, "b")};
    auto model = h.make();

    // The argument may be stale: the stored task decides.
    TodoItem stale = h.stored[1];
    // The copy claims the task is completed while the stored one is open. Flipping the copy would
    // reopen it, but flipping the stored task completes it.
    stale.isCompleted = true;
    model.toggle(stale);
    EXPECT_EQ(h.writes, 1);
    EXPECT_EQ(h.celebrations, 1);
    EXPECT_TRUE(h.stored[1].isCompleted);
    EXPECT_EQ(h.stored[1].completedAt, h.clock.now());

    // Reopening is a write too, but it clears the completion time and does not celebrate.
    model.toggle(h.stored[1]);
    EXPECT_EQ(h.writes, 2);
    EXPECT_EQ(h.celebrations, 1);
    EXPECT_FALSE(h.stored[1].isCompleted);
    EXPECT_FALSE(h.stored[1].completedAt.has_value());

    // No stored task has this id, so the list is not even written back unchanged.
    model.toggle(task(99, "gone"));
    EXPECT_EQ(h.writes, 2);
}

TEST(TodoListModelTest, UpdateCelebratesOnlyWhenTheTaskBecomesCompleted)
{
    ModelHarness h;
    TodoItem done = task(1, "done");
    done.isCompleted = true;
    h.stored = {done, task(2, "open")};
    auto model = h.make();

    // Completed before and after the edit, so there is no step from open to completed and nothing
    // to celebrate.
    TodoItem renamed = done;
    renamed.title = "renamed";
    model.update(renamed);
    EXPECT_EQ(h.stored[0].title, QStringLiteral("renamed"));
    EXPECT_EQ(h.celebrations, 0);

    TodoItem finished = h.stored[1];
    finished.isCompleted = true;
    // update() stores the task as given, which the comparison with finished checks, so the caller
    // supplies the completion time here.
    finished.completedAt = h.clock.now();
    model.update(finished);
    EXPECT_EQ(h.stored[1], finished);
    EXPECT_EQ(h.celebrations, 1);
    EXPECT_EQ(h.writes, 2);
}

TEST(TodoListModelTest, ExtendDeadlineMovesOpenDatedTasksOneCalendarDay)
{
    ModelHarness h;
    // Crosses the end of a month: 31 January must become 1 February.
    TodoItem jan = dated(1, "jan", day(2027, 1, 31));
    TodoItem dst = dated(2, "dst", day(2026, 10, 31));  // clocks go back on 1 November
    TodoItem done = dated(3, "done", day(2026, 9, 1));
    done.isCompleted = true;
    TodoItem undated = task(4, "undated");
    h.stored = {jan, dst, done, undated};
    auto model = h.make();
    // Walks a separate list of copies, because each write replaces h.stored and would pull the
    // list out from under a loop over it.
    for (const TodoItem& item : QList<TodoItem>{jan, dst, done, undated})
        model.extendDeadline(item);
    EXPECT_EQ(h.stored[0].dueDate, day(2027, 2, 1));
    EXPECT_EQ(h.stored[1].dueDate, day(2026, 11, 1));
    EXPECT_EQ(h.stored[2], done);
    EXPECT_EQ(h.stored[3], undated);
    // Four calls but two writes: the completed and the undated task are left alone without writing
    // the list.
    EXPECT_EQ(h.writes, 2);
}

// The dates an edit makes (a completion time, a new task's due day, a deadline moved on) are the
// instants asked for, held exactly as a read of the written list gives them back (zone included):
// a date held otherwise makes each write of a long list copy every task for its readers.
TEST(TodoListModelTest, DatesAnEditMakesReadBackAsTheyAreHeld)
{
    // Sends the list through encode and decode and compares one date before and after. The member
    // pointer lets the same check serve completedAt and dueDate. A failed ASSERT leaves only this
    // lambda, not the test that called it.
    const auto readBackAsHeld = [](const QList<TodoItem>& list, qsizetype at, std::optional<QDateTime> TodoItem::*member) {
        const QList<TodoItem> read = TodoItem::decode(TodoItem::encode(list));
        ASSERT_EQ(read.size(), list.size());
        ASSERT_TRUE((list[at].*member).has_value());
        ASSERT_TRUE((read[at].*member).has_value());
        EXPECT_EQ(*(read[at].*member), *(list[at].*member));
        // QDateTime's == compares the instant alone, so two equal dates can still differ in how
        // they are held. The spec and zone therefore need checks of their own.
        EXPECT_EQ((read[at].*member)->timeSpec(), (list[at].*member)->timeSpec());
        EXPECT_EQ((read[at].*member)->timeZone(), (list[at].*member)->timeZone());
    };
    ModelHarness h;
    // The 345 milliseconds must survive both the edit and the round trip. Rounding to whole
    // seconds in either would fail the comparisons below.
    h.clock.set(QDateTime(QDate(2026, 9, 10), QTime(15, 30, 12, 345)));  // local time, milliseconds
    h.stored = {dated(1, "open", day(2026, 10, 31)), task(2, "b")};
    auto model = h.make();

    model.toggle(h.stored[1]);
    EXPECT_EQ(h.stored[1].completedAt, h.clock.now());
    readBackAsHeld(h.stored, 1, &TodoItem::completedAt);

    model.extendDeadline(h.stored[0]);
    EXPECT_EQ(h.stored[0].dueDate, day(2026, 11, 1));
    readBackAsHeld(h.stored, 0, &TodoItem::dueDate);

    model.newItemTitle = QStringLiteral("Εργασία");
    // The time of day is dropped when the task is added: 18:45 on the 12th is stored as the start
    // of the 12th.
    model.selectedDueDate = QDateTime(QDate(2026, 9, 12), QTime(18, 45));
    ASSERT_TRUE(model.addItem());
    EXPECT_EQ(h.stored.last().dueDate, todoStartOfDay(QDateTime(QDate(2026, 9, 12), QTime(18, 45))));
    readBackAsHeld(h.stored, h.stored.size() - 1, &TodoItem::dueDate);
}

TEST(TodoListModelTest, OverdueMeansBeforeTodayAndDeleteRemovesEveryCopy)
{
    ModelHarness h;
    TodoItem twin = task(1, "twin");
    h.stored = {twin, task(2, "keep"), twin};
    auto model = h.make();
    // Overdue goes by day, not by instant. Midnight today lies before the clock's 15:30 and is
    // still not overdue, while 23:59 yesterday is.
    EXPECT_FALSE(model.isOverdue(testsupport::nyTime(2026, 9, 10, 0, 0)));
    EXPECT_FALSE(model.isOverdue(testsupport::nyTime(2026, 9, 10, 23, 59)));
    EXPECT_TRUE(model.isOverdue(testsupport::nyTime(2026, 9, 9, 23, 59)));
    EXPECT_TRUE(model.isOverdue(testsupport::nyTime(2026, 9, 9, 0, 0)));

    model.remove(twin);
    EXPECT_EQ(titlesOf(h.stored), QStringList{"keep"});
}

TEST(TodoListModelTest, TagLookupIgnoresCaseAndTakesTheFirst)
{
    ModelHarness h;
    h.tags = {TodoTag{QUuid::createUuid(), "Exam", TodoTagColor::gold}, TodoTag{QUuid::createUuid(), "EXAM", TodoTagColor::plum}};
    const auto model = h.make();
    ASSERT_TRUE(model.tag("exam"));
    EXPECT_EQ(model.tag("exam")->color, TodoTagColor::gold);
    // The whole name must match; a longer one that merely begins with a tag's name finds nothing.
    EXPECT_FALSE(model.tag("exams"));
    // Unlike tag names, the filter's raw value is matched with its exact case.
    EXPECT_EQ(todoListFilterFromRawValue("Completed"), TodoListFilter::completed);
    EXPECT_FALSE(todoListFilterFromRawValue("completed"));
}

TEST(TodoListModelTest, SectionsAndCountsAfterEachEditMatchAModelMadeAfresh)
{
    // A model that has shown the list once works the next list out from the tasks that changed;
    // whatever the edit, it must show what a new model shows. Ties in due date and title are
    // many, so a task put back in the wrong place among equals shows.
    ModelHarness h;
    const QList<Course> courses = {math027(), cpsc035()};
    // A fixed seed, so that a failing step can be met again on the next run.
    std::mt19937 random(7);
    // Gives 0 to n - 1. n must not be 0, since the remainder would then be undefined.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList titles = {"Lab", "lab", "Essay", "Read", "Read"};
    const auto randomTask = [&](int n) {
        // About a quarter are undated and the rest fall on 10, 11 or 12 September. "Lab" and "lab"
        // compare equal and "Read" is listed twice, so 300 tasks share few distinct sort keys.
        TodoItem item = dated(n, titles[pick(int(titles.size()))], pick(4) == 0 ? std::nullopt
                                                                                 : std::optional(day(2026, 9, 10 + pick(3))));
        if (pick(3) != 0)
            item.courseID = pick(2) == 0 ? math027().id() : cpsc035().id();
        item.isCompleted = pick(3) == 0;
        // About half of the completed tasks get no completion time, so the completed view also has
        // unknown times to keep in stored order.
        if (item.isCompleted && pick(2) == 0)
            item.completedAt = day(2026, 9, 1 + pick(2));
        if (pick(2) == 0)
            item.tags = {"Lab"};
        return item;
    };
    for (int n = 0; n < 300; ++n)
        h.stored.append(randomTask(n));

    struct View {
        const char* name;
        TodoListFilter filter;
        std::optional<QString> tag;
        std::optional<Course> scope;
    };
    const View views[] = {{"active", TodoListFilter::active, std::nullopt, std::nullopt},
                          {"completed", TodoListFilter::completed, std::nullopt, std::nullopt},
                          {"tagged", TodoListFilter::active, QStringLiteral("lab"), std::nullopt},
                          {"scoped", TodoListFilter::active, std::nullopt, cpsc035()}};
    // The views share h.stored, so each one starts from the list the previous one left. At most 4
    // × 60 = 240 removals can hit the 300 starting tasks, so there is always one to pick.
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        // This model lives through all 60 steps. groups() is called once before the loop so that
        // even step 0 starts from a list already shown.
        auto model = h.make(courses, view.scope);
        model.filter = view.filter;
        model.selectedFilterTag = view.tag;
        (void)model.groups();
        for (int step = 0; step < 60; ++step) {
            // A copy, since the edits below replace the list it comes from.
            const TodoItem some = h.stored[pick(int(h.stored.size()))];
            switch (pick(5)) {
            case 0:
                model.toggle(some);
                break;
            case 1: {
                TodoItem changed = randomTask(0);
                // Aims the update at the picked task. Otherwise every update would carry the id of
                // task 0.
                changed.id = some.id;
                model.update(changed);
                break;
            }
            case 2:
                model.extendDeadline(some);
                break;
            case 3:
                model.newItemTitle = titles[pick(int(titles.size()))];
                model.selectedCourseID = pick(2) == 0 ? cpsc035().id() : QString();
                model.addItem();
                break;
            default:
                // Removes in about 1 step of 20. Another 3 of 20 edit nothing, which checks that
                // asking again without a change gives the same answer.
                if (pick(4) == 0)
                    model.remove(some);
                break;
            }
            // Built over the same stored list but with no earlier result to work from, so it gives
            // the answer the long-lived model must reach.
            auto fresh = h.make(courses, view.scope);
            fresh.filter = view.filter;
            fresh.selectedFilterTag = view.tag;
            ASSERT_EQ(model.groups(), fresh.groups()) << "step " << step;
            ASSERT_EQ(model.remainingCount(), fresh.remainingCount()) << "step " << step;
            ASSERT_EQ(model.completedCount(), fresh.completedCount()) << "step " << step;
        }
    }
}
