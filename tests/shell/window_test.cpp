// The planner window offscreen: arrangement by width, menu commands and shortcuts, the overlay
// stack, and the build road from an empty store to a timetable on the agenda and week pages.
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "calendar/views/event_row.h"
#include "calendar/views/todo_calendar_event_row.h"
#include "calendar/views/week_grid.h"
#include "platform/defaults/user_defaults.h"
#include "kit/settings_kit.h"
#include "settings/views/settings_view.h"
#include "shell/planner_settings.h"
#include "shell/agenda_page.h"
#include "shell/app_style.h"
#include "shell/confetti.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/nav_controls.h"
#include "shell/planner_commands.h"
#include "shell/planner_home.h"
#include "shell/planner_sync_coordinator.h"
#include "shell/slide_stack.h"
#include "shell/tamber_course_optimizer_app.h"
#include "shell/week_controls.h"
#include "shell/week_overview_page.h"
#include "shell_fixtures.h"
#include "support/eventually.h"
#include "todos/views/todo_list_view.h"
#include "window_fixture.h"

using shelltest::Window;

TEST(PlannerWindow, OpensAtItsDesktopSizeWithAMinimum)
{
    Window w(shelltest::weekdayChoices(2));
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("TamberPlan"));
    EXPECT_EQ(w.window->root()->size(), QSize(1180, 820));
    EXPECT_EQ(w.window->root()->layout().width, 1180);
    EXPECT_EQ(w.window->minimumSize(), QSize(640, 520));
    EXPECT_FALSE(configureWindow(w.window.get()));  // already set: nothing written
}

TEST(PlannerWindow, SidebarFromEightHundredPointsBottomBarBelow)
{
    Window w(shelltest::weekdayChoices(3), 800);
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::home);
    EXPECT_TRUE(w.content().sidebar()->isVisible());
    EXPECT_FALSE(w.content().home()->navigationBar()->isVisible());
    EXPECT_EQ(w.content().sidebar()->courseCountText(), QStringLiteral("3 courses in your timetable"));
    EXPECT_EQ(w.content().sidebar()->width(), 224);

    w.window->resize(799, 820);
    w.settle();
    EXPECT_FALSE(w.content().sidebar()->isVisible());
    EXPECT_TRUE(w.content().home()->navigationBar()->isVisible());

    // The bar's tabs reopen the last page of their group.
    w.content().home()->schedulePicker()->segment(SchedulePage::month)->click();
    w.content().home()->navigationBar()->tabButton(PrimaryNavigationTab::tasks)->click();
    EXPECT_EQ(w.planner().state().page, SchedulePage::todos);
    w.content().home()->navigationBar()->tabButton(PrimaryNavigationTab::schedule)->click();
    EXPECT_EQ(w.planner().state().page, SchedulePage::month);
    EXPECT_TRUE(w.content().home()->navigationBar()->tabButton(PrimaryNavigationTab::schedule)->isSelected());
}

TEST(PlannerWindow, MenuShortcutsReachThePlanner)
{
    Window w(shelltest::weekdayChoices(2));
    PlannerCommands& commands = *w.window->commands();
    w.key(Qt::Key_6);
    EXPECT_EQ(w.planner().state().page, SchedulePage::month);
    EXPECT_EQ(commands.previousAction()->text(), QStringLiteral("Previous Month"));
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.planner().state().displayedMonth.date(), QDate(2026, 10, 1));
    w.key(Qt::Key_5);
    EXPECT_EQ(w.planner().state().page, SchedulePage::map);
    EXPECT_FALSE(commands.nextAction()->isEnabled());
    w.key(Qt::Key_2);
    EXPECT_EQ(commands.nextAction()->text(), QStringLiteral("Next Week"));
    EXPECT_EQ(commands.previousAction()->text(), QStringLiteral("This Week"));
    w.key(Qt::Key_Right);
    EXPECT_FALSE(PlannerNavigation::isViewingCurrentWeek(w.planner()));
    w.key(Qt::Key_Left);
    EXPECT_TRUE(PlannerNavigation::isViewingCurrentWeek(w.planner()));

    // A focused text field keeps Ctrl+arrows for moving by words.
    auto* field = new QLineEdit(QStringLiteral("two words"), w.content().home());
    field->show();
    field->setFocus();
    field->setCursorPosition(9);
    w.key(Qt::Key_Left);
    EXPECT_LT(field->cursorPosition(), 9);
    EXPECT_TRUE(PlannerNavigation::isViewingCurrentWeek(w.planner()));
    delete field;

    w.key(Qt::Key_Comma);
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    EXPECT_TRUE(w.content().sidebar()->settingsButton()->isSelected());
    EXPECT_FALSE(w.content().sidebar()->pageButton(SchedulePage::week)->isSelected());
    EXPECT_FALSE(commands.nextAction()->isEnabled());  // no week steps under the settings
    EXPECT_TRUE(commands.pageAction(SchedulePage::agenda)->isEnabled());
    w.key(Qt::Key_1);
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::home);
    EXPECT_EQ(w.planner().state().page, SchedulePage::agenda);
}

