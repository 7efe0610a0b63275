/*
 * Drives the options screen as a user does: it shows the view, clicks, scrolls and presses keys,
 * then reads labels, cards and buttons back by object name. Harness holds the view and records
 * what its two callbacks report, so a test can act and then compare counts and candidate ids.
 * Cards exist only once they come near the visible part, so a test must scroll and let events run
 * before it asks for a far card. One further test covers the view shown while schedules are being
 * built.
 */
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "builder/views/schedule_building_view.h"
#include "builder/views/schedule_option_card_view.h"
#include "builder/views/schedule_options_view.h"
#include "catalog/app_theme.h"
#include "support/eventually.h"
#include "view_fixtures.h"

using namespace viewfixtures;

namespace {

// The callbacks capture this, so a Harness must stay where it was constructed; a moved one would
// leave them writing to the old object. The view is declared last and so destroyed first, while
// the members its callbacks use still exist.
struct Harness {
    int backs = 0;
    QStringList selected;
    std::unique_ptr<ScheduleOptionsView> view;

    Harness(const QList<TimetableCandidate>& candidates, bool limited, bool ranking, QSize size = QSize(420, 800))
    {
        view = std::make_unique<ScheduleOptionsView>(
            candidates, limited, QList<TimeExclusion>{}, ranking, PreferredClassTime::none, false, false, false,
            [this] { ++backs; }, [this](const TimetableCandidate& c) { selected << c.id; });
        // The size is set before showing, so that the first layout, and the cards built for it,
        // already use the final height.
        view->resize(size);
        view->show();
        QApplication::processEvents();
    }

