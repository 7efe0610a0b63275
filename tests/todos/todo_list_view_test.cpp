// The to-do page offscreen, the main road as a new user would try it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "kit/chips.h"
#include "kit/option_controls.h"
#include "kit/date_picker.h"
#include "todos/views/todo_editor_view.h"
#include "todos/views/todo_list_view.h"
#include "todos/views/todo_tag_views.h"
#include "todos/views/todo_task_list.h"
#include "setup/course_detail_view.h"
#include "shell/hosted_screens.h"
#include "shell/shell_fixtures.h"
#include "support/eventually.h"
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
    // The due day is the kit's control, with weeks from Monday like every calendar of the app.
    auto* editorDue = child<CompactDatePicker>(editor, "todoEditorDueDate");
    EXPECT_EQ(editorDue->date(), QDate(2026, 9, 11));
    editorDue->openCalendar();
    ASSERT_NE(editorDue->calendar(), nullptr);
    EXPECT_EQ(editorDue->calendar()->firstDayOfWeek(), Qt::Monday);
    editorDue->pick(QDate(2026, 9, 14));
    child<QAbstractButton>(editor, "todoEditorSave")->click();
    QApplication::processEvents();
    EXPECT_EQ(model.items.value()[0].title, QStringLiteral("Read chapter 5"));
    EXPECT_EQ(model.items.value()[0].dueDate, testsupport::nyTime(2026, 9, 14));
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

namespace {

// A page of `count` tasks inside a scrolling frame, as the planner window hosts it.
struct LongPage {
    QList<TodoItem> items;
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), QStringLiteral("Lab"), TodoTagColor::green}};
    QScrollArea area;
    TodoListView* page = nullptr;

    LongPage(int count, const platform::Clock& clock, int width = 700)
    {
        for (int i = 0; i < count; ++i) {
            TodoItem item = task(i + 1, i % 7 == 0 ? QStringLiteral("Task %1 with a title long enough to wrap onto a second and "
                                                                     "maybe a third line on a narrow window").arg(i)
                                                   : QStringLiteral("Task %1").arg(i));
            item.courseID = (i % 2 ? cpsc035() : math027()).id();
            item.dueDate = testsupport::nyTime(2026, 9, 1 + i % 28);
            if (i % 3 == 0)
                item.tags = {QStringLiteral("Lab"), QStringLiteral("gone")};
            items.append(item);
        }
        page = new TodoListView(bindingOver(items), bindingOver(tags), {cpsc035(), math027()}, std::nullopt, [] {}, clock);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(width, 800);
        area.show();
        QApplication::processEvents();
    }
    TodoTaskList* list() const { return page->findChild<TodoTaskList*>(); }
};

// Rows placed in the list: none overlaps the next, and every title has the room its text needs.
void expectRowsFit(TodoTaskList* list)
{
    QList<QWidget*> rows;
    for (QWidget* w : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(list) && w->findChild<QLabel*>(QStringLiteral("todo.title")))
            rows.append(w);
    }
    ASSERT_FALSE(rows.isEmpty());
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (int i = 0; i + 1 < rows.size(); ++i)
        EXPECT_LE(rows[i]->geometry().bottom(), rows[i + 1]->y()) << i;
    for (QWidget* row : rows) {
        auto* title = row->findChild<QLabel*>(QStringLiteral("todo.title"));
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << title->text().toStdString();
        EXPECT_LE(title->parentWidget()->geometry().bottom(), row->height()) << title->text().toStdString();
    }
}

}  // namespace

