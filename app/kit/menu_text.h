#pragma once
// Menus, menu bars and actions read "&" as the mark of a keyboard shortcut, so "All courses &
// general" would show as "All courses _general". The app gives its menus no shortcut marks: every
// menu and action text (fixed texts, course codes and titles, tag names) goes in through these
// helpers and shows exactly as written.
#include <QString>

class QAction;
class QIcon;
class QMenu;
class QMenuBar;
class QWidget;

// The text to hand to a menu, a menu bar or an action so that it shows `text` as written.
QString literalMenuText(const QString& text);

// Adds an action, or a menu to a menu bar, that shows `text` as written.
QAction* addLiteralAction(QMenu* menu, const QString& text);
QAction* addLiteralAction(QMenu* menu, const QIcon& icon, const QString& text);
QMenu* addLiteralMenu(QMenuBar* bar, const QString& title);
// Gives an existing action a text shown as written.
void setLiteralText(QAction* action, const QString& text);

// Shows `menu` under `anchor` with the keyboard on its chosen entry: `chosen` when given (a menu
// that marks its entry with an icon rather than a check), else its checked item, else its first.
// A screen reader says the item the menu opened on at once, as it does for a combo box's list,
// where it would say nothing until the first arrow key. execMenuBelow waits until the menu closes
// and returns the item chosen, if any.
void popUpMenuBelow(QMenu* menu, QWidget* anchor, QAction* chosen = nullptr);
QAction* execMenuBelow(QMenu* menu, QWidget* anchor, QAction* chosen = nullptr);