TEST(PlannerWindow, CommandsDisabledDuringAFlowAndWithoutAFocusedPlanner)
{
    Window w;  // nothing stored: the set-up choice covers the planner
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::setupChoice);
    PlannerCommands& commands = *w.window->commands();
    EXPECT_FALSE(w.content().sidebar()->isVisible());
    for (SchedulePage page : kAllSchedulePages)
        EXPECT_FALSE(commands.pageAction(page)->isEnabled());
    EXPECT_FALSE(commands.previousAction()->isEnabled());
    EXPECT_TRUE(commands.settingsAction()->isEnabled());
    w.key(Qt::Key_2);
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::setupChoice);

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    commands.refresh();
    EXPECT_FALSE(commands.settingsAction()->isEnabled());
    EXPECT_EQ(commands.previousAction()->text(), QStringLiteral("This Week"));
    EXPECT_EQ(commands.nextAction()->text(), QStringLiteral("Next Week"));
}

TEST(PlannerWindow, OverlaysShowByPriorityAndReturn)
{
    Window w(shelltest::weekdayChoices(2));
    PlannerController& p = w.planner();
    p.openSettings();
    w.settle();
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    EXPECT_NE(w.content().findChild<QWidget*>(QStringLiteral("settingsUnderlay")), nullptr);
    p.showAlgorithmExplanation();
    w.settle();
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::algorithmExplanation);
    p.showCourseDetails(p.state().events.first());
    w.settle();
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::courseDetail);
    p.closeCourseDetails();
    w.settle();
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::algorithmExplanation);
    p.closeAlgorithmExplanation();
    w.settle();
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    // The settings close through their own exit, then disappear at once.
    w.click(QStringLiteral("backButton"));
    ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);

    // Celebrations raise the confetti only while they are switched on; clicks pass through it.
    p.celebrateTodoCompletion();
    w.settle();
    EXPECT_EQ(w.content().confetti()->trigger(), 0);
    w.defaults.store().set(QStringLiteral("celebrateCompletedTodos"), true);
    p.celebrateTodoCompletion();
    w.settle();
    EXPECT_EQ(w.content().confetti()->trigger(), 1);
    EXPECT_TRUE(w.content().confetti()->isPlaying());
    EXPECT_EQ(w.content().confetti()->geometry(), w.content().stack()->geometry());
}