TEST_F(TodoListViewTest, LongListMakesRowsOnlyNearTheViewAndKeepsTheComposer)
{
    LongPage f(400, clock);
    TodoTaskList* list = f.list();
    ASSERT_NE(list, nullptr);
    // The whole list has its height, but only a window of it exists as widgets.
    EXPECT_GT(list->height(), 400 * 60);
    EXPECT_LT(list->realizedRowCount(), 40);
    expectRowsFit(list);

    // The last task is reachable: scrolled to, its row exists with its own names.
    const TodoItem last = f.items.last();
    QWidget* row = f.page->revealRow(last.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text(row, "todo.title"), last.title);
    EXPECT_NE(row->findChild<QAbstractButton*>("todo.extendDeadline." + last.id.toString(QUuid::WithoutBraces).toUpper()), nullptr);
    EXPECT_LT(list->realizedRowCount(), 40);
    expectRowsFit(list);

    // Typed text and focus stay in the composer while a task is completed and the filters move.
    auto* composer = child<SoftLineEdit>(f.page, "todoComposerTitle");
    composer->setFocus();
    QTest::keyClicks(composer, "half typed");
    QWidget* first = f.page->revealRow(f.items[0].id);
    ASSERT_NE(first, nullptr);
    child<QAbstractButton>(first, "todo.complete")->click();
    EXPECT_TRUE(f.items[0].isCompleted);
    f.page->setFilterTag(QStringLiteral("Lab"));
    f.page->setFilterTag(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(composer->text(), QStringLiteral("half typed"));
    EXPECT_TRUE(composer->hasFocus());
    EXPECT_EQ(f.page->row(f.items[0].id), nullptr);
    expectRowsFit(list);
}

TEST_F(TodoListViewTest, RowsFitTheirTextAtEveryWidth)
{
    for (int width : {1180, 700, 380}) {
        LongPage f(30, clock, width);
        expectRowsFit(f.list());
        // Narrowing the window re-measures the rows.
        f.area.resize(width - 150, 800);
        QApplication::processEvents();
        expectRowsFit(f.list());
    }
}

// A list made while the column tells the width it will be shown at lays out exactly as one made
// without: the expected width, right or wrong, only decides where its rows are measured first.
TEST_F(TodoListViewTest, AnExpectedWidthRightOrWrongLeavesTheLayoutAsItIs)
{
    struct Laid {
        int width = 0;
        int height = 0;
        QList<QRect> parts;
        bool operator==(const Laid&) const = default;
    };
    const auto layOut = [&](int expected) {
        expectTodoListWidth(expected);
        LongPage f(60, clock);
        expectTodoListWidth(-1);
        Laid laid{f.list()->width(), f.list()->height(), {}};
        for (QWidget* w : f.list()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(f.list()))
                laid.parts.append(w->geometry());
        std::sort(laid.parts.begin(), laid.parts.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
        return laid;
    };
    const Laid plain = layOut(-1);
    ASSERT_GT(plain.parts.size(), 5);
    for (int expected : {plain.width, plain.width - 1, 300, 1200})
        EXPECT_TRUE(layOut(expected) == plain) << "expected " << expected;
}

TEST_F(TodoListViewTest, AFewRowsComingAndGoingMoveAndSettle)
{
    LongPage f(6, clock);
    TodoTaskList* list = f.list();
    QWidget* third = f.page->row(f.items[2].id);
    ASSERT_NE(third, nullptr);
    const int settledY = third->y();
    // Deleting the second task: it fades out in place while the ones below slide up.
    child<QAbstractButton>(f.page->row(f.items[1].id), "todo.delete")->click();
    ASSERT_EQ(f.items.size(), 5);
    EXPECT_EQ(f.page->row(f.items[1].id), third);
    EXPECT_EQ(third->y(), settledY);  // still where it was: the motion has only begun
    QTest::qWait(400);
    EXPECT_LT(third->y(), settledY);
    expectRowsFit(list);
    // Nothing of the departed row is left behind.
    for (QWidget* w : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(!w->isVisible() || w->objectName().startsWith("todoSection.") || w->findChild<QLabel*>("todo.title"));
}

// A change of a dozen rows moves them into their places; a larger one takes its new places at once.
// The row watched is the first section's last (the odd tasks, due latest): removing tasks above it
// moves it up.
TEST_F(TodoListViewTest, OnlyADozenRowsComingOrGoingAreAnimated)
{
    for (const auto& [removed, moves] : {std::pair{1, true}, std::pair{12, true}, std::pair{13, false}}) {
        LongPage f(30, clock);
        f.area.resize(700, 4000);
        QApplication::processEvents();
        const QUuid watched = f.items[27].id;
        QWidget* row = f.page->row(watched);
        ASSERT_NE(row, nullptr);
        const int settledY = row->y();
        QList<QUuid> gone;
        for (int n = 1; gone.size() < removed; n += 2)
            if (f.items[n].id != watched)
                gone.append(f.items[n].id);
        f.items.removeIf([&](const TodoItem& item) { return gone.contains(item.id); });
        ASSERT_EQ(f.items.size(), 30 - removed);
        f.page->refresh();
        row = f.page->row(watched);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->y() == settledY, moves) << removed << " removed";
        QTest::qWait(400);
        EXPECT_LT(row->y(), settledY) << removed << " removed";
        expectRowsFit(f.list());
    }
}

TEST(TodoCourseDetailTab, ShowsTheCourseTasksScopedToIt)
{
    shelltest::Planner planner;
    ScheduleEvent event;
    event.course = cpsc035();
    const HostedScreen screen = makeCourseDetailScreen(*planner, event);
    std::unique_ptr<QWidget> detail(screen.widget);
    detail->resize(700, 1200);
    detail->show();
    child<QAbstractButton>(detail.get(), "tab:todos")->click();
    auto* page = detail->findChild<TodoListView*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(text(page, "todoPageTitle"), QStringLiteral("CPSC 035 to-dos"));
    EXPECT_EQ(detail->findChild<QWidget*>("todosPlaceholder"), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>("todoComposerCourse"), nullptr);
    EXPECT_NE(page->findChild<QWidget*>("todoComposerScopedCourse"), nullptr);

    // A task typed here belongs to the course and is stored with the planner's tasks.
    auto* title = child<SoftLineEdit>(page, "todoComposerTitle");
    QTest::keyClicks(title, "Lab 2 write-up");
    QTest::keyClick(title, Qt::Key_Return);
    const QList<TodoItem> stored = planner->todoItemsBinding().value();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].courseID, cpsc035().id());
    EXPECT_EQ(sectionTitles(page), QStringList{"CPSC 035"});
    for (auto* label : page->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisibleTo(page) && label->text() == QStringLiteral("General")) << "General shown";
}

