// The kit's stand-ins for stock controls read clearly in every theme and mode.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "kit/planner_layout.h"
#include "kit/themed_widgets.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"
#include "support/fixtures.h"

TEST(KitControls, TrackOutlineAndFocusRingStandOutInEveryTheme)
{
    for (AppTheme theme : kAllAppThemes) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(rawValue(theme).toStdString() + (dark ? " dark" : " light"));
            testsupport::ThemeScope scope(rawValue(theme), dark);
            const QColor card = AppPalette::card();
            EXPECT_GE(contrastRatio(platform::blend(card, sliderTrackColor(), sliderTrackColor().alphaF()), card), 1.25);
            EXPECT_GE(contrastRatio(platform::blend(card, fieldBorderColor(), fieldBorderColor().alphaF()), card), 1.3);
            // A ring inside a button filled with the prominent fill never takes the fill's colour.
            const QColor ring = focusRingColor(prominentFill(), Qt::white);
            EXPECT_FALSE(colorsTooClose(ring, prominentFill()));
        }
    }
}

TEST(KitControls, DisabledSliderIsDrawnFaded)
{
    ThemedSlider slider;
    slider.setRange(0, 20);
    slider.setValue(20);
    slider.resize(200, 28);
    const QImage enabled = slider.grab().toImage();
    slider.setEnabled(false);
    const QImage disabled = slider.grab().toImage();
    // The filled track at the left end: the accent, then faded towards the card.
    const QColor on = enabled.pixelColor(20, 14);
    const QColor off = disabled.pixelColor(20, 14);
    EXPECT_NE(on, off);
    EXPECT_LT(std::abs(off.lightnessF() - AppPalette::card().lightnessF()),
              std::abs(on.lightnessF() - AppPalette::card().lightnessF()));
}

TEST(KitPlannerLayout, DefaultWithoutARootAndInheritedBelowOne)
{
    QWidget root;
    QWidget child(&root);
    EXPECT_EQ(plannerLayout(&child), (PlannerLayout{390, 820}));
    setPlannerLayout(&root, PlannerLayout{1180, 820});
    EXPECT_EQ(plannerLayout(&child), (PlannerLayout{1180, 820}));
}