TEST(PlannerWindow, BuildRoadFromEmptyStoreToAgendaAndWeek)
{
    Window w;
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::setupChoice);
    w.click(QStringLiteral("buildTimetable"));
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::coursePicker);
    QSet<QString> ids;
    for (const ScheduledCourseChoice& c : shelltest::weekdayChoices(3))
        ids.insert(c.course.id());
    w.planner().selectedCourseIDsBinding().set(ids);
    w.click(QStringLiteral("continueButton"));
    ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(w.content().shownScreen(), PlannerScreen::options, 20000);
    ASSERT_FALSE(w.planner().state().scheduleOptions.isEmpty());
    w.settle();
    // Return on the first option card chooses it.
    auto* card = w.content().findChild<QAbstractButton*>(QStringLiteral("scheduleOptionCard1"));
    ASSERT_NE(card, nullptr);
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);
    w.settle();
    EXPECT_FALSE(w.planner().state().events.isEmpty());
    EXPECT_FALSE(w.defaults.store().string(QStringLiteral("savedSchedule")).isEmpty());

    auto* agenda = w.content().findChild<AgendaPage*>();
    ASSERT_NE(agenda, nullptr);
    EXPECT_FALSE(agenda->rows().isEmpty());  // the agenda opens on the first class day
    EXPECT_EQ(w.content().sidebar()->courseCountText(), QStringLiteral("3 courses in your timetable"));

    w.content().sidebar()->pageButton(SchedulePage::week)->click();
    w.settle();
    auto* week = w.content().findChild<WeekOverviewPage*>();
    ASSERT_NE(week, nullptr);
    ASSERT_NE(week->grid(), nullptr);
    EXPECT_EQ(week->grid()->inputs().events.size(), w.planner().state().events.size());
    EXPECT_EQ(week->legendCodes().size(), 3);
    EXPECT_EQ(w.content().column()->width(), 1180 - 224);  // the week page may use up to 1440

    w.content().sidebar()->settingsButton()->click();
    w.settle();
    w.click(QStringLiteral("settingsRow.Timetable"));
    w.settle();
    auto* exportCard = w.content().findChild<QWidget*>(QStringLiteral("scheduleExportCard"));
    ASSERT_NE(exportCard, nullptr);
    EXPECT_FALSE(exportCard->isHidden());
}

// An edit from the agenda (or a sync write-back) keeps the task's id, so the row must follow
// the task's content, not only its identity: title, times and course all show the edit at once.
TEST(PlannerWindow, AgendaRowFollowsAnEditedTask)
{
    const QList<ScheduledCourseChoice> choices = shelltest::weekdayChoices(2);
    Window w(choices);
    TodoItem task;
    task.title = QStringLiteral("Read chapter 3");
    task.dueDate = testsupport::nyTime(2026, 9, 9, 12, 0);  // today on the fixed clock
    task.startMinutes = 540;
    task.endMinutes = 600;
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode({task}));
    w.settle();

    auto taskRow = [&w]() -> TodoCalendarEventRow* {
        auto* agenda = w.content().findChild<AgendaPage*>();
        for (QWidget* row : agenda ? agenda->rows() : QList<QWidget*>())
            if (auto* r = qobject_cast<TodoCalendarEventRow*>(row))
                return r;
        return nullptr;
    };
    TodoCalendarEventRow* before = taskRow();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->content().startTime, QStringLiteral("9 AM"));
    EXPECT_EQ(before->content().lines.first().text, QStringLiteral("Read chapter 3"));

    TodoItem edited = task;
    edited.title = QStringLiteral("Read chapter 4");
    edited.startMinutes = 780;
    edited.endMinutes = 840;
    edited.courseID = choices.first().course.id();
    w.planner().updateCalendarTodo(edited);
    w.settle();
    TodoCalendarEventRow* after = taskRow();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->item(), edited);
    const AgendaRowContent content = after->content();
    EXPECT_EQ(content.startTime, QStringLiteral("1 PM"));
    EXPECT_EQ(content.endTime, QStringLiteral("2 PM"));
    EXPECT_EQ(content.lines.first().text, QStringLiteral("Read chapter 4"));
    EXPECT_TRUE(content.lines.last().text.startsWith(choices.first().course.code));

    // The timetable losing the task's course (a write-back of another device) takes the course
    // off the row although the task itself did not change.
    w.defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode({choices.last()}));
    w.planner().restoreSyncedSchedule();
    w.settle();
    ASSERT_NE(taskRow(), nullptr);
    EXPECT_TRUE(taskRow()->content().lines.last().text.startsWith(QStringLiteral("General")));
}