// A page kept aside between visits and brought back, whatever was done on it and to the lists
// meanwhile, shows what a page made now shows: composer, filters, no sheet, the lists of now.
TEST_F(TodoListViewTest, PageBroughtBackShowsWhatANewPageShows)
{
    const auto items = platform::Binding<QList<TodoItem>>::local(goldenTasks());
    const auto tags = platform::Binding<QList<TodoTag>>::local(
        {TodoTag{QUuid::createUuid(), QStringLiteral("Reading"), TodoTagColor::blue},
         TodoTag{QUuid::createUuid(), QStringLiteral("Lab"), TodoTagColor::green}});
    const QList<Course> courses = {cpsc035(), math027()};
    // Hosted as the planner hosts it, each page in a window of its own at the same size.
    const auto host = [&](QWidget& window) {
        auto* page = new TodoListView(items, tags, courses, std::nullopt, [] {}, clock);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.resize(700, 1600);
        window.show();
        return page;
    };
    QWidget kept;
    TodoListView* page = host(kept);

    // Half-way through things: a title typed, a course and a time block chosen, the calendar
    // open, a tag filter, the completed list, the editor sheet.
    auto* title = child<SoftLineEdit>(page, "todoComposerTitle");
    title->setFocus();
    QTest::keyClicks(title, "Half typed");
    child<MenuPicker>(page, "todoComposerCourse")->pick(1);
    child<QAbstractButton>(page, "todoComposerSchedule")->click();
    child<CompactDatePicker>(page, "todoComposerDue")->openCalendar();
    child<QAbstractButton>(page, "todoTagFilter.Reading")->click();
    page->setFilter(TodoListFilter::completed);
    page->editItem(items.value()[0]);
    ASSERT_NE(page->findChild<TodoEditorView*>(), nullptr);

    page->keepAside();
    page->hide();
    QList<TodoItem> changed = items.value();
    changed.removeFirst();
    changed.append(task(9, QStringLiteral("Added meanwhile")));
    items.set(changed);
    tags.set({tags.value()[1]});
    QApplication::processEvents();
    page->reset();
    page->show();

    QWidget made;
    TodoListView* fresh = host(made);
    QApplication::processEvents();

    const TodoListModel& a = page->model();
    const TodoListModel& b = fresh->model();
    EXPECT_EQ(a.newItemTitle, b.newItemTitle);
    EXPECT_EQ(a.selectedCourseID, b.selectedCourseID);
    EXPECT_EQ(a.selectedDueDate, b.selectedDueDate);
    EXPECT_EQ(a.hasScheduledTime, b.hasScheduledTime);
    EXPECT_EQ(a.selectedStartMinutes, b.selectedStartMinutes);
    EXPECT_EQ(a.selectedEndMinutes, b.selectedEndMinutes);
    EXPECT_EQ(a.selectedTags, b.selectedTags);
    EXPECT_EQ(a.selectedFilterTag, b.selectedFilterTag);
    EXPECT_EQ(a.filter, b.filter);
    EXPECT_EQ(a.editingItem, b.editingItem);
    EXPECT_EQ(page->findChild<TodoEditorView*>(), nullptr);
    EXPECT_EQ(child<CompactDatePicker>(page, "todoComposerDue")->calendar(), nullptr);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_FALSE(title->isUndoAvailable());
    EXPECT_EQ(sectionTitles(page), sectionTitles(fresh));
    EXPECT_EQ(text(page, "todoCountBadge"), text(fresh, "todoCountBadge"));
    // What the two pages show, pixel for pixel (without the focus frame of whichever window is
    // active).
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_EQ(kept.grab().toImage(), made.grab().toImage());
}

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

