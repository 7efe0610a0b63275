/*
 * Drives the back-swipe controller with drag positions and checks when it tracks, springs back or
 * dismisses. Screen plays the host: its callbacks say whether a page is open, show the list or
 * close the screen. FakeAnimator stands in for the moving layer and holds each completion until
 * finish() is called, so a test can act in the middle of a slide. The usual order is dragChanged,
 * then dragEnded or completeDismiss, then finish().
 */
#include <gtest/gtest.h>

#include "settings/model/back_swipe_controller.h"

namespace {

// Records what the controller asks of the layer; completions run when the test says so.
class FakeAnimator : public BackSwipeAnimator {
public:
    // A jump drops the waiting completion without running it, so finish() after a jump does
    // nothing.
    void jump(double offset) override
    {
        shown = offset;
        pending = {};
        ++jumps;
    }
    // Takes the target as shown at once. A second call replaces the completion of the first, which
    // then never runs.
    void animate(double target, const platform::Motion&, std::function<void()> completion) override
    {
        shown = target;
        pending = std::move(completion);
        ++animations;
    }
    void finish()
    {
        // The completion is moved out before it runs, so it may itself call jump() or animate()
        // without destroying the function being executed, and a second finish() finds nothing to
        // run.
        if (auto done = std::exchange(pending, {}))
            done();
    }
    double shown = 0;
    int jumps = 0;
    int animations = 0;
    std::function<void()> pending;
};

// The animator is declared before the controller that is built on it, and so also outlives it. The
// callbacks capture `this`, so a Screen must stay where it was made.
struct Screen {
    bool pageOpen = true;
    int closes = 0;
    int listShows = 0;
    FakeAnimator animator;
    BackSwipeController controller{{[this] { return pageOpen; },
                                    [this] {
                                        // From here on the controller sees no open page, so its
                                        // next dismissal closes the screen instead of showing the
                                        // list.
                                        pageOpen = false;
                                        ++listShows;
                                    },
                                    [this] { ++closes; }},
                                   animator};
};

TEST(BackSwipe, ThresholdsByWidthCountEquality)
{
    struct Case {
        double width, translation, predicted;
        bool dismisses;
    };
    // Reaching either limit is enough, and equality counts. The rows fit 22% of the width for the
    // translation and 45% for the predicted end, capped at 86 and 170: 320 gives 70.4 and 144, 375
    // gives 82.5 and 168.75, and 1180 would give 259.6 but stops at 86.
    const Case cases[] = {
        {320, 70.4, 0, true},     {320, 70.3, 143.9, false}, {320, 0, 144, true},
        {375, 82.5, 0, true},     {375, 82.4, 168.7, false}, {375, 10, 168.75, true},
        {1180, 86, 0, true},      {1180, 85.9, 169.9, false}, {1180, 5, 170, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackSwipeController::shouldDismiss(c.translation, c.predicted, c.width), c.dismisses)
            << c.width << " " << c.translation << " " << c.predicted;
}

TEST(BackSwipe, QualifiesOnceThenFollowsClamped)
{
    Screen s;
    s.controller.dragChanged({-20, 0}, 375);  // leftwards: not a back swipe
    s.controller.dragChanged({10, 30}, 375);  // mostly vertical
    EXPECT_FALSE(s.controller.isTracking());
    EXPECT_EQ(s.animator.jumps, 0);
    s.controller.dragChanged({40, 10}, 375);
    EXPECT_TRUE(s.controller.isTracking());
    EXPECT_EQ(s.controller.offset(), 40);
    s.controller.dragChanged({-30, 200}, 375);  // no longer tested: held at the leading edge
    EXPECT_TRUE(s.controller.isTracking());
    EXPECT_EQ(s.animator.shown, 0);
    // Held at the page's width on the other side too: 900 shows as 375.
    s.controller.dragChanged({900, 0}, 375);
    EXPECT_EQ(s.animator.shown, 375);
}

TEST(BackSwipe, ShortReleaseSpringsBackAndKeepsThePage)
{
    Screen s;
    s.controller.dragChanged({50, 0}, 375);
    // Both values fall short at this width: 50 is under 82.5 and 60 under 168.75.
    s.controller.dragEnded({50, 0}, {60, 0}, 375);
    EXPECT_FALSE(s.controller.isTracking());
    EXPECT_FALSE(s.controller.isDismissing());
    EXPECT_EQ(s.animator.shown, 0);
    s.animator.finish();
    EXPECT_TRUE(s.pageOpen);
    EXPECT_EQ(s.closes, 0);
}

TEST(BackSwipe, PageSwipeReturnsToListAtRestAndASecondDismissIsRefused)
{
    Screen s;
    s.controller.dragChanged({90, 0}, 375);
    // A translation of 90 passes the limit of 82.5, so the page slides out.
    s.controller.dragEnded({90, 0}, {90, 0}, 375);
    EXPECT_TRUE(s.controller.isDismissing());
    s.controller.completeDismiss(375);           // the back button during the slide
    s.controller.dragChanged({100, 0}, 375);     // and a new swipe
    // Neither call started another animation or moved the target while the first slide was
    // running.
    EXPECT_EQ(s.animator.animations, 1);
    EXPECT_EQ(s.controller.offset(), 375);
    s.animator.finish();
    EXPECT_EQ(s.listShows, 1);
    EXPECT_EQ(s.closes, 0);
    // The layer is back at rest once the list shows; left at 375, the list would stay off to the
    // side.
    EXPECT_EQ(s.controller.offset(), 0);
    EXPECT_EQ(s.animator.shown, 0);
    EXPECT_FALSE(s.controller.isDismissing());

    // From the list, the back button closes the screen once.
    s.controller.completeDismiss(375);
    // Refused because the slide started just above has not finished.
    s.controller.completeDismiss(375);
    s.animator.finish();
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(s.listShows, 1);
}

TEST(BackSwipe, EndWithoutTrackingDoesNothing)
{
    Screen s;
    // Far enough to dismiss, but no dragChanged came first to start the tracking.
    s.controller.dragEnded({300, 0}, {400, 0}, 375);
    EXPECT_EQ(s.animator.animations, 0);
    EXPECT_FALSE(s.controller.isDismissing());
}

TEST(BackSwipe, EdgeStripAndShadow)
{
    // The strip is the part with x below 24 and y from 84 down, with 84 itself inside and 24
    // outside.
    EXPECT_FALSE(BackSwipeController::startsInEdgeStrip({5, 40}));   // the header's back button
    EXPECT_FALSE(BackSwipeController::startsInEdgeStrip({5, 83.9}));
    EXPECT_TRUE(BackSwipeController::startsInEdgeStrip({5, 84}));
    EXPECT_TRUE(BackSwipeController::startsInEdgeStrip({23.5, 600}));
    EXPECT_FALSE(BackSwipeController::startsInEdgeStrip({24, 600}));
    // The minimum distance is 12, and reaching it exactly counts.
    EXPECT_FALSE(BackSwipeController::reachesMinimumDistance({11, 0}));
    EXPECT_TRUE(BackSwipeController::reachesMinimumDistance({12, 0}));
    EXPECT_EQ(BackSwipeController::shadowOpacity(0), 0);
    EXPECT_EQ(BackSwipeController::shadowOpacity(0.5), 0.14);
}

}  // namespace
