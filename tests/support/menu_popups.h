#pragma once
// Reads a menu that a click runs modally (QMenu::exec) while it is open, then closes it.
#include <QStringList>
#include <functional>

namespace testsupport {

// Runs `open`, which shows a menu and waits for it to close, and returns the names of the menu's
// items as Qt gives them to screen readers: the text as the menu shows it, with a shortcut mark
// taken away and "&&" read as "&". Fails the test when no menu opens.
QStringList shownMenuItems(const std::function<void()>& open);

}  // namespace testsupport
