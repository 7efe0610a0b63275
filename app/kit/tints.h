#pragma once
// Tints shared by card outlines and table dividers.
#include <QColor>

// The outline of cards and the dividers of tables: white at 14 % in dark mode, otherwise the
// theme's accent at 19 %. Read afresh at every call.
QColor strokeTint();
