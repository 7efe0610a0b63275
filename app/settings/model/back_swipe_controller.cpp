/*
 * Turns drags and back-button taps into one layer offset, with a tracking and a dismissing flag
 * deciding which calls are obeyed. dragChanged must first accept a drag before dragEnded acts on
 * it; the release then springs back or enters completeDismiss, which can also be called directly.
 * When that animation arrives, finishDismiss runs the page or screen action.
 */
#include "settings/model/back_swipe_controller.h"

#include <algorithm>
#include <cmath>

BackSwipeController::BackSwipeController(Actions actions, BackSwipeAnimator& animator)
    : m_actions(std::move(actions)), m_animator(animator)
{
}

bool BackSwipeController::startsInEdgeStrip(QPointF position)
{
    return position.x() >= 0 && position.x() < kEdgeStripWidth && position.y() >= kPassThroughHeight;
}

bool BackSwipeController::reachesMinimumDistance(QPointF translation)
{
    return std::hypot(translation.x(), translation.y()) >= kMinimumDistance;
}

QPointF BackSwipeController::predictedEndTranslation(QPointF translation, QPointF velocity)
{
    return translation + velocity * kPredictionSeconds;
}

bool BackSwipeController::shouldDismiss(double translation, double predictedEnd, double viewWidth)
{
    // At width 300 the limits are 66 and 135; at 500 the caps 86 and 170 apply. Either test
    // suffices, so a short, fast flick can dismiss.
    return translation >= std::min(0.22 * viewWidth, 86.0) || predictedEnd >= std::min(0.45 * viewWidth, 170.0);
}

platform::Motion BackSwipeController::springBackMotion()
{
    return platform::springMotion(0.3, 0.88);
}

platform::Motion BackSwipeController::dismissMotion()
{
    return platform::springMotion(0.32, 0.92);
}

void BackSwipeController::dragChanged(QPointF translation, double viewWidth)
{
    if (m_dismissing)
        return;
    if (!m_tracking) {
        // Tested only until the drag qualifies; afterwards any direction just moves the layer.
        if (!(translation.x() > 0 && std::abs(translation.y()) < std::abs(translation.x())))
            return;
        m_tracking = true;
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp forbids, should
    // the width be negative.
    m_offset = std::clamp(translation.x(), 0.0, std::max(0.0, viewWidth));
    m_animator.jump(m_offset);
}

void BackSwipeController::dragEnded(QPointF translation, QPointF predictedEnd, double viewWidth)
{
    if (!m_tracking || m_dismissing)
        return;
    m_tracking = false;
    if (shouldDismiss(translation.x(), predictedEnd.x(), viewWidth)) {
        completeDismiss(viewWidth);
        return;
    }
    m_offset = 0;
    m_animator.animate(0, springBackMotion(), {});
}

void BackSwipeController::completeDismiss(double viewWidth)
{
    if (m_dismissing)
        return;
    // Set before animate, so that even a completion called at once can clear it in finishDismiss.
    m_dismissing = true;
    m_offset = viewWidth;
    m_animator.animate(viewWidth, dismissMotion(), [this] { finishDismiss(); });
}

void BackSwipeController::finishDismiss()
{
    if (!m_actions.isPageOpen || !m_actions.isPageOpen()) {
        // The screen goes away with its state; nothing here is reset.
        if (m_actions.onClose)
            m_actions.onClose();
        return;
    }
    // The list replaces the page before the layer jumps back to 0; the other way round, the old
    // page would be put back at rest first.
    if (m_actions.showList)
        m_actions.showList();
    m_offset = 0;
    m_animator.jump(0);
    m_dismissing = false;
}
