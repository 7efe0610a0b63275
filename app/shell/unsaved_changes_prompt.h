#pragma once
// What closing the planner does with changes that its store cannot write (a full disk, a
// read-only folder): it writes once more, and when that fails it asks, as desktop editors do:
// "Try Again" (writes again; asks again with the cause of the moment while it still fails),
// "Quit Without Saving" (names what is lost; those changes are dropped from the store, so that
// nothing at the end writes them) or "Cancel".
class QWidget;

namespace platform {
class UserDefaults;
}

// True when the window may close: everything is stored (now, or by a write that succeeded while
// the question was open), or the user chose to quit without saving. False on Cancel.
bool confirmClosingWithUnsavedChanges(QWidget* window, platform::UserDefaults& store);