    // The name must belong to a QLabel inside the view, since the result of the search is used
    // unchecked.
    QString text(const char* name) const { return view->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // Numbers start at 1. The result is null while that card has not been built, which some tests
    // check for.
    ScheduleOptionCardView* card(int number) const
    {
        return view->findChild<ScheduleOptionCardView*>(QStringLiteral("scheduleOptionCard%1").arg(number));
    }
    void click(QWidget* w) const
    {
        // ASSERT only leaves this helper, not the calling test, which goes on with its own checks.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
};

}  // namespace

TEST(ScheduleOptionsView, OneRankedOptionIsCardOneAndSelectsItsCandidate)
{
    const TimetableCandidate only = twoCourseCandidate(0.87);
    Harness h({only}, false, true);
    EXPECT_EQ(h.text("resultsHeading"), "RANKED BEST MATCHES");
    EXPECT_EQ(h.text("resultsTitle"), "1 schedules work");
    EXPECT_EQ(h.text("resultsDescription"), "Options are ordered using your schedule-ranking preferences.");
    EXPECT_FALSE(h.view->findChild<QWidget*>("noResultsCard")->isVisible());

    ScheduleOptionCardView* card = h.card(1);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // The score 0.87 reads as 87%. The two courses meet on Monday and Wednesday and on Tuesday and
    // Thursday, which makes 4 days.
    EXPECT_TRUE(card->accessibleName().startsWith("Ranked schedule option 1, 87%, 4 days"));
    h.click(card);
    EXPECT_EQ(h.selected, QStringList({only.id}));

    h.click(h.view->findChild<QWidget*>("backButton"));
    EXPECT_EQ(h.backs, 1);
    EXPECT_EQ(h.view->findChild<QWidget*>("backButton")->accessibleName(), "Back to course picker");
}

TEST(ScheduleOptionsView, TwoHundredOptionsAreBuiltAsTheyScrollIntoView)
{
    const auto candidates = manyCandidates(200);
    Harness h(candidates, true, false);
    EXPECT_EQ(h.text("resultsHeading"), "OPTIONS FOUND");
    EXPECT_EQ(h.text("resultsTitle"), "Showing 200 schedules");

    // Counts afresh at each call by searching the view's children, so it follows cards made after
    // scrolling.
    const auto built = [&] { return h.view->findChildren<ScheduleOptionCardView*>().size(); };
    EXPECT_GE(built(), 2);
    // The bound is loose because the number built depends on card and window height; it only has
    // to stay far below 200.
    EXPECT_LT(built(), 20);
    EXPECT_EQ(h.card(200), nullptr);

    QScrollBar* bar = h.view->scrollArea()->verticalScrollBar();
    // Jumps straight to the end. The bound of 40 further down shows that the cards passed over
    // were not built on the way.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ScheduleOptionCardView* last = h.card(200);
    ASSERT_NE(last, nullptr);
    EXPECT_LT(built(), 40);
    EXPECT_EQ(last->candidate().id, candidates[199].id);
    // The last card lies fully inside the viewport at the bottom, above the bottom space.
    const int faceBottom = last->mapTo(h.view->scrollArea()->viewport(), QPoint(0, 0)).y() +
                           ScheduleOptionCardView::shadowMargins().top() + int(last->cardLayout().height);
    // The card widget is larger than its visible face because of the shadow. The sum above
    // therefore starts at the widget's top, adds the top shadow margin to reach the face, then
    // adds the face height. That edge must end 28 pixels above the viewport's bottom.
    EXPECT_EQ(faceBottom, h.view->scrollArea()->viewport()->height() - 28);
    h.click(last);
    EXPECT_EQ(h.selected, QStringList({candidates[199].id}));

    // Numbers follow list order wherever the cards were built.
    for (int number : {1, 2, 199, 200}) {
        // Which cards are present after the jump is left open; those that are must hold the
        // candidate at their number minus one.
        if (auto* c = h.card(number)) {
            EXPECT_EQ(c->candidate().id, candidates[number - 1].id);
        }
    }
}

TEST(ScheduleOptionsView, EmptyResultsShowTheEmptyStateAndItsHint)
{
    const struct {
        bool limited;
        const char *heading, *title, *hint;
    } cases[] = {
        {false, "NO CLASHES OR BLOCKED TIMES", "No schedules work",
         "Remove one course or return to the picker and choose an alternative."},
        {true, "SEARCH LIMIT REACHED", "Try fewer courses",
         "Remove one course to reduce the number of combinations, then try again."},
    };
    for (const auto& c : cases) {
        Harness h({}, c.limited, true);
        EXPECT_EQ(h.text("resultsHeading"), c.heading);
        EXPECT_EQ(h.text("resultsTitle"), c.title);
        EXPECT_EQ(h.text("noResultsHint"), c.hint);
        EXPECT_TRUE(h.view->findChild<QWidget*>("noResultsCard")->isVisible());
        EXPECT_FALSE(h.view->findChild<QWidget*>("optionCardList")->isVisible());
        // The button in the empty state reports through the same callback as the back button, so
        // it raises backs and selects nothing.
        h.click(h.view->findChild<QWidget*>("editCoursesButton"));
        EXPECT_EQ(h.backs, 1);
        EXPECT_TRUE(h.selected.isEmpty());
    }
}

TEST(ScheduleOptionsView, NewResultsReplaceTheCards)
{
    // A host that answers a selection by emptying the screen at once, from inside the click.
    std::unique_ptr<ScheduleOptionsView> view;
    int selections = 0;
    // The callback captures the view variable by reference, which is why it is declared before the
    // view is made. It runs while the clicked card is still handling the mouse event, so replacing
    // the results must not destroy that card under its own handler.
    view = std::make_unique<ScheduleOptionsView>(
        manyCandidates(2), false, QList<TimeExclusion>{}, false, PreferredClassTime::none, false, false, false, [] {},
        [&](const TimetableCandidate&) {
            ++selections;
            view->setResults({}, false, {}, false, PreferredClassTime::none, false, false, false);
        });
    view->resize(420, 800);
    view->show();
    QApplication::processEvents();
    auto* first = view->findChild<ScheduleOptionCardView*>("scheduleOptionCard1");
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    // Delivers pending deferred deletes now, so that a card removed through deleteLater is gone
    // before the children are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(view->findChild<QWidget*>("noResultsCard")->isVisible());
    EXPECT_TRUE(view->findChildren<ScheduleOptionCardView*>().isEmpty());

    Harness h({}, false, false);
    // The opposite change, from empty to filled. Ranking and preference change as well, and the
    // ending "morning fit 50%", from the fixture's 0.5, shows that the new preference reached the
    // cards.
    h.view->setResults(manyCandidates(3), false, {}, true, PreferredClassTime::morning, false, false, false);
    QApplication::processEvents();
    EXPECT_EQ(h.text("resultsTitle"), "3 schedules work");
    EXPECT_FALSE(h.view->findChild<QWidget*>("noResultsCard")->isVisible());
    ASSERT_NE(h.card(3), nullptr);
    EXPECT_TRUE(h.card(3)->accessibleName().endsWith(", morning fit 50%"));
}

TEST(ScheduleOptionsView, EditCoursesCapsuleIsInkInLightModeAndAccentInDarkMode)
{
    Harness h({}, false, false);
    QWidget* button = h.view->findChild<QWidget*>("editCoursesButton");
    ASSERT_NE(button, nullptr);
    // Takes a pixel near the left end at half height, where a capsule is widest, to hit its fill
    // and not the label. Each call renders the button again, so it shows the mode set just before.
    auto sample = [&] { return button->grab().toImage().pixelColor(6, button->height() / 2); };
    auto& defaults = platform::UserDefaults::standard();
    defaults.set("appDarkMode", false);
    const QColor light = sample();
    defaults.set("appDarkMode", true);
    const QColor dark = sample();
    const QColor accent = AppPalette::accent();
    // The defaults store is shared by the whole process, so the key is removed before the checks
    // and later tests do not inherit dark mode.
    defaults.remove("appDarkMode");
    const QColor ink = AppPalette::ink();
    // A tolerance of 0.02 is about 5 steps of 255, enough for small rendering differences.
    EXPECT_NEAR(light.redF(), ink.redF(), 0.02);
    EXPECT_NEAR(light.blueF(), ink.blueF(), 0.02);
    EXPECT_NEAR(dark.redF(), accent.redF(), 0.02);
    EXPECT_NEAR(dark.greenF(), accent.greenF(), 0.02);
}

TEST(ScheduleBuildingView, SaysHowManyCoursesAreCombined)
{
    ScheduleBuildingView view(1);
    EXPECT_EQ(view.findChild<QLabel*>("buildingMessage")->text(),
              "Checking section combinations across 1 courses for time conflicts.");
    view.setCourseCount(7);
    EXPECT_EQ(view.findChild<QLabel*>("buildingMessage")->text(),
              "Checking section combinations across 7 courses for time conflicts.");
    EXPECT_EQ(view.findChild<QLabel*>("buildingTitle")->text(), "Building your options");
    EXPECT_TRUE(view.findChildren<QAbstractButton*>().isEmpty());  // nothing to cancel or go back with
}

TEST(ScheduleOptionsView, KeyboardChoosesAndTabsInCardOrder)
{
    Harness h(manyCandidates(40), false, true, QSize(420, 700));
    QScrollBar* bar = h.view->scrollArea()->verticalScrollBar();
    // Cards are made as they come near the view: the last ones first, then the middle ones.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    int checked = 0;
    for (int n = 1; n < 40; ++n) {
        ScheduleOptionCardView* card = h.card(n);
        // Only neighbours that are both built can be compared; a gap in the built range is
        // skipped.
        ScheduleOptionCardView* next = h.card(n + 1);
        if (!card || !next)
            continue;
        QWidget* after = card->nextInFocusChain();
        // Other focusable widgets may lie between two cards, so the walk passes over them. The
        // focus chain is a ring, and coming back to the starting card ends the loop.
        while (after && !qobject_cast<ScheduleOptionCardView*>(after) && after != card)
            after = after->nextInFocusChain();
        EXPECT_EQ(after, next) << n;
        ++checked;
    }
    // Keeps the test from passing with hardly a pair compared, as the loop above skips missing
    // cards without complaint.
    EXPECT_GT(checked, 5);

    // Return and Enter choose the focused card, as Space does.
    ScheduleOptionCardView* card = h.card(20);
    ASSERT_NE(card, nullptr);
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    // Waits because the selection may arrive in a later turn of the event loop. The counts 1 and
    // then 2 show that each key chooses once.
    ASSERT_EVENTUALLY_EQ(h.selected.size(), 1);
    QTest::keyClick(card, Qt::Key_Enter);
    ASSERT_EVENTUALLY_EQ(h.selected.size(), 2);
}

TEST(ScheduleOptionsView, TheResultIsReadWithTheBackButtonTheScreenOpensOn)
{
    const struct {
        int count;
        const char* said;
    } cases[] = {
        {3, "3 schedules work. Options are ordered using your schedule-ranking preferences."},
        {0, "No schedules work. Every available section combination has a class conflict or overlaps a blocked time."},
    };
    for (const auto& c : cases) {
        // A count of 0 gives an empty list, so both rows take the same path. Ranking is on for
        // both, yet the empty result does not mention it.
        Harness h(manyCandidates(c.count), false, true);
        QAbstractButton* back = h.view->backButton();
        EXPECT_EQ(back->accessibleDescription(), c.said);
        // Said once, where the focus lands; the button reads as itself after.
        QApplication::setActiveWindow(h.view.get());
        back->setFocus();
        ASSERT_EVENTUALLY(back->hasFocus());
        back->clearFocus();
        EXPECT_EQ(back->accessibleDescription(), "");
    }
}
