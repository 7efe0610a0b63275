/*
 * Tests the ranking settings in two layers: the plain rules that turn settings into control states
 * and texts, and the real page inside a SettingsView. RankingHarness supplies the page with local
 * bindings, so a test can operate a control and then read the stored value, or the other way
 * round. Widgets are found by object name, which makes those names part of what the tests rely on.
 * The screen-reader, colour and link tests check what reaches the user outside the bindings.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QSlider>
#include <QTest>

#include "builder/views/preferred_time_window_editor.h"
#include "builder/views/ranking_weight_slider.h"
#include "kit/reveal_box.h"
#include "kit/settings_kit.h"
#include "catalog/app_theme.h"
#include "support/fixtures.h"
#include "platform/ui/link_opener.h"
#include "settings/model/ranking_settings.h"
#include "settings/views/ranking_page.h"
#include "settings/views/settings_view.h"

namespace {

namespace R = RankingSettings;
using P = PreferredClassTime;

TEST(RankingRules, WhatShowsAndWhatCanChange)
{
    struct Case {
        bool ranks;
        P time;
        R::ControlStates expected;
    };
    // Of the five flags after the opacity, the third depends only on whether a preferred time is
    // chosen, and the other four only on whether ranking is on. So with ranking off and a morning
    // time, just the third stays true.
    const Case cases[] = {
        {true, P::none, {1.0, true, true, false, true, true}},
        {true, P::morning, {1.0, true, true, true, true, true}},
        {true, P::afternoon, {1.0, true, true, true, true, true}},
        {false, P::none, {0.72, false, false, false, false, false}},
        {false, P::morning, {0.72, false, false, true, false, false}},
        {false, P::afternoon, {0.72, false, false, true, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::controlStates(c.ranks, c.time), c.expected) << c.ranks << " " << rawValue(c.time).toStdString();
    EXPECT_EQ(R::windowTitle(P::morning), "Morning window");
    EXPECT_EQ(R::windowTitle(P::none), "");
}

TEST(RankingRules, ThresholdTextsInTwoLocalesAndAtTheEnds)
{
    // Locales are passed in explicitly, so the results do not change with the machine's own.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(R::thresholdValueText(2.5, us), "2.5 / 5");
    EXPECT_EQ(R::thresholdValueText(2.5, de), "2,5 / 5");
    EXPECT_EQ(R::thresholdAccessibilityValue(2.5, us), "Below 2.5 out of 5");
    // Slider positions are tenths of the threshold: 10 is 1.0, 25 is 2.5 and 40 is 4.0.
    EXPECT_EQ(R::thresholdValueText(R::thresholdFromSliderPosition(10), us), "1.0 / 5");
    EXPECT_EQ(R::thresholdValueText(R::thresholdFromSliderPosition(40), us), "4.0 / 5");
    EXPECT_EQ(R::thresholdValueText(3, us), "3.0 / 5");
    EXPECT_EQ(R::thresholdSliderPosition(2.5), 25);
    // Out of range is held at the top position, and NaN gets the position of 2.5. NaN needs a case
    // of its own, since converting it to an integer is undefined in C++.
    EXPECT_EQ(R::thresholdSliderPosition(9.0), 40);
    EXPECT_EQ(R::thresholdSliderPosition(std::nan("")), 25);
    EXPECT_EQ(R::ratingSiteUrl().toString(), "https://www.ratemyprofessors.com/search/professors/0000?q=*");
}

// Holds the bindings together with a shown view built on them. The algorithm callback captures
// `this`, so a harness must not be copied or moved.
struct RankingHarness {
    SettingsViewFields f;
    std::unique_ptr<SettingsView> view;
    int algorithmCalls = 0;

    RankingHarness(bool ranks = true, P time = P::none)
    {
        // Opens the view directly on the ranking page, so no test has to navigate there.
        f.selectedPage = platform::Binding<std::optional<SettingsPage>>::local(SettingsPage::ranking);
        f.ranksScheduleOptions = platform::Binding<bool>::local(ranks);
        f.scheduleDistributionWeight = platform::Binding<double>::local(60);
        f.professorRatingWeight = platform::Binding<double>::local(40);
        f.preferredClassTime = platform::Binding<P>::local(time);
        f.timePreferenceWeight = platform::Binding<double>::local(50);
        // Times are minutes since midnight: 480 is 8:00, 720 is 12:00 and 1020 is 17:00.
        f.morningStartMinutes = platform::Binding<qint64>::local(480);
        f.morningEndMinutes = platform::Binding<qint64>::local(720);
        f.afternoonStartMinutes = platform::Binding<qint64>::local(720);
        f.afternoonEndMinutes = platform::Binding<qint64>::local(1020);
        f.penalizesLowRatedProfessors = platform::Binding<bool>::local(true);
        f.highlightsLowRatedProfessors = platform::Binding<bool>::local(false);
        f.lowProfessorRatingThreshold = platform::Binding<double>::local(2.5);
        f.onShowAlgorithm = [this] { ++algorithmCalls; };
        view = std::make_unique<SettingsView>(f);
        view->resize(700, 1600);
        view->show();
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        // Gives null when no child has both this name and this type.
        return view->topLayer()->findChild<T*>(name);
    }
    double opacity() const
    {
        // A missing or disabled effect counts as 1.0, since the card is then painted at full
        // opacity.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(find("rankingCard")->graphicsEffect());
        return effect && effect->isEnabled() ? effect->opacity() : 1.0;
    }
};

TEST(RankingPage, ChipsShowTheTimeItemsAndKeepTheirValues)
{
    RankingHarness h;
    EXPECT_EQ(h.opacity(), 1.0);
    EXPECT_TRUE(h.find<TimeChoiceChip>("timeChip.none")->isChecked());
    EXPECT_FALSE(h.find<RevealBox>("timeWindowBox")->isRevealed());

    h.find<TimeChoiceChip>("timeChip.morning")->click();
    EXPECT_EQ(h.f.preferredClassTime.value(), P::morning);
    auto* editorBox = h.find<RevealBox>("timeWindowBox");
    EXPECT_TRUE(editorBox->isRevealed());
    EXPECT_TRUE(editorBox->isAnimating());  // slides in
    auto* editor = h.find<PreferredTimeWindowEditor>("timeWindowEditor");
    // The picker shows the stored 480 minutes as 8:00.
    EXPECT_EQ(editor->startPicker()->time(), QTime(8, 0));
    // Counts the checked chips over the whole layer, since checking one chip must have unchecked
    // the one before.
    int checked = 0;
    for (auto* chip : h.view->topLayer()->findChildren<TimeChoiceChip*>())
        checked += chip->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    h.find<TimeChoiceChip>("timeChip.afternoon")->click();
    // The editor is looked up again instead of reusing the pointer, so the test holds whether the
    // page keeps the editor or builds a new one for the other time. 720 minutes show as 12:00.
    EXPECT_EQ(h.find<PreferredTimeWindowEditor>("timeWindowEditor")->startPicker()->time(), QTime(12, 0));
    h.find<TimeChoiceChip>("timeChip.none")->click();
    EXPECT_EQ(h.f.preferredClassTime.value(), P::none);
    EXPECT_FALSE(editorBox->isRevealed());
    // Going back to no preference hides the window but leaves its start and the weight stored,
    // ready for the next choice.
    EXPECT_EQ(h.f.morningStartMinutes.value(), 480);
    EXPECT_EQ(h.f.timePreferenceWeight.value(), 50);
}

TEST(RankingPage, RankingOffFadesTheCardAndLeavesTheRightControlsWorking)
{
    // Starts with a morning time so that the window editor is open when ranking goes off: it must
    // stay visible and only stop taking input.
    RankingHarness h(true, P::morning);
    QTest::mouseClick(h.find<QAbstractButton>("rankingSwitch"), Qt::LeftButton);
    EXPECT_FALSE(h.f.ranksScheduleOptions.value());
    EXPECT_DOUBLE_EQ(h.opacity(), 0.72);
    EXPECT_FALSE(h.find("balanceWeight")->isEnabled());
    EXPECT_FALSE(h.find("timeChip.afternoon")->isEnabled());
    // isEnabledTo() takes in the parents up to the view but not the view itself, so a disabled
    // container in between is noticed too.
    EXPECT_FALSE(h.find("timeWindowEditor")->isEnabledTo(h.view.get()));
    EXPECT_TRUE(h.find<RevealBox>("timeWindowBox")->isRevealed());
    auto* penalize = h.find<QAbstractButton>("penalizeRowSwitch");
    EXPECT_FALSE(penalize->isEnabled());
    // Disabling must not change the setting: the switch still shows its stored "on".
    EXPECT_TRUE(penalize->isChecked());
    // Always usable: the algorithm row, the highlight switch, the threshold and the header switch.
    h.find<QAbstractButton>("algorithmRow")->click();
    // click() does nothing on a disabled button, so the count also proves that the row is enabled.
    EXPECT_EQ(h.algorithmCalls, 1);
    h.find<QAbstractButton>("highlightRowSwitch")->click();
    EXPECT_TRUE(h.f.highlightsLowRatedProfessors.value());
    auto* slider = h.find<QSlider>("thresholdSlider");
    EXPECT_TRUE(slider->isEnabledTo(h.view.get()));
    slider->setValue(31);
    // Position 31 is stored as 3.1, and the label follows.
    EXPECT_DOUBLE_EQ(h.f.lowProfessorRatingThreshold.value(), 3.1);
    EXPECT_EQ(h.find<QLabel>("thresholdValue")->text(), "3.1 / 5");
    QTest::mouseClick(h.find<QAbstractButton>("rankingSwitch"), Qt::LeftButton);
    EXPECT_EQ(h.opacity(), 1.0);
    EXPECT_TRUE(penalize->isEnabled());
}

// Low-rating protection speaks in the warning colour, not the theme's accent (green in Forest).
// A screen reader says a slider's value as the words the page gives it, not the slider's position
// ("26", "13"), and reads and sets the number on the setting's own scale.
TEST(RankingPage, SlidersReadTheirValuesInWords)
{
    RankingHarness h;
    // `position` and `positionSet` are raw slider steps; the numbers between them are on the
    // setting's own scale, as a screen reader gets them.
    struct Case {
        QSlider* slider;
        int position;
        QString words;
        double number, minimum, maximum, step;
        double setTo;
        int positionSet;
    };
    // The threshold moves in tenths, so 26 reads as 2.6 and setting 3.4 lands on 34. The balance
    // moves in steps of 5 percent, so 13 reads as 65 and setting 40 lands on 8.
    const Case cases[] = {
        {h.find<QSlider>("thresholdSlider"), 26, QStringLiteral("Below 2.6 out of 5"), 2.6, 1.0, 4.0, 0.1, 3.4, 34},
        {h.find("balanceWeight")->findChild<QSlider*>("weightSlider"), 13, QStringLiteral("65 percent emphasis"), 65, 0,
         100, 5, 40, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        ASSERT_TRUE(c.slider);
        c.slider->setValue(c.position);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(c.slider);
        EXPECT_EQ(element->text(QAccessible::Value), c.words);
        // The words must come through the text interface as well as through the Value text, since
        // a reader may ask for either.
        ASSERT_TRUE(element->textInterface());
        EXPECT_EQ(element->textInterface()->text(0, element->textInterface()->characterCount()), c.words);
        EXPECT_TRUE(element->text(QAccessible::Description).isEmpty());
        ASSERT_TRUE(element->valueInterface());
        EXPECT_NEAR(element->valueInterface()->currentValue().toDouble(), c.number, 1e-9);
        EXPECT_NEAR(element->valueInterface()->minimumValue().toDouble(), c.minimum, 1e-9);
        EXPECT_NEAR(element->valueInterface()->maximumValue().toDouble(), c.maximum, 1e-9);
        EXPECT_NEAR(element->valueInterface()->minimumStepSize().toDouble(), c.step, 1e-9);
        // The number has to be converted back to a position: taken as it is, 40 would lie beyond
        // the balance slider's last step, 100 / 5 = 20.
        element->valueInterface()->setCurrentValue(c.setTo);
        EXPECT_EQ(c.slider->value(), c.positionSet);
    }
    // Values set through the accessibility interface reach the stored settings like those set by
    // hand.
    EXPECT_DOUBLE_EQ(h.f.lowProfessorRatingThreshold.value(), 3.4);
    EXPECT_DOUBLE_EQ(h.f.scheduleDistributionWeight.value(), 40);
}

// Compares pixels of the drawn controls with the palette, in the light and the dark form of one
// theme.
TEST(RankingPage, ProtectionSwitchesAndThresholdTrackTakeTheWarningColour)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Made before the harness, so the widgets are built under this theme and are gone again
        // before the scope ends.
        testsupport::ThemeScope scope(rawValue(AppTheme::forest), dark);
        RankingHarness h;
        // The harness starts with this switch off; both have to be on for their tracks to show the
        // "on" colour.
        h.find<QAbstractButton>("highlightRowSwitch")->click();
        ASSERT_TRUE(h.f.highlightsLowRatedProfessors.value());
        // Adds up the differences of the three channels and allows up to 23 in all: (10, 10, 3) is
        // near, (8, 8, 8) with 24 is not.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
        };
        for (const char* name : {"penalizeRowSwitch", "highlightRowSwitch"}) {
            auto* toggle = h.find(name);
            ASSERT_TRUE(toggle);
            // The track beside the knob, which sits at the trailing end while on.
            const QColor track = toggle->grab().toImage().pixelColor(9, toggle->height() / 2);
            // Checked against both colours, because a warning colour close to the accent would let
            // a wrongly coloured track pass.
            EXPECT_TRUE(near(track, AppPalette::warning())) << name << " " << track.name().toStdString();
            EXPECT_FALSE(near(track, AppPalette::accent())) << name;
        }
        auto* slider = h.find<QSlider>("thresholdSlider");
        // At the maximum the filled part reaches past the middle, so the centre pixel is fill and
        // not knob or empty track.
        slider->setValue(40);
        const QColor filled = slider->grab().toImage().pixelColor(slider->width() / 2, slider->height() / 2);
        EXPECT_TRUE(near(filled, AppPalette::warning())) << filled.name().toStdString();
    }
}

// For a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_settings --gtest_filter='*RankingScreenshots*'
TEST(RankingPage, RankingScreenshots)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    for (const bool dark : {false, true}) {
        testsupport::ThemeScope scope(rawValue(AppTheme::forest), dark);
        for (const int width : {1180, 700}) {
            // A new harness for each theme and width, so no picture carries over state from the
            // one before.
            RankingHarness h;
            h.f.highlightsLowRatedProfessors.set(true);
            h.view->resize(width, 1600);
            // Lets the pending layout work of the resize finish before positions are measured
            // below.
            QApplication::processEvents();
            QWidget* panel = h.find("thresholdPanel");
            QWidget* card = h.find("rankingCard");
            // Cuts out the card's full width from 40 pixels above the penalty row to 60 below the
            // threshold panel. Both positions are mapped into the card's coordinates, which is
            // what grab() expects.
            const QRect area(QPoint(0, h.find("penalizeRow")->mapTo(card, QPoint()).y() - 40),
                             QPoint(card->width(), panel->mapTo(card, QPoint()).y() + panel->height() + 60));
            // save() does not create folders, so the one named in the variable has to exist.
            card->grab(area).save(QStringLiteral("%1/ranking-protection-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(width));
        }
    }
}

TEST(RankingPage, TheLinkOpensTheRatingSearch)
{
    RankingHarness h;
    QList<QUrl> opened;
    platform::setLinkOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    h.find<QAbstractButton>("ratingSiteLink")->click();
    // Removes the opener, which refers to the local list, before that list goes out of scope.
    platform::setLinkOpener({});
    // Comparing whole lists also checks that one click opens the address just once.
    EXPECT_EQ(opened, QList<QUrl>{R::ratingSiteUrl()});
}

}  // namespace
