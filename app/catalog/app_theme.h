#pragma once
// The colour and motion vocabulary of every screen: the four themes, the palette that answers
// "which colour now" from the settings "appTheme" and "appDarkMode", the soft tint, and the
// motion presets. Nothing here caches a colour: each call reads the settings again, so a theme
// switch shows at the next repaint.
#include <QColor>
#include <QString>
#include <array>
#include <optional>

#include "platform/ui/motion.h"

enum class AppTheme { classic, ocean, forest, lavender };

inline constexpr std::array<AppTheme, 4> kAllAppThemes = {AppTheme::classic, AppTheme::ocean,
                                                          AppTheme::forest, AppTheme::lavender};

QString rawValue(AppTheme theme);
// Exact, case-sensitive match of a raw value; no trimming.
std::optional<AppTheme> appThemeFromRawValue(const QString& raw);
size_t qHash(AppTheme theme, size_t seed = 0);

// A theme's own colours. The one-argument forms read "appDarkMode" at every call; the
// two-argument forms take the mode explicitly (previews of a theme that is not chosen).
// The supporting colour is the same in both modes, and the light card is white in every theme.
QColor themeAccent(AppTheme theme);
QColor themeAccent(AppTheme theme, bool dark);
QColor themeSupporting(AppTheme theme);
QColor themeCanvas(AppTheme theme);
QColor themeCanvas(AppTheme theme, bool dark);
QColor themeCard(AppTheme theme);
QColor themeCard(AppTheme theme, bool dark);

// What every colour of the palette is made from: the theme and the mode.
struct AppScheme {
    AppTheme theme = AppTheme::classic;
    bool dark = false;
    bool operator==(const AppScheme&) const = default;
};

// The colours to use now. Every function reads the standard user defaults afresh.
class AppPalette {
public:
    AppPalette() = delete;

    static QColor accent();        // the theme's main colour; also the "coral" course colour
    static QColor supporting();    // the theme's second colour
    static QColor canvas();        // page background
    static QColor card();          // card and panel background
    static QColor ink();           // main text and foreground
    static QColor secondaryInk();  // secondary text
    static QColor plum();          // named colours that course and tag colours map onto
    static QColor blue();
    static QColor green();
    static QColor warning();       // warnings

    // The fill of inner panels, dividers, chips and grid columns: white at 8 % in dark mode,
    // otherwise the theme's canvas at 72 %.
    static QColor softTint();

    static bool isDarkMode();
    // The scheme the colours above are made from now: equal schemes give equal colours.
    static AppScheme scheme();

private:
    static AppTheme theme();
};

// Motion presets, each built once and then shared (function-local statics are thread-safe).
struct AppAnimation {
    AppAnimation() = delete;
    static const platform::Motion& appSwipe();                // spring 0.36 s, damping 0.85
    // Spring 0.38 s, damping 0.88. The 0.2 s blend of an interrupted slide has no counterpart in
    // Qt's animations: a new slide simply starts from where the old one stands.
    static const platform::Motion& interruptiblePageSlide();
    static const platform::Motion& appDropdown();             // ease in-out, 0.22 s
};

struct AppTransition {
    AppTransition() = delete;
    static const platform::Transition& appSwipe();         // in from trailing, out to leading
    static const platform::Transition& appSwipeReverse();  // in from leading, out to trailing
    static const platform::Transition& appDropdown();      // fade while moving from/to the top
};
