// Keyboard focus around sheets and message boxes: when one closes, the control that opened it has
// the focus again and the window's shortcuts work at once, without a click. Page keys pressed
// inside a page say where they went; choosing a day keeps the keyboard on it.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "platform/notifications/desktop_notify_call.h"
#include "shell/main_window.h"
#include "shell/agenda_page.h"
#include "shell/planner_controller.h"
#include "shell/tamber_course_optimizer_app.h"
#include "shell/week_controls.h"
#include "shell/window_activation.h"
#include "shell_fixtures.h"
#include "todos/views/todo_list_view.h"
#include "todos/views/todo_task_list.h"
#include "window_fixture.h"

using shelltest::Window;

namespace {

// The controls the focus went to while `action` ran, each as its object name and spoken name (a
// focus taken from a control and given to none is told to nobody).
QStringList focusesDuring(const std::function<void()>& action)
{
    QStringList passed;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        if (now)
            passed << now->objectName() + QStringLiteral(" \"") + FocusOrder::spokenName(now) + u'"';
    });
    action();
    QObject::disconnect(watch);
    return passed;
}

}  // namespace


TEST(PlannerWindowFocus, ClosingASheetOrABoxGivesTheFocusBackToItsOpener)
{
    struct Case {
        const char* name;
        std::function<QDialog*(TodoListView&)> open;
        std::function<void(QDialog&)> close;
    };
    const QList<Case> cases = {
        {"task editor, Cancel",
         [](TodoListView& list) {
             list.editItem(TodoItem{});
             return list.findChild<QDialog*>(QStringLiteral("todoEditor"));
         },
         [](QDialog& sheet) {
             auto* cancel = sheet.findChild<QAbstractButton*>(QStringLiteral("todoEditorCancel"));
             ASSERT_NE(cancel, nullptr);
             QTest::mouseClick(cancel, Qt::LeftButton);
         }},
        {"message box, Escape",
         [](TodoListView& list) {
             auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("Note"),
                                         QMessageBox::Ok, &list);
             box->setWindowModality(Qt::WindowModal);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->open();
             return box;
         },
         [](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(shelltest::weekdayChoices(2));
        w.key(Qt::Key_3);
        ASSERT_EQ(w.planner().state().page, SchedulePage::todos);
        auto* list = w.content().findChild<TodoListView*>();
        ASSERT_NE(list, nullptr);
        auto* opener = list->findChild<QLineEdit*>(QStringLiteral("todoComposerTitle"));
        ASSERT_NE(opener, nullptr);
        opener->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener->hasFocus(); }));

        QPointer<QDialog> dialog = c.open(*list);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
        c.close(*dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));

        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w.window.get(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener->hasFocus(); }));
        // The window's shortcuts answer at once.
        w.key(Qt::Key_2);
        EXPECT_EQ(w.planner().state().page, SchedulePage::week);
    }
}

// A box over a sheet gives the keyboard back to the sheet, which stays open over the window.
TEST(PlannerWindowFocus, ABoxOverASheetGivesTheFocusBackToTheSheet)
{
    Window w(shelltest::weekdayChoices(2));
    w.key(Qt::Key_3);
    auto* list = w.content().findChild<TodoListView*>();
    ASSERT_NE(list, nullptr);
    list->editItem(TodoItem{});
    auto* sheet = list->findChild<QDialog*>(QStringLiteral("todoEditor"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }));
    auto* title = sheet->findChild<QLineEdit*>(QStringLiteral("todoEditorTitle"));
    ASSERT_NE(title, nullptr);
    title->setFocus();

    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Note"), QStringLiteral("Note"), QMessageBox::Ok, sheet);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet && title->hasFocus(); }));
    sheet->reject();
}

// The application names its installed desktop entry, its window carries the application's icon,
// and the window has the keyboard as soon as it is shown.
TEST(AppEntry, NamesItsDesktopEntryAndItsWindowHasTheIconAndTheKeyboard)
{
    testsupport::TempDefaults defaults;
    defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(2)));
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 9, 10, 0));
    TamberCourseOptimizerApp app(*qApp, PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
    EXPECT_EQ(QGuiApplication::desktopFileName(), QLatin1String(platform::kDesktopEntryId));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TAMBER_SOURCE_DIR "/data/") + QGuiApplication::desktopFileName()
                                  + QStringLiteral(".desktop")));

    MainWindow* window = app.openWindow();
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;

    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(window->root()->planner().state().page, SchedulePage::week);
}

