#pragma once
// Leaving a settings page or the page list: the back button and a rightward drag from the
// leading edge both end in one dismissal, which slides the top layer off to the trailing edge
// and then shows the list (from a page) or closes the settings (from the list).
//
// The rule is kept apart from the widgets: drags and taps come in as plain numbers, and the
// moving of the layer goes out through an animator, which a test replaces with a fake.
#include <QPointF>
#include <functional>

#include "platform/ui/motion.h"

// Moves the top layer. Only one animation runs at a time: a jump or a new animation replaces a
// running one, whose completion is then dropped.
class BackSwipeAnimator {
public:
    virtual ~BackSwipeAnimator() = default;
    // Shows `offset` at once.
    virtual void jump(double offset) = 0;
    // Moves the shown offset to `target`; `completion` runs once, when it has arrived.
    virtual void animate(double target, const platform::Motion& motion, std::function<void()> completion) = 0;
};

class BackSwipeController {
public:
    struct Actions {
        std::function<bool()> isPageOpen;  // a page is showing, not the list
        std::function<void()> showList;    // forget the open page
        std::function<void()> onClose;     // close the whole settings screen
    };

    // The edge strip that catches the swipe, and its top part that lets clicks through to the
    // header's back button.
    static constexpr double kEdgeStripWidth = 24;
    static constexpr double kPassThroughHeight = 84;
    // A drag is reported once it has moved this far from where it began.
    static constexpr double kMinimumDistance = 12;
    // Mouse drags have no platform prediction of where a flick would end: we take the
    // translation plus the recent velocity (points per second) times this many seconds.
    static constexpr double kPredictionSeconds = 0.2;

    BackSwipeController(Actions actions, BackSwipeAnimator& animator);

    // Whether a press at `position` (in the screen's coordinates) may start a back swipe.
    static bool startsInEdgeStrip(QPointF position);
    static bool reachesMinimumDistance(QPointF translation);
    static QPointF predictedEndTranslation(QPointF translation, QPointF velocity);
    // Whether a released drag dismisses: t ≥ min(0.22 w, 86) or p ≥ min(0.45 w, 170).
    static bool shouldDismiss(double translation, double predictedEnd, double viewWidth);
    static platform::Motion springBackMotion();
    static platform::Motion dismissMotion();

    void dragChanged(QPointF translation, double viewWidth);
    void dragEnded(QPointF translation, QPointF predictedEnd, double viewWidth);
    // The back button, and a released swipe that went far enough.
    void completeDismiss(double viewWidth);

    double offset() const { return m_offset; }
    bool isTracking() const { return m_tracking; }
    bool isDismissing() const { return m_dismissing; }
    // The moving layer casts its shadow only while it has left its resting place.
    static double shadowOpacity(double shownOffset) { return shownOffset > 0 ? 0.14 : 0.0; }

private:
    void finishDismiss();

    Actions m_actions;
    BackSwipeAnimator& m_animator;
    double m_offset = 0;
    bool m_tracking = false;
    bool m_dismissing = false;
};
