// Pure rules of the planner window: confetti geometry, texts, tabs, screen priority and layout.
#include <QColor>
#include <gtest/gtest.h>

#include "shell/campus_map_placeholder_view.h"
#include "shell/confetti.h"
#include "shell/navigation_tabs.h"
#include "shell/overlay_stack.h"
#include "shell/planner_navigation.h"
#include "shell/planner_texts.h"
#include "shell/week_overview_page.h"

TEST(Confetti, PiecesFollowTheirIndex)
{
    // Six colors for 42 pieces, so colors repeat: piece 6 is expected to take color 0 again and
    // piece 7 color 1.
    const QList<QColor> colors = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    const double w = 400, h = 800;
    const QList<ConfettiPiece> pieces = confettiPieces(QSizeF(w, h), colors);
    // Stops the test on a wrong count, because the checks below index the list directly, up to
    // piece 41.
    ASSERT_EQ(pieces.size(), 42);
    struct Row {
        int index;
        int color;
        QSizeF size;
        double drift;  // × W
        double below;  // vertical drift beyond 0.82 H
        double turn;
        double delay;
    };
    // The rows fit simple cycles of the index i. Delay is 0.025 × (i mod 7) and turn is 300 + 95 ×
    // (i mod 7), so piece 6 has 0.15 and 870 and piece 7 starts over at 0 and 300. The extra fall
    // is 31 × i mod 90: piece 3 gives 93 − 90 = 3. Width is 7 when i is a multiple of 3, otherwise
    // 10; height is 13 for even i and 8 for odd.
    const Row rows[] = {
        {0, 0, {7, 13}, -0.475, 0, 300, 0},   {1, 1, {10, 8}, -0.0285, 31, 395, 0.025},
        {2, 2, {10, 13}, 0.418, 62, 490, 0.05}, {3, 3, {7, 8}, -0.095, 3, 585, 0.075},
        {6, 0, {7, 13}, 0.285, 6, 870, 0.15},  {7, 1, {10, 8}, -0.228, 37, 300, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        const ConfettiPiece& p = pieces[r.index];
        EXPECT_EQ(p.color, colors[r.color]);
        EXPECT_EQ(p.size, r.size);
        // Half the width of 400, and a fixed 82 from the top that does not scale with the height.
        EXPECT_EQ(p.start, QPointF(200, 82));
        EXPECT_NEAR(p.horizontalDrift, r.drift * w, 1e-9);
        // For piece 2 this is 0.82 × 800 + 62 = 718, measured from the start point and not from
        // the top of the area.
        EXPECT_NEAR(p.verticalDrift, 0.82 * h + r.below, 1e-9);
        EXPECT_DOUBLE_EQ(p.turnDegrees, r.turn);
        EXPECT_NEAR(p.delaySeconds, r.delay, 1e-12);
    }
    // The same area gives the same pattern on every burst.
    const QList<ConfettiPiece> again = confettiPieces(QSizeF(w, h), colors);
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(again[i].horizontalDrift, pieces[i].horizontalDrift);
}

TEST(Confetti, FlightStartsTogetherAndEndsFaded)
{
    const QList<ConfettiPiece> pieces = confettiPieces(QSizeF(300, 100), confettiColors());
    for (const ConfettiPiece& p : pieces) {
        const ConfettiFrame start = confettiFrame(p, 0);
        EXPECT_EQ(start.center, QPointF(150, 82));  // 82 below the top even in a small area
        EXPECT_EQ(start.opacity, 1.0);
        // Pieces with a delay must also have finished by this time, so the total has to cover the
        // longest delay as well as the flight itself.
        const ConfettiFrame end = confettiFrame(p, kConfettiTotalSeconds);
        EXPECT_NEAR(end.center.x(), 150 + p.horizontalDrift, 1e-6);
        EXPECT_NEAR(end.center.y(), 82 + p.verticalDrift, 1e-6);
        EXPECT_NEAR(end.rotationDegrees, p.turnDegrees, 1e-6);
        EXPECT_NEAR(end.opacity, 0.0, 1e-9);
    }
    // Piece 6 waits 0.15 s before it moves.
    EXPECT_EQ(confettiFrame(pieces[6], 0.149).center, QPointF(150, 82));
    // The argument is a share of the flight, not seconds. The three values fit full opacity up to
    // 0.82 and then a straight fade: (1 − 0.91) / 0.18 = 0.5.
    EXPECT_EQ(confettiOpacity(0.5), 1.0);
    EXPECT_NEAR(confettiOpacity(0.91), 0.5, 1e-9);
    EXPECT_EQ(confettiOpacity(1.0), 0.0);
}

TEST(Confetti, TriggerStartsABurstOnlyWhenPositive)
{
    ConfettiBurstView view;
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    // Zero and negative triggers are tried before any burst runs, so isPlaying() can only turn
    // true here if one of them wrongly starts a burst.
    view.setTrigger(0);
    EXPECT_FALSE(view.isPlaying());
    view.setTrigger(-3);
    EXPECT_FALSE(view.isPlaying());
    view.setTrigger(1);
    EXPECT_TRUE(view.isPlaying());
    view.setTrigger(2);  // a new burst replaces the running one
    EXPECT_TRUE(view.isPlaying());
}

TEST(PlannerTexts, WeekTitlesAndDurations)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The argument is the first day and the title ends six days later. Inside one month the dash
    // has no spaces and the month appears once; across months both are named, and no year is shown
    // even from December to January.
    EXPECT_EQ(weekRangeTitle(QDate(2026, 9, 7), us), QStringLiteral("Sep 7\u201313"));
    EXPECT_EQ(weekRangeTitle(QDate(2026, 8, 31), us), QStringLiteral("Aug 31 \u2013 Sep 6"));
    EXPECT_EQ(weekRangeTitle(QDate(2026, 12, 28), us), QStringLiteral("Dec 28 \u2013 Jan 3"));
    // Minutes are dropped when zero, but hours stay, so 0 gives "0h" and 45 gives "0h 45m". Hours
    // do not roll over into days: 1500 / 60 = 25.
    const std::pair<qint64, const char*> durations[] = {{0, "0h"},      {45, "0h 45m"}, {59, "0h 59m"}, {60, "1h"},
                                                        {61, "1h 1m"},  {90, "1h 30m"}, {600, "10h"},   {1500, "25h"}};
    for (const auto& [minutes, text] : durations)
        EXPECT_EQ(durationText(minutes), QString::fromLatin1(text)) << minutes;
    EXPECT_EQ(weekSummaryLine(1, 75), QStringLiteral("1 events  \u2022  1h 15m scheduled"));
    EXPECT_EQ(weekSummaryLine(0, 0), QStringLiteral("0 events  \u2022  0h scheduled"));
    EXPECT_EQ(courseCountText(0), QStringLiteral("0 courses in your timetable"));
    EXPECT_EQ(courseCountText(1), QStringLiteral("1 course in your timetable"));
    // No thousands separator is put in the number.
    EXPECT_EQ(courseCountText(1234), QStringLiteral("1234 courses in your timetable"));
    EXPECT_EQ(agendaCountText(0), QStringLiteral("0 events"));
    EXPECT_EQ(agendaCountText(1), QStringLiteral("1 event"));
    EXPECT_EQ(dayEventsAccessibilityValue(1), QStringLiteral("1 events"));
}

