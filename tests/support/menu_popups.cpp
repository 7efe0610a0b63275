/*
 * Polls with a timer while the caller's function blocks in the menu's own event loop, reads the
 * open menu through Qt's accessibility interface and closes it so that the blocked call returns.
 * The timer can only fire if that function runs an event loop.
 */
#include "support/menu_popups.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

QMenu* visibleMenu()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

}  // namespace

ShownMenu shownMenu(const std::function<void()>& open)
{
    ShownMenu shown;
    bool seen = false;
    // A QPointer turns null when its menu is destroyed, so a later menu at the same address still
    // counts as new.
    QPointer<QMenu> opened;
    QTimer poll;
    poll.setInterval(5);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = visibleMenu();
        if (!menu) {
            // After five seconds without a menu the polling gives up, and `seen` stays false.
            if (waited.elapsed() > 5000)
                poll.stop();
            return;
        }
        // Read at the next turn after it shows: what it does as it opens has been done.
        if (opened != menu) {
            opened = menu;
            return;
        }
        poll.stop();
        seen = true;
        if (QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu)) {
            for (int i = 0; i < items->childCount(); ++i)
                shown.items.append(items->child(i)->text(QAccessible::Name));
        }
        if (QAction* active = menu->activeAction())
            shown.current = QAccessible::queryAccessibleInterface(menu)
                                ->child(int(menu->actions().indexOf(active)))
                                ->text(QAccessible::Name);
        menu->close();
    });
    poll.start();
    open();
    // Needed when `open` returned without showing a menu and the timer still runs.
    poll.stop();
    EXPECT_TRUE(seen) << "no menu opened";
    return shown;
}

QStringList shownMenuItems(const std::function<void()>& open)
{
    return shownMenu(open).items;
}

}  // namespace testsupport
