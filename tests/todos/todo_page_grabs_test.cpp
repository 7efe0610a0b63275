// Writes what a user of the to-do page sees, for comparing two builds byte for byte; runs only
// when asked to: TAMBER_GRAB_DIR=/tmp/grabs tests_todos --gtest_filter='TodoPageGrabs.*'
// For each look (light and dark, three widths, with and without tags, short and long titles):
// the first frame, the settled page, the bottom of the list, the other status filter, and the
// keyboard focus walked through the page (a picture every few steps, and the order in a text
// file together with the accessible names and roles of everything on screen).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>

#include "todos/views/todo_list_view.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// Gives one line for a widget: class, object name, accessible name and its top-left corner in
// window coordinates. The corner is mapped through the scroll position, so the same widget reads
// differently once the page has scrolled. A null widget, as when nothing has the focus, gives
// "(none)", so callers pass focusWidget() unchecked.
QString describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    return QStringLiteral("%1 '%2' '%3' @%4,%5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->accessibleName())
        .arg(w->mapTo(w->window(), QPoint(0, 0)).x())
        .arg(w->mapTo(w->window(), QPoint(0, 0)).y());
}

// Walks the accessibility tree depth first and appends to out. An invisible node ends its whole
// branch, and the depth limit stops a runaway tree. Each line starts with its depth because the
// list is flat and loses its nesting when sorted. That sort is by text, so depth 10 comes before
// depth 2.
void dumpAccessible(QAccessibleInterface* node, int depth, QStringList& out)
{
    // Hidden widgets (spare rows among them) are left out: which ones are kept is not a look.
    if (!node || depth > 40 || node->state().invisible)
        return;
    // Accessible rectangles are in screen coordinates, unlike the window coordinates that
    // describe() writes.
    const QRect r = node->rect();
    // One line per node, sorted later: rows are made in no fixed order, so siblings come in any.
    out << QStringLiteral("%1 %2 '%3' '%4' %5,%6 %7x%8%9")
               .arg(depth)
               .arg(int(node->role()))
               .arg(node->text(QAccessible::Name), node->text(QAccessible::Description))
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height())
               .arg(node->state().focused ? " focused" : "");
    for (int i = 0; i < node->childCount(); ++i)
        dumpAccessible(node->child(i), depth + 1, out);
}

// Lets the page come to rest before a picture or a reading. Handling one event can post others,
// hence several passes, and the short wait gives timers that are about to fire their chance before
// the last pass.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QTest::qWait(5);
    QApplication::processEvents();
}

}  // namespace

