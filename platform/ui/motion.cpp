#include "platform/ui/motion.h"

#include <algorithm>
#include <cmath>

namespace platform {

Motion springMotion(double responseSeconds, double dampingFraction)
{
    Motion m;
    // A damped spring settles in roughly its response time scaled by how little it is damped.
    const double settle = responseSeconds * (1.0 + (1.0 - std::clamp(dampingFraction, 0.0, 1.0)) * 2.0);
    m.durationMs = int(std::lround(settle * 1000.0));
    if (dampingFraction < 1.0) {
        m.curve = QEasingCurve(QEasingCurve::OutBack);
        // Overshoot shrinks as damping grows; 0.85 gives a barely visible settle.
        m.curve.setOvershoot(std::max(0.0, (1.0 - dampingFraction) * 2.0));
    } else {
        m.curve = QEasingCurve(QEasingCurve::OutCubic);
    }
    return m;
}

Motion easeInOutMotion(double durationSeconds)
{
    return Motion{QEasingCurve(QEasingCurve::InOutQuad), int(std::lround(durationSeconds * 1000.0))};
}

}  // namespace platform
