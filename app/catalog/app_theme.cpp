/*
 * Turns the stored theme name and dark-mode flag into the colours that the app paints with. The
 * palette getters read the settings they need on each call and keep nothing here, so a changed
 * setting shows at the next call, while a QColor already handed out stays as it was. Theme
 * functions that take a dark argument leave the mode setting alone; the overloads without it look
 * the mode up and forward. The motions and transitions at the end depend on neither setting.
 */
#include "catalog/app_theme.h"

#include <QHashFunctions>

#include "catalog/raw_value.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"

using platform::srgb;

namespace {

// Stored choices are found under these exact keys; after a rename, theme() would fall back to
// classic and isDarkMode() to false.
const QString kThemeKey = QStringLiteral("appTheme");
const QString kDarkModeKey = QStringLiteral("appDarkMode");

struct Rgb {
    double r, g, b;
    QColor color() const { return srgb(r, g, b); }
};

// The tables below fill these fields by position, so a reordering here must be repeated there. The
// supporting colour is shared by both modes, and there is no light card because themeCard() uses
// white for every theme.
struct ThemeColours {
    Rgb accentLight, accentDark, supporting, canvasLight, canvasDark, cardDark;
};

// The reference points at a function-local static, so it stays valid after the call. A value
// outside the four cases gets the classic colours.
const ThemeColours& coloursOf(AppTheme theme)
{
    static const ThemeColours classic{{0.91, 0.31, 0.25}, {0.98, 0.42, 0.35}, {1.0, 0.78, 0.27},
                                      {0.965, 0.961, 0.937}, {0.055, 0.06, 0.065}, {0.105, 0.11, 0.12}};
    static const ThemeColours ocean{{0.12, 0.46, 0.72}, {0.28, 0.67, 0.96}, {0.22, 0.70, 0.72},
                                    {0.935, 0.965, 0.975}, {0.035, 0.073, 0.098}, {0.058, 0.12, 0.158}};
    static const ThemeColours forest{{0.20, 0.49, 0.32}, {0.34, 0.74, 0.47}, {0.74, 0.65, 0.25},
                                     {0.944, 0.965, 0.935}, {0.038, 0.078, 0.052}, {0.07, 0.132, 0.088}};
    static const ThemeColours lavender{{0.48, 0.34, 0.69}, {0.70, 0.54, 0.96}, {0.91, 0.48, 0.65},
                                       {0.958, 0.945, 0.975}, {0.068, 0.05, 0.092}, {0.118, 0.086, 0.155}};
    switch (theme) {
    case AppTheme::ocean:
        return ocean;
    case AppTheme::forest:
        return forest;
    case AppTheme::lavender:
        return lavender;
    case AppTheme::classic:
        break;
    }
    return classic;
}

QColor byMode(const Rgb& light, const Rgb& dark)
{
    return (AppPalette::isDarkMode() ? dark : light).color();
}

}  // namespace

// These strings are also what theme() matches the stored setting against, so changing one makes
// choices saved under the old text read as classic.
QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::classic:
        return QStringLiteral("classic");
    case AppTheme::ocean:
        return QStringLiteral("ocean");
    case AppTheme::forest:
        return QStringLiteral("forest");
    case AppTheme::lavender:
        return QStringLiteral("lavender");
    }
    return QStringLiteral("classic");
}

// Searches by comparing against rawValue(), so the two directions can't drift apart. A theme left
// out of kAllAppThemes can't be read back.
std::optional<AppTheme> appThemeFromRawValue(const QString& raw)
{
    return caseWithText(kAllAppThemes, raw, [](auto value) { return rawValue(value); });
}

size_t qHash(AppTheme theme, size_t seed)
{
    return qHash(rawValue(theme), seed);
}

QColor themeAccent(AppTheme theme, bool dark)
{
    const ThemeColours& c = coloursOf(theme);
    return (dark ? c.accentDark : c.accentLight).color();
}