QString announced(QWidget* window)
{
    auto* status = window->findChild<QLabel*>(QStringLiteral("kitAnnouncement"));
    return status ? status->text() : QString();
}

// The row (a direct child of the list) holding `part`, or null.
QWidget* rowOf(TodoTaskList* list, QWidget* part)
{
    for (QWidget* w = part; w; w = w->parentWidget())
        if (w->parentWidget() == list)
            return w;
    return nullptr;
}

void activate(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_EVENTUALLY(window->isActiveWindow());
}

}  // namespace

// Delete and Mark complete from the keyboard say what they did and leave the focus on the text of
// the task that took the row's place (Return there opens the editor): never on another Delete.
TEST_F(TodoListViewTest, RowActionsSayWhatTheyDidAndLeaveTheFocusWhereReturnHarmsNothing)
{
    LongPage f(6, clock);
    activate(&f.area);
    TodoTaskList* list = f.list();
    const TodoItem first = f.items[1];
    auto* remove = child<QAbstractButton>(f.page->row(first.id), "todo.delete");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Return);
    ASSERT_EQ(f.items.size(), 5);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("todo.edit"));
    EXPECT_NE(rowOf(list, focused()), nullptr);
    // Read with the place the focus went to, and only there.
    EXPECT_EQ(focused()->accessibleDescription(), QStringLiteral("Deleted %1").arg(first.title));

    // Left to the row's Mark complete, Return: the next task's text again.
    QWidget* row = rowOf(list, focused());
    QWidget* said = focused();
    QTest::keyClick(focused(), Qt::Key_Left);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("todo.complete"));
    EXPECT_EQ(said->accessibleDescription(), QString());
    const QString title = child<QLabel>(row, "todo.title")->text();
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(focused()->accessibleDescription(), QStringLiteral("Completed %1").arg(title));
    EXPECT_EQ(focused()->objectName(), QStringLiteral("todo.edit"));
    EXPECT_NE(rowOf(list, focused()), row);

    // The last task gone, the focus goes to the composer's title.
    f.items.erase(f.items.begin() + 1, f.items.end());
    f.page->refresh();
    const QString last = f.items[0].title;
    remove = child<QAbstractButton>(f.page->row(f.items[0].id), "todo.delete");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Return);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("todoComposerTitle"));
    EXPECT_EQ(focused()->accessibleDescription(), QStringLiteral("Deleted %1").arg(last));
}

