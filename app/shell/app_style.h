#pragma once
// The application-wide look: Fusion with a palette built from the current theme colours.
class QApplication;
class QPalette;

QPalette makeAppQPalette();
void applyAppStyle(QApplication& app);