// The agenda's rows take the height their texts need at the width they are shown at, and the
// scrolling column ends at the last of them: a long day of titles that would wrap very tall at
// the rows' narrowest width leaves no blank page to scroll into, wide or narrow.
TEST(PlannerWindow, AgendaScrollsToItsLastRowAndNoFurther)
{
    const QStringList titles{
        QStringLiteral("Προετοιμασία για την εξέταση της θερμοδυναμικής και των διαφορικών εξισώσεων"),
        QStringLiteral("期末レポートの下書きを完成させて、参考文献の一覧を指導教員に送る"),
        QStringLiteral("Révision détaillée des systèmes à événements discrets, chapitres dix à douze"),
        QStringLiteral("Gym"),
        QStringLiteral("复习线性代数第四章"),
        QStringLiteral("Lab"),
    };
    QList<TodoItem> tasks;
    for (int i = 0; i < 36; ++i) {
        TodoItem task;
        task.title = titles[i % titles.size()];
        task.dueDate = testsupport::nyTime(2026, 9, 9, 12, 0);  // today on the fixed clock
        task.startMinutes = 420 + i * 20;
        task.endMinutes = 440 + i * 20;
        tasks.append(task);
    }
    Window w(shelltest::weekdayChoices(2));
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode(tasks));
    w.settle();
    w.settle();  // the new rows' layout request

    for (const int width : {1180, 640, 420}) {
        SCOPED_TRACE(width);
        w.window->setMinimumSize(0, 0);  // the narrow phone-like width lies below the desktop minimum
        w.window->resize(width, w.window->height());
        w.settle();
        w.settle();
        auto* agenda = w.content().findChild<AgendaPage*>();
        ASSERT_NE(agenda, nullptr);
        const QList<QWidget*> rows = agenda->rows();
        ASSERT_GE(rows.size(), tasks.size());
        for (QWidget* row : rows)
            EXPECT_EQ(row->height(), row->heightForWidth(row->width())) << row->objectName().toStdString();
        QScrollArea* scroll = w.content().home()->scrollArea();
        QWidget* content = scroll->widget();
        ASSERT_GT(content->height(), scroll->viewport()->height());
        const int lastBottom = rows.last()->mapTo(content, QPoint(0, rows.last()->height())).y();
        EXPECT_EQ(content->height(), lastBottom + content->layout()->contentsMargins().bottom());
        EXPECT_EQ(content->width(), scroll->viewport()->width());
    }
}

TEST(AppEntry, CoordinatorMadeWithTheWindowAndToldThePhase)
{
    testsupport::TempDefaults defaults;
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 9, 10, 0));
    TamberCourseOptimizerApp app(*qApp, PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
    EXPECT_EQ(app.syncIfMade(), nullptr);  // not when the application is made
    MainWindow* window = app.openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.openWindow(), window);  // one window
    ASSERT_NE(app.syncIfMade(), nullptr);
    EXPECT_EQ(app.sync().isActive(), qApp->applicationState() == Qt::ApplicationActive);
    EXPECT_EQ(window->root()->size(), QSize(1180, 820));
}

TEST(PlannerWindow, SettingsResetAsksFirstThenRestoresDefaultsAndKeepsTasksAndTags)
{
    Window w(shelltest::weekdayChoices(2));
    platform::UserDefaults& store = w.defaults.store();
    store.set(QStringLiteral("includeWeekendsInFullWeek"), false);
    const QString tags = store.string(QStringLiteral("todoTags"));
    const QString items = store.string(QStringLiteral("todoItems"));
    w.planner().openSettings();
    w.settle();
    w.click(QStringLiteral("settingsRow.Timetable"));
    auto* settings = w.content().findChild<SettingsView*>();
    ASSERT_NE(settings, nullptr);
    bool confirm = false;
    settings->setResetConfirmer([&](QWidget*) { return confirm; });
    w.click(QStringLiteral("resetTimetableButton"));
    EXPECT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    EXPECT_FALSE(PlannerSettings::read(store, PlannerSettings::includeWeekendsInFullWeek));
    EXPECT_FALSE(store.string(QStringLiteral("savedSchedule")).isEmpty());

    confirm = true;
    w.click(QStringLiteral("resetTimetableButton"));
    ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::setupChoice);
    EXPECT_TRUE(PlannerSettings::read(store, PlannerSettings::includeWeekendsInFullWeek));
    EXPECT_TRUE(store.string(QStringLiteral("savedSchedule")).isEmpty());
    EXPECT_EQ(store.string(QStringLiteral("todoTags")), tags);
    EXPECT_EQ(store.string(QStringLiteral("todoItems")), items);
}