// A second start's request brings the window to the front from wherever the user left it, with
// the keyboard.
TEST(AppEntry, AnActivationRequestBringsTheWindowBackWithTheKeyboard)
{
    testsupport::TempDefaults defaults;
    defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(2)));
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 9, 10, 0));
    TamberCourseOptimizerApp app(*qApp, PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
    MainWindow* window = app.openWindow();
    QWidget other;  // what the user went on to
    other.resize(200, 100);
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"minimised", [&] { window->showMinimized(); }},
        {"hidden", [&] { window->hide(); }},
        {"behind another window", [&] { window->showNormal(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
        bringToFront(window, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(window->root()->planner().state().page, SchedulePage::week);
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    }
}

// A page key pressed on a control inside a page: the keyboard goes to the new page's first
// control, read with the new page's name, and passes through nothing on the way (the sidebar's
// first item, which Qt hands the focus to as the page left hides).
TEST(PlannerWindowFocus, APageKeyFromInsideAPageNamesTheNewPageWhereTheFocusLands)
{
    const struct {
        const char* from;
        Qt::Key fromKey;
        Qt::Key key;
        const char* page;
        bool nextWeek;  // the Agenda's days made anew for another week first
    } cases[] = {
        {"monthGrid", Qt::Key_6, Qt::Key_2, "Week page", false},
        {"weekGridCanvas", Qt::Key_2, Qt::Key_6, "Month page", false},
        {"dayCell", Qt::Key_1, Qt::Key_3, "To-do page", false},
        {"todoFilter.Active", Qt::Key_3, Qt::Key_1, "Agenda page", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        Window w(shelltest::weekdayChoices(5));
        if (c.nextWeek) {
            w.key(Qt::Key_1);
            w.key(Qt::Key_Right);
        }
        w.key(c.fromKey);
        QWidget* start = nullptr;
        for (QWidget* found : w.content().home()->pageContent()->findChildren<QWidget*>())
            if (!start && found->isVisible() && found->objectName().startsWith(QLatin1String(c.from)))
                start = found;
        ASSERT_NE(start, nullptr);
        start->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }));
        const QStringList passed = focusesDuring([&] { w.key(c.key); });
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(w.content().home()->isAncestorOf(focus)) << passed.join(u',').toStdString();
        EXPECT_EQ(passed.size(), 1) << passed.join(u',').toStdString();
        EXPECT_TRUE(w.content().home()->pageContent()->isAncestorOf(focus)) << passed.join(u',').toStdString();
        EXPECT_EQ(focus->accessibleDescription(), QString::fromLatin1(c.page)) << passed.join(u',').toStdString();
        // Said once: the words go as the keyboard moves on.
        QTest::keyClick(focus, Qt::Key_Tab);
        EXPECT_NE(focus->accessibleDescription(), QString::fromLatin1(c.page));
    }
}

// A page key over the settings, a settings page or a course page names the new page where the
// keyboard lands: on the page's first control, read with its name, when the keyboard was in a page
// before they opened; on the new page's sidebar item when it was in the sidebar. It passes through
// no other control on the way.
TEST(PlannerWindowFocus, APageKeyOverTheSettingsOrACoursePageNamesTheNewPage)
{
    enum class Over { settings, settingsPage, coursePage };
    const struct {
        const char* what;
        Over over;
        bool fromSidebar;
        Qt::Key key;
        SchedulePage page;
    } cases[] = {
        {"settings, Ctrl+2", Over::settings, false, Qt::Key_2, SchedulePage::week},
        {"settings, Ctrl+3 to the page it was opened over", Over::settings, false, Qt::Key_3, SchedulePage::todos},
        {"a settings page, Ctrl+4", Over::settingsPage, false, Qt::Key_4, SchedulePage::grades},
        {"a course page, Ctrl+6", Over::coursePage, false, Qt::Key_6, SchedulePage::month},
        {"settings opened from the sidebar, Ctrl+2", Over::settings, true, Qt::Key_2, SchedulePage::week},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(shelltest::weekdayChoices(5));
        w.key(Qt::Key_3);
        QWidget* start = nullptr;
        if (c.fromSidebar) {
            start = QApplication::focusWidget();
        } else {
            for (QWidget* found : w.content().home()->pageContent()->findChildren<QWidget*>())
                if (!start && found->isVisible() && found->objectName() == QLatin1String("todoFilter.Active"))
                    start = found;
        }
        ASSERT_NE(start, nullptr);
        start->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }));
        if (c.over == Over::coursePage) {
            w.planner().showCourseDetails(w.planner().state().events.first());
        } else {
            w.key(Qt::Key_Comma);
            if (c.over == Over::settingsPage)
                w.planner().mutate(PlannerAnimation::none,
                                   [](PlannerState& s) { s.selectedSettingsPage = QStringLiteral("Sync"); });
        }
        w.settle();
        const QStringList passed = focusesDuring([&] { w.key(c.key); });
        EXPECT_EQ(w.planner().state().page, c.page);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(passed.size(), 1) << passed.join(u',').toStdString();
        const QString named = rawValue(c.page) + QStringLiteral(" page");
        if (c.fromSidebar) {
            EXPECT_FALSE(w.content().home()->isAncestorOf(focus)) << passed.join(u',').toStdString();
            EXPECT_TRUE(FocusOrder::spokenName(focus).startsWith(rawValue(c.page))) << passed.join(u',').toStdString();
        } else {
            EXPECT_TRUE(w.content().home()->pageContent()->isAncestorOf(focus)) << passed.join(u',').toStdString();
            EXPECT_EQ(focusWords(focus), named) << passed.join(u',').toStdString();
        }
    }
}