// A screen reader names the list with the number of its tasks (not of the rows that exist), and
// each row's Mark complete with its task, which the arrows reach from row to row.
TEST_F(TodoListViewTest, TheLongListSaysWhatItIsAndEachRowItsTask)
{
    LongPage f(2000, clock);
    activate(&f.area);
    TodoTaskList* list = f.list();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Tasks, 2,000"));
    QWidget* top = nullptr;
    for (QWidget* w : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(list) && w->findChild<QLabel*>(QStringLiteral("todo.title")) && (!top || w->y() < top->y()))
            top = w;
    ASSERT_NE(top, nullptr);
    child<QAbstractButton>(top, "todo.complete")->setFocus();
    const auto saysItsTask = [&](const char* step) {
        QWidget* row = rowOf(list, focused());
        ASSERT_NE(row, nullptr) << step;
        EXPECT_EQ(focused()->objectName(), QStringLiteral("todo.complete")) << step;
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(focused());
        EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Mark complete")) << step;
        EXPECT_EQ(button->text(QAccessible::Description), text(row, "todo.title")) << step;
    };
    saysItsTask("the first row");
    QTest::keyClick(focused(), Qt::Key_Down);
    saysItsTask("Down");
    QTest::keyClick(focused(), Qt::Key_PageDown);
    saysItsTask("Page Down");
    // Completed from the keyboard: one task fewer.
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Tasks, 1,999"));
}

// The list is one stop of Tab (the buttons of one row); arrows, Page Up/Down and Home/End move the
// focus from row to row, scrolling the rows into view.
TEST_F(TodoListViewTest, LongListIsOneTabStopWalkedWithArrowsAndPageKeys)
{
    LongPage f(120, clock);
    activate(&f.area);
    TodoTaskList* list = f.list();
    const auto tabStops = [&] {
        QSet<QWidget*> rows;
        for (QWidget* w : list->findChildren<QWidget*>())
            if (w->isVisibleTo(list) && (w->focusPolicy() & Qt::TabFocus) && rowOf(list, w) != w)
                rows.insert(rowOf(list, w));
        return rows.size();
    };
    EXPECT_EQ(tabStops(), 1);
    // Section headers and rows are read in the order they stand.
    const auto readingOrderFollowsTheScreen = [&] {
        int lastY = -1;
        for (QObject* object : list->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (!w || !w->isVisibleTo(list)
                || !(w->objectName().startsWith("todoSection.") || w->findChild<QLabel*>(QStringLiteral("todo.title"))))
                continue;
            if (w->y() < lastY)
                return false;
            lastY = w->y();
        }
        return lastY >= 0;
    };
    EXPECT_TRUE(readingOrderFollowsTheScreen());
    QWidget* top = nullptr;
    for (QWidget* w : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(list) && w->findChild<QLabel*>(QStringLiteral("todo.title")) && (!top || w->y() < top->y()))
            top = w;
    ASSERT_NE(top, nullptr);
    QWidget* start = child<QAbstractButton>(top, "todo.edit");
    const QString firstTitle = child<QLabel>(top, "todo.title")->text();
    start->setFocus();
    const auto rowY = [&] { return rowOf(list, focused())->y(); };
    int y = rowY();
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_GT(rowY(), y);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("todo.edit"));
    y = rowY();
    const int scrolled = f.area.verticalScrollBar()->value();
    QTest::keyClick(focused(), Qt::Key_PageDown);
    EXPECT_GT(rowY(), y + 400);
    EXPECT_GT(f.area.verticalScrollBar()->value(), scrolled);
    EXPECT_FALSE(focused()->visibleRegion().isEmpty());
    EXPECT_EQ(tabStops(), 1);
    EXPECT_TRUE(readingOrderFollowsTheScreen());
    QTest::keyClick(focused(), Qt::Key_End);
    const int end = rowY();
    EXPECT_GT(end, list->height() - 400);
    QTest::keyClick(focused(), Qt::Key_PageUp);
    EXPECT_LT(rowY(), end);
    QTest::keyClick(focused(), Qt::Key_Home);
    EXPECT_EQ(child<QLabel>(rowOf(list, focused()), "todo.title")->text(), firstTitle);
    EXPECT_FALSE(focused()->visibleRegion().isEmpty());
    // Right and Left walk the row's shown buttons.
    QWidget* home = focused();
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_NE(focused(), home);
    EXPECT_EQ(rowOf(list, focused()), rowOf(list, home));
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), home);
}

