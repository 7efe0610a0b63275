// What the to-do page's actions say, where the keyboard is, as a screen reader hears it: tags made
// and deleted in the tag manager, a tag filter's result and "+1 day".
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QPointer>
#include <QTest>

#include "todos/views/todo_list_view.h"
#include "todos/views/todo_tag_views.h"
#include "todos/views/todo_task_list.h"
#include "support/eventually.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// A page of `count` tasks (every third tagged "Lab") under the tags Lab and Exam, in a scrolling
// frame as the planner hosts it, in the active window.
struct TaggedPage {
    QList<TodoItem> items;
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), QStringLiteral("Lab"), TodoTagColor::green},
                           TodoTag{QUuid::createUuid(), QStringLiteral("Exam"), TodoTagColor::blue}};
    QScrollArea area;
    TodoListView* page = nullptr;

    TaggedPage(int count, const platform::Clock& clock)
    {
        for (int i = 0; i < count; ++i) {
            TodoItem item = task(i + 1, QStringLiteral("Task %1").arg(i + 1));
            item.courseID = (i % 2 ? cpsc035() : math027()).id();
            item.dueDate = testsupport::nyTime(2026, 9, 1 + i % 28);
            if (i % 3 == 0)
                item.tags = {QStringLiteral("Lab")};
            items.append(item);
        }
        page = new TodoListView(bindingOver(items), bindingOver(tags), {cpsc035(), math027()}, std::nullopt, [] {}, clock);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(700, 800);
        area.show();
        makeActive(&area);
    }

    static void makeActive(QWidget* window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_EVENTUALLY(window->isActiveWindow());
    }

    // The button of that name that shows (rows of an earlier rebuild may wait hidden for deletion).
    static QAbstractButton* shownButton(QWidget* root, const QString& name)
    {
        for (auto* button : root->findChildren<QAbstractButton*>(name))
            if (button->isVisibleTo(root))
                return button;
        return nullptr;
    }
};

}  // namespace

// With 2,000 tasks behind the manager, "Created tag …" is read with the name field the keyboard
// stays in, and the rows keep the chips of the tags they carry (each told anew to a screen reader
// would have it drop the result); a tag deleted from its row is read where the keyboard lands: the
// name field, never another tag's delete button, where one more Return would delete that tag too.
TEST(TodoResultsSaid, TagsMadeAndDeletedAreSaidWhereTheKeyboardIs)
{
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 10, 15, 30)};
    TaggedPage f(2000, clock);
    f.page->manageTags();
    auto* manager = f.page->findChild<TodoTagManagerView*>();
    ASSERT_NE(manager, nullptr);
    TaggedPage::makeActive(manager);
    auto* name = manager->findChild<QLineEdit*>(QStringLiteral("todoTagName"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, "Reading");
    // The chips of the rows in view, which a tag they do not carry leaves as they are.
    QList<QPointer<QWidget>> chips;
    for (auto* chip : f.page->findChild<TodoTaskList*>()->findChildren<TodoTagLabel*>())
        chips.append(chip);
    ASSERT_FALSE(chips.isEmpty());
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(f.tags.size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->accessibleDescription(), QStringLiteral("Created tag Reading"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(std::all_of(chips.begin(), chips.end(), [](const QPointer<QWidget>& chip) { return chip; }));

    const struct {
        const char* deleted;
        const char* landsOn;
    } steps[] = {
        {"Lab", "todoTagName"},
        {"Reading", "todoTagName"},
        {"Exam", "todoTagName"},
    };
    for (const auto& step : steps) {
        QAbstractButton* remove = TaggedPage::shownButton(manager, QStringLiteral("todoTagDelete.") + step.deleted);
        ASSERT_NE(remove, nullptr) << step.deleted;
        remove->setFocus();
        QTest::keyClick(remove, Qt::Key_Space);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << step.deleted;
        EXPECT_EQ(focus->objectName(), QString::fromUtf8(step.landsOn)) << step.deleted;
        EXPECT_TRUE(focus->isVisible()) << step.deleted;
        EXPECT_EQ(focus->accessibleDescription(), QStringLiteral("Deleted tag %1").arg(step.deleted));
    }
    EXPECT_TRUE(f.tags.isEmpty());
}

// A tag filter chosen from the keyboard says what the list now holds with its chip; "+1 day" says
// the new date with the button the keyboard stays on.
TEST(TodoResultsSaid, AFilterSaysWhatTheListHoldsAndPlusOneDayTheNewDate)
{
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 10, 15, 30)};
    TaggedPage f(6, clock);
    const struct {
        const char* chip;
        const char* said;
    } steps[] = {
        {"todoTagFilter.Lab", "2 tasks tagged Lab"},
        {"todoTagFilter.Exam", "You're all caught up"},
        {"todoTagFilter.All", "6 tasks"},
    };
    for (const auto& step : steps) {
        QAbstractButton* chip = f.page->findChild<QAbstractButton*>(QString::fromUtf8(step.chip));
        ASSERT_NE(chip, nullptr) << step.chip;
        chip->setFocus();
        QTest::keyClick(chip, Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), chip) << step.chip;
        EXPECT_EQ(chip->accessibleDescription(), QString::fromUtf8(step.said));
    }

    const TodoItem first = f.items[0];
    const QString extendName = QStringLiteral("todo.extendDeadline.") + first.id.toString(QUuid::WithoutBraces).toUpper();
    QAbstractButton* extend = f.page->findChild<QAbstractButton*>(extendName);
    ASSERT_NE(extend, nullptr);
    extend->setFocus();
    QTest::keyClick(extend, Qt::Key_Space);
    EXPECT_EQ(f.items[0].dueDate, testsupport::nyTime(2026, 9, 2));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), extendName);
    EXPECT_EQ(focus->accessibleDescription(), QStringLiteral("Task 1 now due Sep 2"));
}