TEST(PlannerWindow, SidebarFollowsTheContentInTheFocusChainScrollAreaFirst)
{
    // Tab order: the sidebar right after the content view and before the column, its scroll
    // area before its rows, the rows top to bottom (hidden on the set-up screens, but in place).
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        Window w(stored ? shelltest::weekdayChoices(3) : QList<ScheduledCourseChoice>{}, 1180);
        ContentView& content = w.content();
        PlannerSidebar* sidebar = content.sidebar();
        ASSERT_NE(sidebar, nullptr);
        EXPECT_EQ(sidebar->isVisible(), stored);
        EXPECT_EQ(content.nextInFocusChain(), sidebar);
        QStringList named;
        int inChain = 0;
        QWidget* last = sidebar;
        for (QWidget* x = sidebar; x == sidebar || sidebar->isAncestorOf(x); x = x->nextInFocusChain()) {
            ++inChain;
            last = x;
            if (x->objectName().startsWith(u"sidebar"))
                named.append(x->objectName());
        }
        EXPECT_EQ(inChain, sidebar->findChildren<QWidget*>().size() + 1);
        EXPECT_EQ(last->nextInFocusChain(), content.findChild<QWidget*>(QStringLiteral("columnHost")));
        EXPECT_EQ(named, QStringList({"sidebarTitle", "sidebarScroll", "sidebarRowAgenda", "sidebarRowWeek",
                                      "sidebarRowMonth", "sidebarRowTo-do", "sidebarRowGrades", "sidebarRowMap",
                                      "sidebarCourseCount", "sidebarSettings"}));
    }
}

// The to-do page is kept between visits, and every visit starts it as a new page: after another
// page, and after the settings (whose copy of the home may hold the kept page, which must come
// back able to take the keyboard).
TEST(PlannerWindow, ToDoPageStartsAfreshAtEveryVisit)
{
    Window w(shelltest::weekdayChoices(2));
    TodoItem task;
    task.title = QStringLiteral("Read chapter 4");
    task.dueDate = testsupport::nyTime(2026, 9, 10);
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode({task}));
    const auto visit = [&]() -> TodoListView* {
        w.key(Qt::Key_3);
        EXPECT_EQ(w.content().shownScreen(), PlannerScreen::home);
        return w.content().home() ? qobject_cast<TodoListView*>(w.content().home()->pageContent()) : nullptr;
    };
    const auto title = [](TodoListView* page) { return page->findChild<QLineEdit*>(QStringLiteral("todoComposerTitle")); };

    TodoListView* page = visit();
    ASSERT_NE(page, nullptr);
    const Qt::FocusPolicy policy = title(page)->focusPolicy();
    title(page)->setFocus();
    QTest::keyClicks(title(page), "Half typed");
    page->setFilter(TodoListFilter::completed);
    w.key(Qt::Key_2);
    page = visit();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(title(page)->text().isEmpty());
    EXPECT_EQ(page->model().filter, TodoListFilter::active);

    QTest::keyClicks(title(page), "Again");
    w.key(Qt::Key_Comma);
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    page = visit();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(title(page)->text().isEmpty());
    EXPECT_EQ(title(page)->focusPolicy(), policy);
    title(page)->setFocus();
    QTest::keyClicks(title(page), "Typed");
    EXPECT_EQ(title(page)->text(), QStringLiteral("Typed"));
    EXPECT_EQ(page->model().items.value().size(), 1);
}

