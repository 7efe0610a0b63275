// The kit's stand-ins for stock controls read clearly in every theme and mode.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "kit/planner_layout.h"
#include "kit/rich_panels.h"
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

// A panel clicked as a whole is a button to assistive technology: its name, its hint, and a press
// that does what a click does (in the next turn, as a button's press); a disabled one does nothing.
TEST(KitControls, ClickablePanelIsAButtonToAssistiveTechnology)
{
    ClickablePanel panel(18, &AppPalette::card);
    panel.setAccessibleName(QStringLiteral("How grading works"));
    panel.setAccessibleDescription(QStringLiteral("Opens the guide"));
    int clicks = 0;
    QObject::connect(&panel, &ClickablePanel::clicked, [&] { ++clicks; });
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_TRUE(element && element->actionInterface());
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("How grading works"));
    EXPECT_EQ(element->text(QAccessible::Description), QStringLiteral("Opens the guide"));
    EXPECT_TRUE(element->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    panel.setEnabled(false);
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}
