#pragma once
// The application-wide look: Fusion with a palette built from the current theme colours.
class QApplication;
class QPalette;
class QStyle;

QPalette makeAppQPalette();
// Fusion as the application draws it (a new instance, owned by the caller).
QStyle* makeAppStyle();
void applyAppStyle(QApplication& app);