TEST(NavigationTabs, PagesBelongToTabsAndTabsReopenTheirLastPage)
{
    EXPECT_EQ(primaryTab(SchedulePage::month), PrimaryNavigationTab::schedule);
    EXPECT_EQ(primaryTab(SchedulePage::grades), PrimaryNavigationTab::tasks);
    EXPECT_EQ(primaryTab(SchedulePage::map), PrimaryNavigationTab::map);
    // The second argument is the schedule tab's last page and the third the tasks tab's. The map
    // tab has one page to open, so it ignores both.
    EXPECT_EQ(pageOpenedBy(PrimaryNavigationTab::schedule, SchedulePage::month, SchedulePage::grades), SchedulePage::month);
    EXPECT_EQ(pageOpenedBy(PrimaryNavigationTab::tasks, SchedulePage::month, SchedulePage::grades), SchedulePage::grades);
    EXPECT_EQ(pageOpenedBy(PrimaryNavigationTab::map, SchedulePage::month, SchedulePage::grades), SchedulePage::map);
    // Raw values match by exact case; an unknown one gives nullopt, not a default tab.
    EXPECT_EQ(primaryNavigationTabFromRawValue(QStringLiteral("Map")), PrimaryNavigationTab::map);
    EXPECT_EQ(primaryNavigationTabFromRawValue(QStringLiteral("map")), std::nullopt);
    EXPECT_EQ(pageHeaderTexts(SchedulePage::month).title, QStringLiteral("A month at a glance"));
    EXPECT_EQ(pageHeaderTexts(SchedulePage::map).kicker, QStringLiteral("ORVANE CAMPUS"));
}