// What a screen reader reads of the page's controls: segment counts, the tag menu's and the
// editor's Course names; "+" keeps the focus in the title; the tag chips come before the composer.
TEST_F(TodoListViewTest, ControlsSayTheirValueAndAddKeepsTheFocusInTheTitle)
{
    LongPage f(3, clock);
    activate(&f.area);
    EXPECT_EQ(child<QAbstractButton>(f.page, "todoFilter.Active")->accessibleName(), QStringLiteral("Active 3"));
    EXPECT_EQ(child<QAbstractButton>(f.page, "todoFilter.Completed")->accessibleName(), QStringLiteral("Completed 0"));
    auto* tagMenu = child<MenuPicker>(f.page, "todoComposerTags");
    EXPECT_EQ(tagMenu->accessibleName(), QStringLiteral("Add tags"));

    auto* title = child<SoftLineEdit>(f.page, "todoComposerTitle");
    auto* manage = child<QAbstractButton>(f.page, "todoManageTags");
    QStringList tabOrder;
    for (QWidget* w = manage->nextInFocusChain(); w != title && tabOrder.size() < 50; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(f.page))
            tabOrder.append(w->objectName());
    EXPECT_EQ(tabOrder, (QStringList{"todoTagFilter.All", "todoTagFilter.Lab"}));

    title->setFocus();
    QTest::keyClicks(title, "Quiz");
    auto* add = child<QAbstractButton>(f.page, "todoComposerAdd");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    ASSERT_EQ(f.items.size(), 4);
    EXPECT_EQ(focused(), title);
    // Read with the title the focus lands on; gone once the focus leaves it.
    EXPECT_EQ(title->accessibleDescription(), QStringLiteral("Added Quiz"));
    EXPECT_EQ(child<QAbstractButton>(f.page, "todoFilter.Active")->accessibleName(), QStringLiteral("Active 4"));
    // Return in the title, where the focus stays, reads it with the title too.
    QTest::keyClicks(title, "Essay");
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_EQ(f.items.size(), 5);
    EXPECT_EQ(focused(), title);
    EXPECT_EQ(title->accessibleDescription(), QStringLiteral("Added Essay"));
    EXPECT_EQ(announced(&f.area), QString());
    manage->setFocus();
    EXPECT_EQ(title->accessibleDescription(), QString());

    f.page->editItem(f.items[0]);
    auto* editor = f.page->findChild<TodoEditorView*>();
    ASSERT_NE(editor, nullptr);
    auto* course = child<MenuPicker>(editor, "todoEditorCourse");
    EXPECT_EQ(course->accessibleName(), QStringLiteral("Course, %1").arg(course->currentLabel()));
    course->pick(0);
    EXPECT_EQ(course->accessibleName(), QStringLiteral("Course, General"));
    course->pick(1);
    EXPECT_EQ(course->accessibleName(), QStringLiteral("Course, CPSC 035"));
    editor->reject();

    // "Create tag" says what it made and leaves the focus in the emptied name.
    f.page->manageTags();
    auto* manager = f.page->findChild<TodoTagManagerView*>();
    ASSERT_NE(manager, nullptr);
    activate(manager);
    manager->setName(QStringLiteral("Exam"));
    auto* create = child<QAbstractButton>(manager, "todoTagCreate");
    create->setFocus();
    QTest::keyClick(create, Qt::Key_Return);
    EXPECT_EQ(focused(), child<SoftLineEdit>(manager, "todoTagName"));
    // Read with the name field the focus lands in.
    EXPECT_EQ(focused()->accessibleDescription(), QStringLiteral("Created tag Exam"));
    manager->accept();
}
