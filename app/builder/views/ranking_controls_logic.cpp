/*
 * Turns weights, picked times and weekday taps into the values that the ranking controls show and
 * store. The shown and the spoken weight go through one rounding function, so the two figures
 * agree. Picked times become minutes after midnight, and the pick functions then clamp one end of
 * a range against the other, which itself stays unchanged. No state is kept between calls.
 */
#include "builder/views/ranking_controls_logic.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

std::optional<qint64> shownWeight(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Beyond the 64-bit range there is no exact whole number either; hold at the ends.
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::llround(value));
}

QString weightPercentText(double value)
{
    const auto n = shownWeight(value);
    return n ? QString::number(*n) + u'%' : QStringLiteral("\u2013");
}

QString weightAccessibilityValue(double value)
{
    const auto n = shownWeight(value);
    if (!n)
        return QCoreApplication::translate("RankingWeightSlider", "No emphasis set");
    return QCoreApplication::translate("RankingWeightSlider", "%1 percent emphasis").arg(*n);
}

int weightSliderStep(double value)
{
    if (!std::isfinite(value))
        return 0;
    // 62.5 gives 12.5, which rounds to step 13 (65), while 120 is held at step 20.
    return int(std::clamp(std::llround(value / 5.0), 0LL, 20LL));
}

QTime pickerTime(qint64 minutes)
{
    // In C++ the remainder keeps the sign: -30 stays -30 and needs the added day to become 1410,
    // or 11:30 PM.
    qint64 m = minutes % 1440;
    if (m < 0)
        m += 1440;
    return QTime(int(m / 60), int(m % 60));
}

qint64 minutesFromTime(const QTime& time)
{
    if (!time.isValid())
        return 0;
    return time.hour() * 60 + time.minute();
}

qint64 windowStartAfterPick(qint64 picked, qint64 currentEnd)
{
    // With an end at 600 a pick of 590 becomes 570; with an end at 20 the limit is 0, not -10.
    return std::min(picked, std::max<qint64>(currentEnd - 30, 0));
}

qint64 windowEndAfterPick(qint64 picked, qint64 currentStart)
{
    if (picked == 0)
        return 1440;
    return std::max(picked, std::min<qint64>(currentStart + 30, 1440));
}

qint64 exclusionStartAfterPick(qint64 picked, qint64 currentEnd)
{
    return std::min(picked, std::max<qint64>(currentEnd - 30, 0));
}

qint64 exclusionEndAfterPick(qint64 picked, qint64 currentStart)
{
    if (picked == 0)
        return 1440;
    // A start of 1430 and a pick of 1435 give 1439, because 1460 is cut to it.
    const qint64 end = std::max(picked, std::min<qint64>(currentStart + 30, 1439));
    // A start of 11:59 PM would otherwise get an end of 11:59 PM, and the stored range would
    // vanish on the next read; the only later end there is is the end of the day.
    return end > currentStart ? end : 1440;
}

std::optional<QSet<int>> toggledWeekdays(const QSet<int>& current, int weekday, bool wasSelected)
{
    QSet<int> next = current;
    if (wasSelected) {
        // The count comes from the current set but the direction from the drawn chip, so a day
        // that is already gone is removed without effect.
        if (current.size() < 2)
            return std::nullopt;
        next.remove(weekday);
    } else {
        next.insert(weekday);
    }
    return next;
}

QString exclusionRowTitle(const std::optional<QString>& label)
{
    if (label)
        return *label;
    return QCoreApplication::translate("TimeExclusionRow", "Blocked range");
}

QString exclusionRowSymbol(const std::optional<QString>& label)
{
    return label && *label == QStringLiteral("Sleep") ? QStringLiteral("moon.zzz.fill")
                                                       : QStringLiteral("clock.badge.xmark");
}