TEST(OverlayStack, OneScreenByFixedPriority)
{
    PlannerState s;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::home);
    // Flags are added and never cleared, so each expectation shows that the newest flag outranks
    // all those set before it. The order of these steps is the priority order, lowest first.
    s.isShowingScheduleOptions = true;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::options);
    s.isBuildingSchedule = true;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::building);
    s.isPickingCourses = true;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::coursePicker);
    s.isChoosingSetupMethod = true;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::setupChoice);
    s.isShowingSettings = true;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::settings);
    s.isShowingAlgorithmExplanation = true;
    EXPECT_EQ(plannerScreen(s), PlannerScreen::algorithmExplanation);
    s.selectedCourseEvent = ScheduleEvent{};
    EXPECT_EQ(plannerScreen(s), PlannerScreen::courseDetail);

    // Direction flags pick the slide; the building and options screens always move forward.
    PlannerState back;
    back.courseDetailMovesForward = false;
    back.setupFlowMovesForward = false;
    // Moving back, a screen enters from the leading edge and leaves by the trailing one; a default
    // state moves forward and enters from the trailing edge.
    EXPECT_EQ(screenTransition(PlannerScreen::home, back).insertionEdge, platform::Edge::Leading);
    EXPECT_EQ(screenTransition(PlannerScreen::courseDetail, back).removalEdge, platform::Edge::Trailing);
    EXPECT_EQ(screenTransition(PlannerScreen::coursePicker, back).insertionEdge, platform::Edge::Leading);
    EXPECT_EQ(screenTransition(PlannerScreen::options, back).insertionEdge, platform::Edge::Trailing);
    EXPECT_EQ(screenTransition(PlannerScreen::home, PlannerState{}).insertionEdge, platform::Edge::Trailing);
}

TEST(PlannerLayoutRules, SidebarFromEightHundredPointsAndColumnWidths)
{
    PlannerState s;
    EXPECT_TRUE(PlannerNavigation::showsSidebar(800, s));
    // The limit of 800 is inclusive, and a fractional width just under it is not rounded up.
    EXPECT_FALSE(PlannerNavigation::showsSidebar(799.5, s));
    s.isPickingCourses = true;  // a flow hides the sidebar at every width
    EXPECT_FALSE(PlannerNavigation::showsSidebar(2000, s));
    // Being able to return to the set-up choice does not hide the sidebar by itself.
    s.canReturnToSetupMethod = true;
    s.isPickingCourses = false;
    EXPECT_TRUE(PlannerNavigation::showsSidebar(1000, s));

    PlannerState w;
    w.page = SchedulePage::week;
    EXPECT_EQ(PlannerNavigation::plannerContentWidth(w), 1440);
    w.page = SchedulePage::agenda;
    EXPECT_EQ(PlannerNavigation::plannerContentWidth(w), 760);
    w.page = SchedulePage::month;
    // Each state is cleared before the next is set, so no earlier one can account for a later 760.
    w.isShowingSettings = true;
    EXPECT_EQ(PlannerNavigation::plannerContentWidth(w), 760);
    w.isShowingSettings = false;
    w.selectedCourseEvent = ScheduleEvent{};
    EXPECT_EQ(PlannerNavigation::plannerContentWidth(w), 760);
    w.selectedCourseEvent.reset();
    w.isBuildingSchedule = true;
    EXPECT_EQ(PlannerNavigation::plannerContentWidth(w), 760);
}

TEST(WeekOverview, GridIdentityAndMapPattern)
{
    EXPECT_EQ(weekGridIdentity(true, true, true, true, true, QStringLiteral("[]"), QStringLiteral("[]")),
              QStringLiteral("true-true-true-true-true-[]-[]"));
    // The flags and texts are joined in argument order, so a change in any one of them gives a
    // different identity.
    EXPECT_EQ(weekGridIdentity(false, true, false, true, true, QStringLiteral("[]"), QStringLiteral("[x]")),
              QStringLiteral("false-true-false-true-true-[]-[x]"));
    const MapPatternLayout map = mapPatternLayout(QSizeF(400, 225));
    // The pin comes to 0.79 of the width and 0.67 of the height, the route's end to 0.94 and 0.72.
    EXPECT_EQ(map.pinCenter, QPointF(316, 150.75));
    EXPECT_EQ(map.routeEnd, QPointF(376, 162));
}
