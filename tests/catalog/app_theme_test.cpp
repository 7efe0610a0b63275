/*
 * Checks the theme names, the colours of each theme in light and dark mode, and the motion
 * presets. The palette functions take no arguments: they read the keys "appTheme" and
 * "appDarkMode" from the standard defaults. Most colour tests therefore write those keys and then
 * ask the palette, while the theme functions take the theme as an argument. All tests share that
 * one store, so the fixture clears it around each of them.
 */
#include <gtest/gtest.h>

#include "catalog/app_theme.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"
#include "support/fixtures.h"

using platform::srgb;

namespace {

class AppThemeTest : public ::testing::Test {
protected:
    // Clearing before a test removes what other suites left in the process-wide store, and
    // clearing afterwards keeps this test's theme from reaching them. A test that writes nothing
    // starts from the defaults, classic and light.
    void SetUp() override { testsupport::clearStandardDefaults(); }
    void TearDown() override { testsupport::clearStandardDefaults(); }
    platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
};

}  // namespace

TEST_F(AppThemeTest, RawValuesAndOrder)
{
    QStringList raw;
    for (AppTheme theme : kAllAppThemes) {
        raw.append(rawValue(theme));
        // Each name must lead back to its own theme. The joined list below also pins the order,
        // and the lookups after it show that neither case nor surrounding spaces are forgiven.
        EXPECT_EQ(appThemeFromRawValue(rawValue(theme)), theme);
    }
    EXPECT_EQ(raw.join(u','), QStringLiteral("classic,ocean,forest,lavender"));
    EXPECT_EQ(appThemeFromRawValue(QStringLiteral("Ocean")), std::nullopt);
    EXPECT_EQ(appThemeFromRawValue(QStringLiteral(" ocean ")), std::nullopt);
}