// One run covers 2 x 3 x 2 x 2 = 24 looks, each leaving 18 pictures and one text file under its
// own name prefix.
TEST(TodoPageGrabs, EveryLook)
{
    const QString folder = qEnvironmentVariable("TAMBER_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_GRAB_DIR to write grabs";
    auto& defaults = platform::UserDefaults::standard();
    // The date is fixed so that output does not depend on the day of the run. The due dates below,
    // September 1 to 30, fall on both sides of it.
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 14, 12));
    const QList<TodoTag> allTags = {TodoTag{QUuid::createUuid(), "Reading", TodoTagColor::blue},
                                    TodoTag{QUuid::createUuid(), "Lab", TodoTagColor::coral},
                                    TodoTag{QUuid::createUuid(), "Exam", TodoTagColor::gold}};
    const QList<Course> courses = {cpsc035(), math027()};
    for (const bool dark : {false, true}) {
        defaults.set("appDarkMode", dark);
        for (const int width : {1180, 700, 380}) {
            for (const bool tagged : {false, true}) {
                for (const bool longTitles : {false, true}) {
                    // Both lists are declared before the scroll area, so they outlive the page
                    // bound to them, and each look starts from fresh data.
                    QList<TodoTag> tags = tagged ? allTags : QList<TodoTag>{};
                    QList<TodoItem> items;
                    for (int i = 0; i < 300; ++i) {
                        // Only even rows get the long title, so long and short rows stand side by
                        // side in the long look.
                        TodoItem item = task(i + 1, longTitles && i % 2 == 0
                                                        ? QStringLiteral("Read the chapter on balanced search trees and write a "
                                                                         "short summary of rotations (%1)").arg(i)
                                                        : QStringLiteral("Problem set %1").arg(i));
                        // The different divisors mix the cases: item 4 has no course, item 5 takes
                        // the first course and item 6 the second.
                        item.courseID = i % 5 == 4 ? std::optional<QString>() : std::optional<QString>((i % 2 ? cpsc035() : math027()).id());
                        if (i % 9 != 8)
                            item.dueDate = testsupport::nyTime(2026, 9, 1 + i % 30);
                        // Marks 75 of the 300 items completed, on days 1 to 13, all before the
                        // clock's date.
                        item.isCompleted = i % 4 == 0;
                        if (item.isCompleted)
                            item.completedAt = testsupport::nyTime(2026, 9, 1 + i % 13);
                        // Item 3 gets one tag and item 6 three. "gone" is in no tag list, which
                        // covers a row naming a tag that does not exist.
                        if (tagged && i % 3 == 0)
                            item.tags = i % 2 ? QStringList{QStringLiteral("Lab")}
                                              : QStringList{QStringLiteral("Reading"), QStringLiteral("Exam"), QStringLiteral("gone")};
                        // Independent of the due date: item 35 has start and end minutes but no
                        // date.
                        if (i % 7 == 0) {
                            item.startMinutes = 540;
                            item.endMinutes = 600;
                        }
                        items.append(item);
                    }
                    const QString name = QStringLiteral("%1/%2-%3-%4-%5")
                                             .arg(folder, dark ? "dark" : "light")
                                             .arg(width)
                                             .arg(tagged ? "tags" : "notags", longTitles ? "long" : "short");
                    QScrollArea area;
                    area.setWidgetResizable(true);
                    // The scroll area takes ownership in setWidget and deletes the page at the end
                    // of the look.
                    auto* page = new TodoListView(bindingOver(items), bindingOver(tags), courses, std::nullopt, {}, clock);
                    area.setWidget(page);
                    area.resize(width, 800);
                    area.show();
                    // A single pass only, so the picture shows the page before follow-up work has
                    // run; settle() here would make it equal to the next one.
                    QApplication::processEvents();
                    area.grab().save(name + "-1open.png");
                    settle();
                    area.grab().save(name + "-2settled.png");
                    QScrollBar* bar = area.verticalScrollBar();
                    QFile text(name + "-focus.txt");
                    // The folder must already exist, since neither QFile nor save() creates it. A
                    // failure here ends the whole test, not just this look.
                    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
                    QTextStream out(&text);
                    out << "range " << bar->minimum() << ' ' << bar->maximum() << '\n';
                    bar->setValue(bar->maximum());
                    settle();
                    area.grab().save(name + "-3bottom.png");
                    // The maximum is read again, as the range may have changed while the bottom
                    // was shown.
                    bar->setValue(bar->maximum() / 2);
                    settle();
                    area.grab().save(name + "-4middle.png");
                    bar->setValue(0);
                    settle();
                    page->setFilter(TodoListFilter::completed);
                    settle();
                    area.grab().save(name + "-5completed.png");
                    out << "completed range " << bar->minimum() << ' ' << bar->maximum() << '\n';
                    page->setFilter(TodoListFilter::active);
                    settle();
                    area.grab().save(name + "-6active.png");
                    QStringList nodes;
                    dumpAccessible(QAccessible::queryAccessibleInterface(&area), 0, nodes);
                    nodes.sort();
                    out << nodes.join(u'\n') << '\n';
                    // Keyboard focus needs an active window. The walk then starts from the scroll
                    // area itself.
                    area.activateWindow();
                    area.setFocus();
                    for (int step = 0; step < 40; ++step) {
                        // Read anew at each step because Tab moves it. With no focus the key goes
                        // to the scroll area, so the walk goes on.
                        QWidget* focus = QApplication::focusWidget();
                        QTest::keyClick(focus ? focus : &area, Qt::Key_Tab);
                        settle();
                        out << step << ' ' << describe(QApplication::focusWidget()) << " scroll " << bar->value() << '\n';
                        // Steps 3, 7 and so on to 39 give ten pictures, padded to two digits so 03
                        // sorts before 11.
                        if (step % 4 == 3)
                            area.grab().save(QStringLiteral("%1-7focus%2.png").arg(name).arg(step, 2, 10, QLatin1Char('0')));
                    }
                    for (int step = 0; step < 6; ++step) {
                        QWidget* focus = QApplication::focusWidget();
                        QTest::keyClick(focus ? focus : &area, Qt::Key_Backtab);
                        settle();
                        out << "back " << step << ' ' << describe(QApplication::focusWidget()) << " scroll " << bar->value() << '\n';
                    }
                    area.grab().save(name + "-8backtab.png");

                    // The composer's time block shown: its pickers in their place in the focus
                    // chain (every widget that takes Tab, in chain order), and walked through.
                    bar->setValue(0);
                    settle();
                    auto* schedule = page->findChild<QAbstractButton*>(QStringLiteral("todoComposerSchedule"));
                    ASSERT_NE(schedule, nullptr);
                    // click() does not move the keyboard focus, which is why setFocus() follows
                    // before the last walk.
                    schedule->click();
                    settle();
                    area.grab().save(name + "-9schedule.png");
                    out << "chain\n";
                    int guard = 0;
                    // The focus chain is a ring, so coming back to the scroll area ends the loop;
                    // guard bounds it otherwise.
                    for (QWidget* w = area.nextInFocusChain(); w && w != &area && guard < 5000; w = w->nextInFocusChain(), ++guard) {
                        // isVisibleTo also accepts widgets scrolled out of view, so the list
                        // covers the whole page.
                        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&area) && w->isEnabled())
                            out << describe(w) << '\n';
                    }
                    schedule->setFocus(Qt::TabFocusReason);
                    for (int step = 0; step < 8; ++step) {
                        QWidget* focus = QApplication::focusWidget();
                        QTest::keyClick(focus ? focus : &area, Qt::Key_Tab);
                        settle();
                        out << "schedule " << step << ' ' << describe(QApplication::focusWidget()) << '\n';
                    }
                }
            }
        }
    }
    // Removes the key instead of storing false, so later tests in this process find no value set.
    defaults.remove("appDarkMode");
}