QColor themeAccent(AppTheme theme)
{
    return themeAccent(theme, AppPalette::isDarkMode());
}

QColor themeSupporting(AppTheme theme)
{
    return coloursOf(theme).supporting.color();
}

QColor themeCanvas(AppTheme theme, bool dark)
{
    const ThemeColours& c = coloursOf(theme);
    return (dark ? c.canvasDark : c.canvasLight).color();
}

QColor themeCanvas(AppTheme theme)
{
    return themeCanvas(theme, AppPalette::isDarkMode());
}

QColor themeCard(AppTheme theme, bool dark)
{
    return dark ? coloursOf(theme).cardDark.color() : QColor(Qt::white);
}

QColor themeCard(AppTheme theme)
{
    return themeCard(theme, AppPalette::isDarkMode());
}

bool AppPalette::isDarkMode()
{
    return platform::UserDefaults::standard().boolean(kDarkModeKey, false);
}

AppTheme AppPalette::theme()
{
    // No trimming or case folding: anything but an exact raw value is the classic theme.
    return appThemeFromRawValue(platform::UserDefaults::standard().string(kThemeKey))
        .value_or(AppTheme::classic);
}

AppScheme AppPalette::scheme() { return {theme(), isDarkMode()}; }

QColor AppPalette::accent() { return themeAccent(theme()); }
QColor AppPalette::supporting() { return themeSupporting(theme()); }
QColor AppPalette::canvas() { return themeCanvas(theme()); }
QColor AppPalette::card() { return themeCard(theme()); }
// From here to warning() the colours follow the mode but not the theme, light value first. Ink
// goes from near black (red 0.105) to near white (0.94) to stand out from the canvas.
QColor AppPalette::ink() { return byMode({0.105, 0.135, 0.145}, {0.94, 0.96, 0.97}); }
QColor AppPalette::secondaryInk() { return byMode({0.38, 0.41, 0.41}, {0.68, 0.72, 0.74}); }
QColor AppPalette::plum() { return byMode({0.50, 0.31, 0.61}, {0.72, 0.53, 0.88}); }
QColor AppPalette::blue() { return byMode({0.20, 0.47, 0.76}, {0.35, 0.65, 0.98}); }
QColor AppPalette::green() { return byMode({0.24, 0.58, 0.39}, {0.37, 0.76, 0.50}); }
QColor AppPalette::warning() { return byMode({0.76, 0.16, 0.13}, {1.0, 0.39, 0.32}); }

// A translucent colour, so the result depends on what lies beneath. In dark mode, 8% white over
// the ocean canvas lifts red from 0.035 to about 0.11. The light branch passes false because the
// mode is already known.
QColor AppPalette::softTint()
{
    if (isDarkMode())
        return srgb(1, 1, 1, 0.08);
    return platform::withOpacity(themeCanvas(theme(), false), 0.72);
}

// Built on the first call and then shared, as are the other motions and transitions below.
const platform::Motion& AppAnimation::appSwipe()
{
    static const platform::Motion motion = platform::springMotion(0.36, 0.85);
    return motion;
}

const platform::Motion& AppAnimation::interruptiblePageSlide()
{
    static const platform::Motion motion = platform::springMotion(0.38, 0.88);
    return motion;
}

const platform::Motion& AppAnimation::appDropdown()
{
    static const platform::Motion motion = platform::easeInOutMotion(0.22);
    return motion;
}

const platform::Transition& AppTransition::appSwipe()
{
    static const platform::Transition t{platform::Edge::Trailing, platform::Edge::Leading, false, true};
    return t;
}

// Has the two edges of appSwipe() swapped and the same flags; change both together to keep the
// swipes mirrored.
const platform::Transition& AppTransition::appSwipeReverse()
{
    static const platform::Transition t{platform::Edge::Leading, platform::Edge::Trailing, false, true};
    return t;
}

const platform::Transition& AppTransition::appDropdown()
{
    static const platform::Transition t{platform::Edge::Top, platform::Edge::Top, true, true};
    return t;
}
