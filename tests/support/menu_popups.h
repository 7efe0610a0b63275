#pragma once
// Reads a menu that a click runs modally (QMenu::exec) while it is open, then closes it.
#include <QStringList>
#include <functional>

namespace testsupport {

// What a shown menu reads to a screen reader: the names of its items as Qt gives them (the text
// as the menu shows it, with a shortcut mark taken away and "&&" read as "&"), and the item the
// keyboard is on once it has opened (empty when none).
struct ShownMenu {
    QStringList items;
    QString current;
};

// Runs `open`, which shows a menu and waits for it to close, and returns what the menu read.
// Fails the test when no menu opens.
ShownMenu shownMenu(const std::function<void()>& open);
// The names of the items of the menu `open` shows.
QStringList shownMenuItems(const std::function<void()>& open);

}  // namespace testsupport
