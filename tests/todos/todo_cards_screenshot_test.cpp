// Renders the to-do cards to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_todos --gtest_filter='*Screenshots*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "todos/views/todo_editor_view.h"
#include "todos/views/todo_export_settings_view.h"
#include "todos/views/todo_list_view.h"
#include "todos/views/todo_tag_views.h"
#include "todos/views/todo_import_settings_view.h"
#include "todos/views/todo_statistics_card.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// The settings page's background behind the cards.
class CanvasHost : public QWidget {
public:
    // The layout is created with the host as its parent, so it is installed on the host and
    // deleted with it.
    CanvasHost()
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(20, 20, 20, 20);
        m_layout->setSpacing(16);
    }
    // Adding a card to the layout makes the host its parent. That is why the tests can pass a bare
    // new: the cards are deleted when the host goes out of scope.
    void add(QWidget* card) { m_layout->addWidget(card); }

protected:
    // Runs before the cards draw themselves, so the canvas colour shows in the margins and the
    // gaps between them, and grab() takes it into the picture.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }

private:
    QVBoxLayout* m_layout;
};

}  // namespace

TEST(TodoCardsScreenshots, LightDarkWideNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    // An unset variable and an empty one both read as an empty string. The skip comes before the
    // stored mode is touched, so a skipped run leaves nothing to undo.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 16, 12));
    QList<TodoItem> items = goldenTasks();
    QList<TodoTag> tags;
    for (const bool dark : {false, true}) {
        // Written before the widgets of this pass are built, so they are created under the mode
        // they are pictured in.
        defaults.set("appDarkMode", dark);
        for (const int width : {700, 380}) {
            CanvasHost host;
            host.add(new TodoStatisticsCard(items, TodoCalendar{Qt::Monday, testsupport::newYork()}, clock));
            host.add(new TodoImportSettingsView(bindingOver(items),
                                                bindingOver(tags), goldenCourses()));
            host.add(new TodoExportSettingsView(items, goldenCourses(), defaults, clock));
            // heightForWidth() gives -1 when the layout has no height that depends on width, and
            // sizeHint() then stands in. This is only a first height; it is set again once the
            // cards are laid out.
            host.resize(width, host.heightForWidth(width) > 0 ? host.heightForWidth(width) : host.sizeHint().height());
            host.show();
            QApplication::processEvents();
            // Wrapped texts can change the height the cards ask for once they have their real
            // width, so the hint is read again after the first round of events, and a second round
            // applies it before the grab.
            host.resize(width, host.sizeHint().height());
            QApplication::processEvents();
            // save() creates no folders, so the folder named in the variable must exist already.
            host.grab().save(QStringLiteral("%1/todo-cards-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(width));
        }
    }
    // Takes the key out instead of writing false, so later tests in this process find no stored
    // mode.
    defaults.remove("appDarkMode");
}

TEST(TodoPageScreenshots, LightDarkWideNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 14, 12));
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), "Reading", TodoTagColor::blue},
                           TodoTag{QUuid::createUuid(), "Lab", TodoTagColor::coral},
                           TodoTag{QUuid::createUuid(), "Exam", TodoTagColor::gold}};
    for (const bool dark : {false, true}) {
        defaults.set("appDarkMode", dark);
        for (const bool busy : {false, true}) {
            for (const int width : {1180, 700}) {
                // The page can write to its lists through the bindings, so each picture gets its
                // own copies. They are declared before the host and therefore outlive the widgets
                // bound to them.
                QList<TodoItem> items = busy ? goldenTasks() : QList<TodoItem>{};
                QList<TodoTag> pageTags = busy ? tags : QList<TodoTag>{};
                CanvasHost host;
                auto* page = new TodoListView(bindingOver(items), bindingOver(pageTags), goldenCourses(), std::nullopt, {}, clock);
                host.add(page);
                host.resize(width, 900);
                host.show();
                QApplication::processEvents();
                host.resize(width, host.sizeHint().height());
                QApplication::processEvents();
                host.grab().save(QStringLiteral("%1/todo-page-%2-%3-%4.png")
                                     .arg(folder, busy ? "busy" : "empty", dark ? "dark" : "light")
                                     .arg(width));
                // Holds once per mode, which suits the file names below: they carry the mode but
                // no width, so a second run would overwrite the first. The busy list also
                // guarantees that items[0] exists.
                if (busy && width == 700) {
                    TodoEditorView editor(items[0], goldenCourses(), pageTags, std::nullopt, {}, clock);
                    editor.resize(480, 820);
                    editor.show();
                    QApplication::processEvents();
                    editor.grab().save(QStringLiteral("%1/todo-editor-%2.png").arg(folder, dark ? "dark" : "light"));
                    TodoTagManagerView manager(bindingOver(pageTags), bindingOver(items));
                    manager.show();
                    QApplication::processEvents();
                    manager.grab().save(QStringLiteral("%1/todo-manager-%2.png").arg(folder, dark ? "dark" : "light"));
                    // The settings card is drawn on a canvas of its own, 420 wide, apart from the
                    // page's host.
                    CanvasHost cardHost;
                    cardHost.add(new TodoTagSettingsCard(bindingOver(pageTags), bindingOver(items)));
                    cardHost.resize(420, cardHost.sizeHint().height());
                    cardHost.show();
                    QApplication::processEvents();
                    cardHost.grab().save(QStringLiteral("%1/todo-tags-card-%2.png").arg(folder, dark ? "dark" : "light"));
                }
            }
        }
    }
    defaults.remove("appDarkMode");
}