TEST_F(AppThemeTest, EveryThemeColourInBothModes)
{
    // Two things are left out of the rows because they do not vary: the light card is white for
    // every theme, and the supporting colour is the same in both modes.
    const struct {
        AppTheme theme;
        QColor accentLight, accentDark, supporting, canvasLight, canvasDark, cardDark;
    } rows[] = {
        {AppTheme::classic, srgb(0.91, 0.31, 0.25), srgb(0.98, 0.42, 0.35), srgb(1.0, 0.78, 0.27),
         srgb(0.965, 0.961, 0.937), srgb(0.055, 0.06, 0.065), srgb(0.105, 0.11, 0.12)},
        {AppTheme::ocean, srgb(0.12, 0.46, 0.72), srgb(0.28, 0.67, 0.96), srgb(0.22, 0.70, 0.72),
         srgb(0.935, 0.965, 0.975), srgb(0.035, 0.073, 0.098), srgb(0.058, 0.12, 0.158)},
        {AppTheme::forest, srgb(0.20, 0.49, 0.32), srgb(0.34, 0.74, 0.47), srgb(0.74, 0.65, 0.25),
         srgb(0.944, 0.965, 0.935), srgb(0.038, 0.078, 0.052), srgb(0.07, 0.132, 0.088)},
        {AppTheme::lavender, srgb(0.48, 0.34, 0.69), srgb(0.70, 0.54, 0.96), srgb(0.91, 0.48, 0.65),
         srgb(0.958, 0.945, 0.975), srgb(0.068, 0.05, 0.092), srgb(0.118, 0.086, 0.155)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(rawValue(row.theme).toStdString());
        defaults().set(QStringLiteral("appTheme"), rawValue(row.theme));
        for (bool dark : {false, true}) {
            defaults().set(QStringLiteral("appDarkMode"), dark);
            EXPECT_EQ(AppPalette::accent(), dark ? row.accentDark : row.accentLight);
            EXPECT_EQ(AppPalette::supporting(), row.supporting);
            EXPECT_EQ(AppPalette::canvas(), dark ? row.canvasDark : row.canvasLight);
            EXPECT_EQ(AppPalette::card(), dark ? row.cardDark : QColor(Qt::white));
            // themeCard takes only the theme and follows the stored mode. themeAccent is given the
            // mode, so asking for the opposite of the stored one proves that the argument decides.
            EXPECT_EQ(themeCard(row.theme), dark ? row.cardDark : QColor(Qt::white));
            EXPECT_EQ(themeAccent(row.theme, !dark), dark ? row.accentLight : row.accentDark);
        }
    }
}

TEST_F(AppThemeTest, UnknownThemeTextsFallBackToClassic)
{
    // Near misses are as unknown as "sunset". The dark-mode key is never set in this test, so the
    // light classic colours are expected.
    for (const char* stored : {"", "Ocean", " ocean", "ocean ", "sunset"}) {
        defaults().set(QStringLiteral("appTheme"), QString::fromUtf8(stored));
        EXPECT_EQ(AppPalette::accent(), themeAccent(AppTheme::classic, false)) << stored;
        EXPECT_EQ(AppPalette::supporting(), themeSupporting(AppTheme::classic)) << stored;
        EXPECT_EQ(AppPalette::canvas(), themeCanvas(AppTheme::classic, false)) << stored;
    }
    defaults().remove(QStringLiteral("appTheme"));
    EXPECT_EQ(AppPalette::accent(), srgb(0.91, 0.31, 0.25));
    // A value of the wrong type reads as missing, not as a crash or a stale theme.
    defaults().set(QStringLiteral("appTheme"), 7);
    EXPECT_EQ(AppPalette::accent(), srgb(0.91, 0.31, 0.25));
}

TEST_F(AppThemeTest, EveryReadSeesTheCurrentSettings)
{
    defaults().set(QStringLiteral("appTheme"), QStringLiteral("lavender"));
    EXPECT_EQ(AppPalette::accent(), srgb(0.48, 0.34, 0.69));
    EXPECT_EQ(AppPalette::card(), QColor(Qt::white));
    // Only one key changes between two reads, first the theme and then the mode. A palette that
    // kept its first answer would still return the lavender accent or the white card.
    defaults().set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    EXPECT_EQ(AppPalette::accent(), srgb(0.12, 0.46, 0.72));
    defaults().set(QStringLiteral("appDarkMode"), true);
    EXPECT_EQ(AppPalette::card(), srgb(0.058, 0.12, 0.158));
    EXPECT_EQ(AppPalette::supporting(), srgb(0.22, 0.70, 0.72));
}

TEST_F(AppThemeTest, FixedColoursAndSoftTint)
{
    defaults().set(QStringLiteral("appTheme"), QStringLiteral("forest"));
    EXPECT_EQ(AppPalette::ink(), srgb(0.105, 0.135, 0.145));
    EXPECT_EQ(AppPalette::secondaryInk(), srgb(0.38, 0.41, 0.41));
    EXPECT_EQ(AppPalette::warning(), srgb(0.76, 0.16, 0.13));
    EXPECT_EQ(AppPalette::green(), srgb(0.24, 0.58, 0.39));
    // In light mode the soft tint is the forest canvas at 0.72 opacity. In dark mode it is white
    // at 0.08, with no trace of the theme.
    EXPECT_EQ(AppPalette::softTint(), srgb(0.944, 0.965, 0.935, 0.72));
    defaults().set(QStringLiteral("appDarkMode"), true);
    EXPECT_EQ(AppPalette::ink(), srgb(0.94, 0.96, 0.97));
    EXPECT_EQ(AppPalette::secondaryInk(), srgb(0.68, 0.72, 0.74));
    EXPECT_EQ(AppPalette::warning(), srgb(1.0, 0.39, 0.32));
    EXPECT_EQ(AppPalette::blue(), srgb(0.35, 0.65, 0.98));
    EXPECT_EQ(AppPalette::softTint(), srgb(1, 1, 1, 0.08));
}

TEST_F(AppThemeTest, MotionPresets)
{
    EXPECT_EQ(AppAnimation::appDropdown().durationMs, 220);
    EXPECT_EQ(AppAnimation::appDropdown().curve.type(), QEasingCurve::InOutQuad);
    // Comparing addresses and not values shows that both calls return the same object.
    EXPECT_EQ(&AppAnimation::appSwipe(), &AppAnimation::appSwipe());  // built once
    EXPECT_GT(AppAnimation::interruptiblePageSlide().durationMs, AppAnimation::appSwipe().durationMs);
    EXPECT_EQ(AppTransition::appSwipe().insertionEdge, platform::Edge::Trailing);
    EXPECT_EQ(AppTransition::appSwipe().removalEdge, platform::Edge::Leading);
    // The reverse transition swaps the two edges of the forward one.
    EXPECT_EQ(AppTransition::appSwipeReverse().insertionEdge, platform::Edge::Leading);
    EXPECT_EQ(AppTransition::appSwipeReverse().removalEdge, platform::Edge::Trailing);
    EXPECT_TRUE(AppTransition::appDropdown().fades);
    EXPECT_EQ(AppTransition::appDropdown().insertionEdge, platform::Edge::Top);
}
