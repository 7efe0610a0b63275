// The to-do page is made ahead in the idle turns after the start and waits, kept aside, for its
// first visit; that visit must show exactly what a page made at the visit shows, whatever
// changed in between.
#include <QResizeEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "catalog/todo_tag.h"
#include "shell/planner_navigation.h"
#include "shell_fixtures.h"
#include "todos/views/todo_list_view.h"
#include "window_fixture.h"

using shelltest::Window;

namespace {

// Longer than the window (the page holds rows only in and near view), in several scripts, some
// done, some tagged, some for a course.
QList<TodoItem> storedTasks()
{
    const QStringList titles = {QStringLiteral("Read chapter %1"), QStringLiteral("Εργασία %1 για την Πέμπτη"),
                                QStringLiteral("第%1章の練習問題を解く"), QStringLiteral("Révision du thème %1 avant l'examen")};
    QList<TodoItem> tasks;
    for (int i = 0; i < 60; ++i) {
        TodoItem task;
        task.title = titles[i % titles.size()].arg(i);
        task.dueDate = testsupport::nyTime(2026, 9, 4 + i % 20, 12, 0);
        task.isCompleted = i % 5 == 4;
        if (task.isCompleted)
            task.completedAt = testsupport::nyTime(2026, 9, 8, 9, 0);
        if (i % 3 == 0)
            task.tags = {QStringLiteral("Lab")};
        tasks.append(task);
    }
    return tasks;
}

QList<TodoTag> storedTags()
{
    return {TodoTag{QUuid::createUuid(), QStringLiteral("Lab"), TodoTagColor::green}};
}

struct Change {
    const char* name;
    // Applied while another page is shown, before the first visit of the to-do page.
    std::function<void(Window&)> apply;
};

// What the first visit of the to-do page shows: the home's grab, after `change`. With
// `madeAhead`, the page is first left to be made in the idle turns; otherwise the visit makes it.
QImage firstVisit(bool madeAhead, const Change& change)
{
    Window w(shelltest::weekdayChoices(2));
    w.defaults.store().set(QStringLiteral("todoTags"), TodoTag::encode(storedTags()));
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode(storedTasks()));
    w.settle();
    auto* kept = w.content().findChild<QWidget*>(QStringLiteral("keptPages"));
    for (int wait = 0; madeAhead && wait < 200 && !kept->findChild<TodoListView*>(); ++wait)
        QTest::qWait(20);
    TodoListView* ahead = kept->findChild<TodoListView*>();
    EXPECT_EQ(ahead != nullptr, madeAhead);
    change.apply(w);
    w.settle();
    w.key(Qt::Key_3);
    PlannerHome* home = w.content().home();
    if (!home)
        return {};
    auto* page = qobject_cast<TodoListView*>(home->pageContent());
    EXPECT_NE(page, nullptr);
    if (madeAhead) {
        EXPECT_EQ(page, ahead);
    }
    return home->grab().toImage();
}

TEST(PlannerWindow, ToDoPageMadeAheadLooksAsMadeAtTheVisit)
{
    const std::vector<Change> changes = {
        {"nothing", [](Window&) {}},
        {"an edit through the calendar",
         [](Window& w) {
             TodoItem edited = w.planner().todoItems().at(1);
             edited.title = QStringLiteral("期末レポートの下書き");
             edited.isCompleted = true;
             edited.completedAt = testsupport::nyTime(2026, 9, 9, 9, 30);
             w.planner().updateCalendarTodo(edited);
         }},
        {"a sync writing the tasks and tags",
         [](Window& w) {
             QList<TodoItem> tasks = storedTasks().mid(0, 7);
             tasks[0].title = QStringLiteral("Προετοιμασία για την εξέταση");
             tasks[2].tags = {QStringLiteral("Essay")};
             w.defaults.store().set(QStringLiteral("todoTags"),
                                    TodoTag::encode(storedTags() << TodoTag{QUuid::createUuid(), QStringLiteral("Essay"),
                                                                             TodoTagColor::plum}));
             w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode(tasks));
         }},
        {"the selection changed", [](Window& w) { w.planner().selectedCourseIDsBinding().set({}); }},
    };
    const QImage unchanged = firstVisit(false, changes.front());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QImage atVisit = firstVisit(false, change);
        ASSERT_FALSE(atVisit.isNull());
        EXPECT_EQ(firstVisit(true, change), atVisit);
        // Each change shows (but the selection's, which only the composer's course menu holds).
        if (&change != &changes.front() && &change != &changes.back()) {
            EXPECT_NE(atVisit, unchanged);
        }
    }
}

// Made ahead while the week shows, whose column is wider, the page is laid out at the to-do page's
// own width, and a visit from the week lays it out at that width too: a page laid out at another
// width first would measure every row's title again.
TEST(PlannerWindow, ToDoPageMadeAheadOverTheWeekTakesItsOwnWidth)
{
    Window w(shelltest::weekdayChoices(2));
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode(storedTasks()));
    w.key(Qt::Key_2);
    auto* kept = w.content().findChild<QWidget*>(QStringLiteral("keptPages"));
    for (int wait = 0; wait < 200 && !kept->findChild<TodoListView*>(); ++wait)
        QTest::qWait(20);
    TodoListView* ahead = kept->findChild<TodoListView*>();
    ASSERT_NE(ahead, nullptr);
    const int madeAt = ahead->width();
    ASSERT_GT(w.content().home()->width(), 800);  // the week's column is wider than the to-do page's
    QList<int> widths;
    struct Resizes : QObject {
        QList<int>* widths;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                widths->append(static_cast<QResizeEvent*>(event)->size().width());
            return false;
        }
    } resizes;
    resizes.widths = &widths;
    ahead->installEventFilter(&resizes);
    w.key(Qt::Key_3);
    ASSERT_EQ(w.content().home()->pageContent(), ahead);
    EXPECT_EQ(ahead->width(), madeAt);
    for (int width : std::as_const(widths))
        EXPECT_EQ(width, madeAt);
}

}  // namespace