namespace {

// The copy of the home that lies under the settings while they show.
PlannerHome* settingsUnderlay(Window& w)
{
    return qobject_cast<PlannerHome*>(w.content().findChild<QWidget*>(QStringLiteral("settingsUnderlay")));
}

// Opens the settings with their key; the copy of the home under them shows the home's own `page`.
void openSettingsOverPage(Window& w, QWidget* page, PlannerHome** copy)
{
    w.key(Qt::Key_Comma);
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    *copy = settingsUnderlay(w);
    ASSERT_NE(*copy, nullptr);
    EXPECT_EQ((*copy)->pageContent(), page);
    // Once the settings have slid over it, the copy is hidden: neither Tab nor a screen reader
    // reaches it.
    ASSERT_EVENTUALLY(!(*copy)->isVisible());
}

// Leaves the settings with Escape; the home after them shows `page` again.
void escapeToHomeWithPage(Window& w, QWidget* page)
{
    w.key(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_EVENTUALLY_EQ(w.content().shownScreen(), PlannerScreen::home);
    ASSERT_NE(w.content().home(), nullptr);
    EXPECT_EQ(w.content().home()->pageContent(), page);
    EXPECT_TRUE(page->isVisible());
}

}  // namespace

// The copy of the home under the settings borrows the kept to-do page instead of making one, and
// must show it as a new page would (what the home showed before is dropped: typed text, filter);
// the home that replaces the settings after their own exit takes it back, able to take the keyboard.
TEST(PlannerWindow, SettingsOverTheToDoPageBorrowItAndGiveItBack)
{
    Window w(shelltest::weekdayChoices(2));
    // Longer than the window, so that the page only has rows in and near view, in more than one script.
    QList<TodoItem> tasks;
    const QStringList titles = {QStringLiteral("Read chapter %1"), QStringLiteral("Εργασία %1 για την Πέμπτη"),
                                QStringLiteral("第%1章の練習問題"), QStringLiteral("Révision du thème %1")};
    for (int i = 0; i < 80; ++i) {
        TodoItem task;
        task.title = titles[i % titles.size()].arg(i);
        task.dueDate = testsupport::nyTime(2026, 9, 10 + i % 20);
        task.isCompleted = i % 2 == 1;
        if (task.isCompleted)
            task.completedAt = testsupport::nyTime(2026, 9, 8);
        tasks.append(task);
    }
    w.defaults.store().set(QStringLiteral("todoItems"), TodoItem::encode(tasks));
    const auto title = [](TodoListView* page) { return page->findChild<QLineEdit*>(QStringLiteral("todoComposerTitle")); };

    w.key(Qt::Key_3);
    ASSERT_NE(w.content().home(), nullptr);
    auto* page = qobject_cast<TodoListView*>(w.content().home()->pageContent());
    ASSERT_NE(page, nullptr);
    const Qt::FocusPolicy policy = title(page)->focusPolicy();
    const QImage fresh = w.content().home()->grab().toImage();

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        title(page)->setFocus();
        QTest::keyClicks(title(page), "Half typed");
        page->setFilter(TodoListFilter::completed);
        QScrollBar* scroll = w.content().home()->scrollArea()->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        QApplication::processEvents();
        ASSERT_GT(scroll->value(), 0);
        PlannerHome* copy = nullptr;
        ASSERT_NO_FATAL_FAILURE(openSettingsOverPage(w, page, &copy));
        EXPECT_TRUE(title(page)->text().isEmpty());
        EXPECT_EQ(page->model().filter, TodoListFilter::active);
        EXPECT_EQ(copy->grab().toImage(), fresh);

        ASSERT_NO_FATAL_FAILURE(escapeToHomeWithPage(w, page));
        EXPECT_EQ(title(page)->focusPolicy(), policy);
    }
    title(page)->setFocus();
    QTest::keyClicks(title(page), "Typed");
    EXPECT_EQ(title(page)->text(), QStringLiteral("Typed"));
}

// The settings screen is made ahead while the home rests; a setting stored after that (by a sync,
// a menu) is what it shows when it opens, and it still opens over a copy of the home.
TEST(PlannerWindow, SettingsMadeAheadShowWhatIsStoredWhenTheyOpen)
{
    Window w(shelltest::weekdayChoices(2));
    w.key(Qt::Key_1);
    const auto shownToggle = [&] {
        for (auto* row : w.content().findChildren<ToggleRow*>(QStringLiteral("weekSummaryRow")))
            if (row->isVisible())
                return row->toggle();
        return static_cast<ToggleSwitch*>(nullptr);
    };
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        QTest::qWait(700);
        w.planner().setting(PlannerSettings::showWeekSummary).set(stored);
        QTest::qWait(700);
        w.planner().setting(PlannerSettings::showWeekSummary).set(!stored);
        QApplication::processEvents();
        w.planner().openSettings();
        w.settle();
        ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
        EXPECT_NE(settingsUnderlay(w), nullptr);
        w.click(QStringLiteral("settingsRow.Calendar"));
        ToggleSwitch* toggle = shownToggle();
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isChecked(), !stored);
        w.planner().finishClosingSettings();
        w.settle();
        ASSERT_EQ(w.content().shownScreen(), PlannerScreen::home);
    }
}

