/*
 * Mixes two colours channel by channel in sRGB.
 */
#include "platform/ui/colors.h"

#include <algorithm>

namespace platform {

QColor blend(const QColor& bottom, const QColor& top, double amount)
{
    const double t = std::clamp(amount, 0.0, 1.0);
    // Both alphas are ignored: a channel going from 0.2 to 0.6 at amount 0.25 gives 0.3.
    return QColor::fromRgbF(float(bottom.redF() + (top.redF() - bottom.redF()) * t),
                            float(bottom.greenF() + (top.greenF() - bottom.greenF()) * t),
                            float(bottom.blueF() + (top.blueF() - bottom.blueF()) * t), 1.0f);
}

}  // namespace platform
