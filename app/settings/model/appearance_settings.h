#pragma once
// The rules of the appearance page: the theme rows' texts, which row is chosen, the symbols of
// the mode switch and of the marks, and the colours of a row's sample.
#include <QColor>
#include <QString>
#include <array>

#include "catalog/app_theme.h"

namespace AppearanceSettings {

// Theme names and descriptions are shown as they stand (never translated).
QString themeTitle(AppTheme theme);
QString themeDescription(AppTheme theme);

// "moon.stars.fill" while dark mode is on, "sun.max.fill" otherwise.
QString darkModeSymbol(bool darkMode);
// "checkmark.circle.fill" on the chosen row, "circle" on the others.
QString markSymbol(bool selected);

// The three sample circles of a row, in drawing order: the row's own accent, supporting and
// canvas colours in the given mode, whatever theme is chosen.
std::array<QColor, 3> sampleColors(AppTheme theme, bool darkMode);
// Left edges of the three 24-point circles inside the 58-point sample frame: each circle after
// the first overlaps the one before (moved 7, then 14 points back).
std::array<double, 3> sampleCircleOffsets();
inline constexpr double kSampleDiameter = 24;
inline constexpr double kSampleFrameWidth = 58;

}  // namespace AppearanceSettings
