#pragma once
// The application's identity on the desktop: the desktop entry that launches it and its icon.
#include <QIcon>

// The application's icon at the PNG sizes of the installed one.
QIcon appIcon();
// Names the desktop entry, by which the window system and notification servers match the
// application to its name and icon; before the first window is made.
void applyDesktopEntryName();
// Gives every window the application's icon. Reading the pictures costs the process its first
// look at Qt's image plug-ins, so the application does this once its first frame is painted.
void applyAppIcon();
