/*
 * Doubles ampersands in menu text and opens menus under a widget with an item already active. The
 * adding and setting helpers share one escaping function, so they take unescaped text. Both ways
 * of opening queue the choice of item, then show the menu.
 */
#include "kit/menu_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {

// Puts the keyboard on the menu's item once the menu shows: an item made active before that is
// told to nobody, since nothing of the menu is on screen yet.
void openOnItem(QMenu* menu, QAction* chosen)
{
    // Runs from the event loop, and not at all if the menu is destroyed first; the action may be
    // deleted meanwhile, hence the QPointer.
    QTimer::singleShot(0, menu, [menu, chosen = QPointer<QAction>(chosen)] {
        if (!menu->isVisible() || menu->activeAction())
            return;
        if (chosen && menu->actions().contains(chosen.data()) && chosen->isVisible() && chosen->isEnabled()) {
            menu->setActiveAction(chosen);
            return;
        }
        QAction* first = nullptr;
        QAction* checked = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                continue;
            first = first ? first : action;
            // The first checked item beats the first usable one: of A, B (checked) and C
            // (checked), B becomes active.
            checked = checked ? checked : (action->isChecked() ? action : nullptr);
        }
        if (QAction* item = checked ? checked : first)
            menu->setActiveAction(item);
    });
}

}  // namespace

QString literalMenuText(const QString& text)
{
    QString escaped = text;
    // "R&D" becomes "R&&D"; escaping twice would show both ampersands.
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

QAction* addLiteralAction(QMenu* menu, const QString& text)
{
    return menu->addAction(literalMenuText(text));
}

QAction* addLiteralAction(QMenu* menu, const QIcon& icon, const QString& text)
{
    return menu->addAction(icon, literalMenuText(text));
}

QMenu* addLiteralMenu(QMenuBar* bar, const QString& title)
{
    return bar->addMenu(literalMenuText(title));
}

void setLiteralText(QAction* action, const QString& text)
{
    action->setText(literalMenuText(text));
}

void popUpMenuBelow(QMenu* menu, QWidget* anchor, QAction* chosen)
{
    openOnItem(menu, chosen);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QAction* execMenuBelow(QMenu* menu, QWidget* anchor, QAction* chosen)
{
    // Queued before exec(), which returns only once the menu has closed.
    openOnItem(menu, chosen);
    return menu->exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}