// The settings slide in over a picture of the screen they cover: the pixels the window showed
// there, taken as they are, not the copy beneath them painted once more.
TEST(PlannerWindow, SettingsSlideInOverWhatTheWindowShowedWithoutPaintingTheCopy)
{
    Window w(shelltest::weekdayChoices(3));
    w.key(Qt::Key_1);
    // The screen as the window shows it, on the canvas behind it.
    QWidget* home = w.content().screenWidget();
    const QImage shown = w.window->grab(QRect(home->mapTo(w.window.get(), QPoint(0, 0)), home->size())).toImage();

    struct CopyPaints : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                for (QObject* o = watched; o; o = o->parent())
                    if (o->objectName() == QLatin1StringView("settingsUnderlay"))
                        ++count;
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    QTest::keyClick(w.window.get(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(w.content().shownScreen(), PlannerScreen::settings);
    QWidget* layer = w.content().screenWidget();
    ASSERT_EQ(layer->size(), shown.deviceIndependentSize().toSize());
    // The settings come in from the trailing edge: the leading third still shows what lay there.
    const QRect leading(0, 0, layer->width() / 3, layer->height());
    EXPECT_EQ(layer->grab(leading).toImage(), shown.copy(leading));
    w.settle();
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(paints.count, 0);
}

// The agenda page goes the same way: the copy under the settings shows the home's own page, its
// day's rows not made again, and the home after their exit takes it back, as a page it can focus
// and that still follows the planner.
TEST(PlannerWindow, SettingsOverTheAgendaBorrowItsPageAndGiveItBack)
{
    Window w(shelltest::weekdayChoices(3));
    w.key(Qt::Key_1);
    ASSERT_NE(w.content().home(), nullptr);
    auto* page = qobject_cast<AgendaPage*>(w.content().home()->pageContent());
    ASSERT_NE(page, nullptr);
    const auto pickDayWithClasses = [&] {
        for (DayCell* cell : page->dayPicker()->cells())
            if (!cell->values().isSelected && cell->values().count > 0) {
                QTest::mouseClick(cell, Qt::LeftButton);
                // The new rows are laid out in the turn after the click's.
                w.settle();
                QApplication::processEvents();
                return cell->values();
            }
        return DayCellValues{};
    };
    ASSERT_GT(pickDayWithClasses().count, 0);
    const QList<QWidget*> rows = page->rows();
    ASSERT_FALSE(rows.isEmpty());
    const QImage shown = w.content().home()->grab().toImage();
    // The chosen day takes Tab, the arrows reach the others.
    QList<Qt::FocusPolicy> policies;
    for (DayCell* cell : page->dayPicker()->cells())
        policies << cell->focusPolicy();
    ASSERT_TRUE(policies.contains(Qt::TabFocus));

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        PlannerHome* copy = nullptr;
        ASSERT_NO_FATAL_FAILURE(openSettingsOverPage(w, page, &copy));
        EXPECT_EQ(page->rows(), rows);
        EXPECT_EQ(copy->grab().toImage(), shown);

        ASSERT_NO_FATAL_FAILURE(escapeToHomeWithPage(w, page));
        EXPECT_EQ(w.content().home()->grab().toImage(), shown);
        QList<Qt::FocusPolicy> now;
        for (DayCell* cell : page->dayPicker()->cells())
            now << cell->focusPolicy();
        EXPECT_EQ(now, policies);
    }
    // Another day picked on the page it got back shows that day.
    const DayCellValues other = pickDayWithClasses();
    ASSERT_GT(other.count, 0);
    EXPECT_EQ(page->rows().size(), other.count);
    EXPECT_NE(page->rows(), rows);
    EXPECT_NE(w.content().home()->grab().toImage(), shown);
}
