// The to-do page offscreen, the main road as a new user would try it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "kit/chips.h"
#include "kit/option_controls.h"
#include "todos/views/todo_editor_view.h"
#include "todos/views/todo_list_view.h"
#include "todos/views/todo_tag_views.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

template <typename T>
T* child(QWidget* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QString text(QWidget* root, const QString& name)
{
    auto* label = child<QLabel>(root, name);
    return label ? label->text() : QString();
}

QStringList sectionTitles(QWidget* root)
{
    QStringList titles;
    for (auto* label : root->findChildren<QLabel*>(QStringLiteral("todoSectionTitle"))) {
        if (label->isVisibleTo(root))
            titles.append(label->text());
    }
    return titles;
}

class TodoListViewTest : public ::testing::Test {
protected:
    QList<TodoItem> items;
    QList<TodoTag> tags;
    int celebrations = 0;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 10, 15, 30)};

    std::unique_ptr<TodoListView> makePage(std::optional<Course> scoped = std::nullopt)
    {
        auto page = std::make_unique<TodoListView>(
            platform::Binding<QList<TodoItem>>::local({}), platform::Binding<QList<TodoTag>>::local({}),
            QList<Course>{cpsc035(), math027()}, scoped, [this] { ++celebrations; }, clock);
        page->resize(700, 1400);
        page->show();
        return page;
    }
};

}  // namespace

TEST_F(TodoListViewTest, MainRoadFromTypingToDeleting)
{
    auto page = makePage();
    TodoListModel& model = page->model();
    EXPECT_EQ(text(page.get(), "todoCountBadge"), QStringLiteral("0 left"));
    EXPECT_EQ(text(page.get(), "todoEmptyTitle"), QStringLiteral("You're all caught up"));

    // Type a task under CPSC 035 and press Return.
    child<MenuPicker>(page.get(), "todoComposerCourse")->pick(1);
    auto* title = child<SoftLineEdit>(page.get(), "todoComposerTitle");
    title->setFocus();
    QTest::keyClicks(title, "Read chapter 4");
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_EQ(model.items.value().size(), 1);
    const TodoItem task = model.items.value()[0];
    EXPECT_EQ(task.courseID, cpsc035().id());
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_EQ(sectionTitles(page.get()), QStringList{"CPSC 035"});
    EXPECT_EQ(text(page.get(), "todoCountBadge"), QStringLiteral("1 left"));
    EXPECT_FALSE(page->findChild<QWidget*>("todoEmptyState")->isVisible());

    // +1 day moves it to tomorrow; the row is the same widget.
    auto* row = page->row(task.id);
    ASSERT_NE(row, nullptr);
    auto* extend = child<QAbstractButton>(page.get(), "todo.extendDeadline." + task.id.toString(QUuid::WithoutBraces).toUpper());
    extend->click();
    EXPECT_EQ(model.items.value()[0].dueDate, testsupport::nyTime(2026, 9, 11));
    EXPECT_EQ(page->row(task.id), row);
    EXPECT_EQ(text(row, "todo.status"), QStringLiteral("Due Sep 11"));

    // Edit and save through the editor sheet.
    child<QAbstractButton>(row, "todo.edit")->click();
    auto* editor = page->findChild<TodoEditorView*>();
    ASSERT_NE(editor, nullptr);
    auto* editorTitle = child<SoftLineEdit>(editor, "todoEditorTitle");
    editorTitle->setText("Read chapter 5");
    child<QAbstractButton>(editor, "todoEditorSave")->click();
    QApplication::processEvents();
    EXPECT_EQ(model.items.value()[0].title, QStringLiteral("Read chapter 5"));
    EXPECT_EQ(text(page->row(task.id), "todo.title"), QStringLiteral("Read chapter 5"));

    // Create a tag, tag the task through the composer's next task, filter by it, delete it.
    page->manageTags();
    auto* manager = page->findChild<TodoTagManagerView*>();
    ASSERT_NE(manager, nullptr);
    manager->setName("Exam");
    manager->addTag();
    ASSERT_EQ(model.tags.value().size(), 1);
    TodoItem tagged = model.items.value()[0];
    tagged.tags = {"exam"};
    model.update(tagged);
    page->refresh();
    child<QAbstractButton>(page.get(), "todoTagFilter.Exam")->click();
    EXPECT_EQ(model.selectedFilterTag, QStringLiteral("Exam"));
    EXPECT_EQ(sectionTitles(page.get()), QStringList{"CPSC 035"});
    manager->deleteTag(model.tags.value()[0]);
    EXPECT_FALSE(model.selectedFilterTag.has_value());
    EXPECT_TRUE(model.items.value()[0].tags.isEmpty());
    manager->close();

    // Complete it: one celebration, counts move, it leaves the active list.
    child<QAbstractButton>(page->row(task.id), "todo.complete")->click();
    EXPECT_EQ(celebrations, 1);
    EXPECT_EQ(text(page.get(), "todoCountBadge"), QStringLiteral("0 left"));
    EXPECT_TRUE(sectionTitles(page.get()).isEmpty());
    page->setFilter(TodoListFilter::completed);
    EXPECT_EQ(text(page.get(), "todoCountBadge"), QStringLiteral("1 done"));
    EXPECT_FALSE(page->findChild<QWidget*>("todoComposer")->isVisible());

    // Delete it.
    child<QAbstractButton>(page->row(task.id), "todo.delete")->click();
    EXPECT_TRUE(model.items.value().isEmpty());
    EXPECT_EQ(text(page.get(), "todoEmptyTitle"), QStringLiteral("No completed tasks yet"));
}

TEST_F(TodoListViewTest, ScopedPageShowsOnlyItsCourse)
{
    auto page = makePage(cpsc035());
    EXPECT_EQ(text(page.get(), "todoPageTitle"), QStringLiteral("CPSC 035 to-dos"));
    TodoItem mine = task(1, "mine");
    mine.courseID = cpsc035().id();
    TodoItem loose = task(2, "loose");
    page->model().items.set({mine, loose});
    EXPECT_EQ(sectionTitles(page.get()), QStringList{"CPSC 035"});
    auto* title = child<SoftLineEdit>(page.get(), "todoComposerTitle");
    QTest::keyClicks(title, "Lab report");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(page->model().items.value().last().courseID, cpsc035().id());
    EXPECT_EQ(text(page.get(), "todoCountBadge"), QStringLiteral("2 left"));
}
