/*
 * Translates ranking choices into control states, labels and slider numbers without storing
 * anything. A threshold passes through thresholdSliderPosition on its way to the slider and
 * thresholdFromSliderPosition on its way back, and both clamp to the same limits. The two value
 * texts share thresholdNumber, so they round alike.
 */
#include "settings/model/ranking_settings.h"

#include <QCoreApplication>
#include <cmath>

namespace RankingSettings {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("RankingSettings", text);
}
}  // namespace

ControlStates controlStates(bool ranks, PreferredClassTime preferred)
{
    ControlStates s;
    s.cardOpacity = ranks ? 1.0 : kDimmedOpacity;
    s.weightsEnabled = ranks;
    s.chipsEnabled = ranks;
    // Depends on the preferred time alone: with ranking off, a chosen time's items stay visible
    // but disabled.
    s.timeItemsShown = preferred != PreferredClassTime::none;
    s.timeItemsEnabled = ranks;
    s.penalizeEnabled = ranks;
    return s;
}

QString chipTitle(PreferredClassTime time)
{
    switch (time) {
    case PreferredClassTime::none: return QStringLiteral("Any time");
    case PreferredClassTime::morning: return QStringLiteral("Morning");
    case PreferredClassTime::afternoon: return QStringLiteral("Afternoon");
    }
    return {};
}

QString chipSymbol(PreferredClassTime time)
{
    switch (time) {
    case PreferredClassTime::none: return QStringLiteral("clock");
    case PreferredClassTime::morning: return QStringLiteral("sunrise.fill");
    case PreferredClassTime::afternoon: return QStringLiteral("sun.max.fill");
    }
    return {};
}

QString windowTitle(PreferredClassTime time)
{
    return time == PreferredClassTime::none ? QString() : chipTitle(time) + QStringLiteral(" window");
}

int thresholdSliderPosition(double threshold)
{
    // NaN and the infinities can't be rounded to a position, so they land on 25, which stands for
    // 2.5.
    if (!std::isfinite(threshold))
        return 25;
    // 2.46 becomes 24.6 and rounds to 25; 4.7 becomes 47 and is held at 40. The limits are cast to
    // long because lround returns long and std::clamp needs one type.
    return int(std::clamp(std::lround(threshold * 10), long(kThresholdSliderMinimum), long(kThresholdSliderMaximum)));
}

double thresholdFromSliderPosition(int position)
{
    // Dividing by 10.0 keeps the tenths: 25 gives 2.5, while 7 is first raised to 10 and gives
    // 1.0.
    return std::clamp(position, kThresholdSliderMinimum, kThresholdSliderMaximum) / 10.0;
}

QString thresholdNumber(double threshold, const QLocale& locale)
{
    return locale.toString(threshold, 'f', 1);
}

QString thresholdValueText(double threshold, const QLocale& locale)
{
    return tr("%1 / 5").arg(thresholdNumber(threshold, locale));
}

QString thresholdAccessibilityValue(double threshold, const QLocale& locale)
{
    return tr("Below %1 out of 5").arg(thresholdNumber(threshold, locale));
}

QUrl ratingSiteUrl()
{
    return QUrl(QStringLiteral("https://www.ratemyprofessors.com/search/professors/0000?q=*"));
}

}  // namespace RankingSettings
