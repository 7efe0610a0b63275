#include "support/menu_popups.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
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

QStringList shownMenuItems(const std::function<void()>& open)
{
    QStringList names;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = visibleMenu();
        if (!menu) {
            if (waited.elapsed() > 5000)
                poll.stop();
            return;
        }
        poll.stop();
        seen = true;
        if (QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu)) {
            for (int i = 0; i < items->childCount(); ++i)
                names.append(items->child(i)->text(QAccessible::Name));
        }
        menu->close();
    });
    poll.start();
    open();
    poll.stop();
    EXPECT_TRUE(seen) << "no menu opened";
    return names;
}

}  // namespace testsupport