// A long list scrolled into its middle, and the course page's To-dos tab.
TEST(TodoPageScreenshots, ManyTasksAndCourseTab)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 14, 12));
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), "Reading", TodoTagColor::blue},
                           TodoTag{QUuid::createUuid(), "Lab", TodoTagColor::coral}};
    QList<TodoItem> items;
    for (int i = 0; i < 2000; ++i) {
        // Every fifth title is a long sentence, so long and short rows stand side by side in the
        // picture.
        TodoItem item = task(i + 1, i % 5 == 0 ? QStringLiteral("Read the chapter on balanced search trees and write a short "
                                                                "summary of rotations (%1)").arg(i)
                                               : QStringLiteral("Problem set %1").arg(i));
        item.courseID = (i % 3 == 0 ? math027() : cpsc035()).id();
        // The day runs from 1 to 30 and starts over, so it stays a valid September date: i = 29
        // gives the 30th and i = 30 the 1st again.
        item.dueDate = testsupport::nyTime(2026, 9, 1 + i % 30);
        item.isCompleted = i % 4 == 0;
        // The same test as for the course above, so the MATH 027 tasks are exactly the ones tagged
        // Lab.
        if (i % 3 == 0)
            item.tags = {QStringLiteral("Lab")};
        if (i % 7 == 0) {
            // Minutes since midnight: 540 is 9:00 and 600 is 10:00.
            item.startMinutes = 540;
            item.endMinutes = 600;
        }
        items.append(item);
    }
    for (const bool dark : {false, true}) {
        defaults.set("appDarkMode", dark);
        for (const int width : {1180, 700}) {
            QScrollArea area;
            // Lets the scroll area fit the host to its viewport width, so the page is laid out at
            // the width being pictured.
            area.setWidgetResizable(true);
            area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // On the heap because setWidget() below hands the host to the scroll area, which
            // deletes it.
            auto* host = new CanvasHost;
            auto* page = new TodoListView(bindingOver(items), bindingOver(tags), {cpsc035(), math027()}, std::nullopt, {}, clock);
            host->add(page);
            area.setWidget(host);
            area.resize(width, 900);
            area.show();
            QApplication::processEvents();
            // The scroll bar's range is known only after the page has been laid out, so this must
            // follow the first round of events. The second round draws the rows that the scroll
            // brings into view.
            area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 3);
            QApplication::processEvents();
            area.grab().save(QStringLiteral("%1/todo-many-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(width));

            // A copy of the first nine tasks, which mix both courses: 0, 3 and 6 belong to MATH
            // 027, the other six to CPSC 035. The tab below is built for CPSC 035 alone.
            QList<TodoItem> courseItems = items.mid(0, 9);
            CanvasHost tabHost;
            tabHost.add(new TodoListView(bindingOver(courseItems), bindingOver(tags), {cpsc035()}, cpsc035(), {}, clock));
            tabHost.resize(width, 900);
            tabHost.show();
            QApplication::processEvents();
            tabHost.resize(width, tabHost.sizeHint().height());
            QApplication::processEvents();
            tabHost.grab().save(QStringLiteral("%1/todo-course-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(width));
        }
    }
    defaults.remove("appDarkMode");
}
