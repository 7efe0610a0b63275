#pragma once
// Motion: springs and curves approximated by Qt easing curves and durations.
#include <QEasingCurve>

namespace platform {

struct Motion {
    QEasingCurve curve;
    int durationMs = 0;
};

// A spring with the given response (seconds) and damping fraction, approximated: an
// under-damped spring overshoots a little (OutBack), a critically damped one eases out.
Motion springMotion(double responseSeconds, double dampingFraction);
Motion easeInOutMotion(double durationSeconds);

// Edges that a transition moves content from or to.
enum class Edge { Leading, Trailing, Top, Bottom };

struct Transition {
    Edge insertionEdge = Edge::Trailing;
    Edge removalEdge = Edge::Leading;
    bool fades = false;
    bool moves = true;
};

}  // namespace platform
