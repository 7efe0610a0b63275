// Keyboard focus around sheets and message boxes: when one closes, the control that opened it has
// the focus again and the window's shortcuts work at once, without a click.
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/notifications/desktop_notify_call.h"
#include "shell/main_window.h"
#include "shell/planner_controller.h"
#include "shell/tamber_course_optimizer_app.h"
#include "shell/window_activation.h"
#include "shell_fixtures.h"
#include "todos/views/todo_list_view.h"
#include "window_fixture.h"

using shelltest::Window;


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
