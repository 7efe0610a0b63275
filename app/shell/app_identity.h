#pragma once
// The application's identity on the desktop: the desktop entry that launches it and its icon.
#include <QIcon>

// The application's icon at the PNG sizes of the installed one.
QIcon appIcon();
// Names the desktop entry (the window system and notification servers match the application to
// it) and gives every window the application's icon.
void applyAppIdentity();
