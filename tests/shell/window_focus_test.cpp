// Keyboard focus around sheets and message boxes: when one closes, the control that opened it has
// the focus again and the window's shortcuts work at once, without a click.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/main_window.h"
#include "shell/planner_controller.h"
#include "shell_fixtures.h"
#include "todos/views/todo_list_view.h"
#include "window_fixture.h"

using shelltest::Window;

namespace {

// Waits until `done` holds, turning the event loop; the platform's activation is queued.
bool settles(const std::function<bool()>& done)
{
    for (int i = 0; i < 50 && !done(); ++i)
        QTest::qWait(10);
    return done();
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
        ASSERT_TRUE(settles([&] { return opener->hasFocus(); }));

        QPointer<QDialog> dialog = c.open(*list);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(settles([&] { return QApplication::activeWindow() == dialog; }));
        c.close(*dialog);
        ASSERT_TRUE(settles([&] { return !dialog || !dialog->isVisible(); }));

        EXPECT_TRUE(settles([&] { return QApplication::activeWindow() == w.window.get(); }));
        EXPECT_TRUE(settles([&] { return opener->hasFocus(); }));
        // The window's shortcuts answer at once.
        w.key(Qt::Key_2);
        EXPECT_EQ(w.planner().state().page, SchedulePage::week);
    }
}
