/*
 * Maps a theme, a mode flag or a selection flag to fixed texts, symbol names, sample colours and
 * circle positions. The functions keep no state and don't call one another.
 */
#include "settings/model/appearance_settings.h"

namespace AppearanceSettings {

QString themeTitle(AppTheme theme)
{
    switch (theme) {
    case AppTheme::classic: return QStringLiteral("TamberPlan");
    case AppTheme::ocean: return QStringLiteral("Ocean");
    case AppTheme::forest: return QStringLiteral("Forest");
    case AppTheme::lavender: return QStringLiteral("Lavender");
    }
    // Reached only by a value outside the four enumerators; with no default label, compilers can
    // warn when a new theme lacks a case.
    return {};
}

QString themeDescription(AppTheme theme)
{
    switch (theme) {
    case AppTheme::classic: return QStringLiteral("Warm paper and Brisold-inspired coral");
    case AppTheme::ocean: return QStringLiteral("Cool blue with a clean sky background");
    case AppTheme::forest: return QStringLiteral("Leaf green with a soft natural background");
    case AppTheme::lavender: return QStringLiteral("Purple accents with a gentle lilac tint");
    }
    return {};
}

QString darkModeSymbol(bool darkMode)
{
    return darkMode ? QStringLiteral("moon.stars.fill") : QStringLiteral("sun.max.fill");
}

QString markSymbol(bool selected)
{
    return selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

std::array<QColor, 3> sampleColors(AppTheme theme, bool darkMode)
{
    // The supporting colour takes no mode, so the middle circle's colour is requested alike for
    // light and dark.
    return {themeAccent(theme, darkMode), themeSupporting(theme), themeCanvas(theme, darkMode)};
}

std::array<double, 3> sampleCircleOffsets()
{
    // Laid side by side with no spacing, then shifted left by 0, 7 and 14; the group (24 + 17
    // + 17 = 58 wide) is centred in the 58-point frame.
    const double step = kSampleDiameter;
    // With a step of 24 this gives 0, 17 and 34; the last circle ends at 34 + 24 = 58, the frame's
    // width.
    return {0, step - 7, 2 * step - 14};
}

}  // namespace AppearanceSettings