// The agenda's days are one stop of Tab, as a group of radio buttons is: the arrows move between
// the days, Space chooses the one the keyboard is on and leaves the keyboard there, and Tab comes
// back to the chosen day.
TEST(PlannerWindowFocus, ChoosingADayKeepsTheKeyboardOnIt)
{
    Window w(shelltest::weekdayChoices(5));
    w.key(Qt::Key_1);
    auto* page = qobject_cast<AgendaPage*>(w.content().home()->pageContent());
    ASSERT_NE(page, nullptr);
    const auto cellOn = [&](const QDate& day) -> DayCell* {
        for (DayCell* cell : page->dayPicker()->cells())
            if (cell->values().date == day)
                return cell;
        return nullptr;
    };
    const QDate today(2026, 9, 9);  // a Wednesday
    const auto tabStops = [&] {
        QList<QDate> out;
        for (DayCell* cell : page->dayPicker()->cells())
            if (FocusOrder::isTabStop(cell))
                out << cell->values().date;
        return out;
    };
    EXPECT_EQ(tabStops(), QList<QDate>{today});
    ASSERT_NE(cellOn(today), nullptr);
    cellOn(today)->setFocus();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        w.settle();
    };
    press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), cellOn(today.addDays(-1)));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    DayCell* friday = cellOn(today.addDays(2));
    ASSERT_EQ(QApplication::focusWidget(), friday);

    QStringList passed;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        passed << (now ? FocusOrder::spokenName(now) : QStringLiteral("nothing"));
    });
    press(Qt::Key_Space);
    QObject::disconnect(watch);
    EXPECT_EQ(w.planner().state().selectedDay.toTimeZone(w.planner().zone()).date(), today.addDays(2));
    EXPECT_EQ(QApplication::focusWidget(), friday) << passed.join(u',').toStdString();
    EXPECT_TRUE(passed.isEmpty()) << passed.join(u',').toStdString();
    EXPECT_TRUE(friday->isChecked());
    EXPECT_FALSE(cellOn(today)->isChecked());
    EXPECT_EQ(tabStops(), QList<QDate>{today.addDays(2)});

    // Out of the row and back.
    press(Qt::Key_Tab);
    EXPECT_FALSE(page->dayPicker()->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), friday);

    // The last day keeps the keyboard.
    DayCell* last = page->dayPicker()->cells().constLast();
    last->setFocus();
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), last);
}

// Marking a task of a long list complete, or restoring one, in the window (whose keeper moves the
// focus off a control that goes): the result is read with the control the focus lands on, the
// next task's text, and the focus goes nowhere else on the way. A status said apart is dropped by
// a screen reader busy with the list's changes.
TEST(PlannerWindowFocus, ARowActionInALongListSaysItsResultWhereTheFocusLands)
{
    Window w(shelltest::weekdayChoices(5));
    QList<TodoItem> tasks;
    for (int i = 0; i < 2000; ++i) {
        const bool done = i % 10 == 9;
        tasks.append(shelltest::timedTask(QStringLiteral("Task %1").arg(i + 1), std::nullopt, std::nullopt,
                                          testsupport::nyTime(2026, 9, 10 + i % 20, 12), done));
        if (done)
            tasks.last().completedAt = testsupport::nyTime(2026, 9, 8, 9, 0);
    }
    w.planner().todoItemsBinding().set(tasks);
    w.key(Qt::Key_3);
    auto* list = w.content().home()->pageContent()->findChild<TodoTaskList*>();
    ASSERT_NE(list, nullptr);
    for (const QString& filter : {QStringLiteral("todoFilter.Active"), QStringLiteral("todoFilter.Completed")}) {
        SCOPED_TRACE(filter.toStdString());
        w.click(filter);
        // The first row's Mark complete (or Restore task), which takes Tab.
        QAbstractButton* action = nullptr;
        for (QAbstractButton* b : list->findChildren<QAbstractButton*>(QStringLiteral("todo.complete")))
            if (FocusOrder::isTabStop(b) && (!action || b->mapTo(list, QPoint()).y() < action->mapTo(list, QPoint()).y()))
                action = b;
        ASSERT_NE(action, nullptr);
        action->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return action->hasFocus(); }));
        const QString title = action->parentWidget()->findChild<QLabel*>(QStringLiteral("todo.title"))->text();
        const QString result = (filter.endsWith(QLatin1String("Active")) ? QStringLiteral("Completed %1")
                                                                         : QStringLiteral("Restored %1")).arg(title);
        QStringList passed;
        const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            if (now)
                passed << FocusOrder::spokenName(now);
        });
        QTest::keyClick(action, Qt::Key_Space);
        // The row's motion and the keeper's turn over.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QLabel* label : list->findChildren<QLabel*>(QStringLiteral("todo.title")))
                if (label->isVisible() && label->text() == title)
                    return false;
            return true;
        }));
        w.settle();
        QObject::disconnect(watch);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QStringLiteral("todo.edit")) << passed.join(u',').toStdString();
        EXPECT_TRUE(list->isAncestorOf(focus));
        EXPECT_EQ(focus->accessibleDescription(), result);
        EXPECT_EQ(passed, QStringList{FocusOrder::spokenName(focus)});
    }
}
