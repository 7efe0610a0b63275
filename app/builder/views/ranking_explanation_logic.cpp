/*
 * Turns the ranking settings into the figures and texts of the explanation page. Each weight is
 * first counted, which makes negative and NaN weights 0, and its share is the counted weight over
 * the sum of the active ones. The row functions bundle weight, share and fixed texts, while
 * separate functions format the numbers for display. Nothing is stored between calls.
 */
#include "builder/views/ranking_explanation_logic.h"

#include <QCoreApplication>
#include <cmath>

#include "builder/views/ranking_controls_logic.h"
#include "catalog/time_label.h"
#include "platform/foundation/formats.h"

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("AlgorithmExplanationView", text);
}

}  // namespace

double countedWeight(double weight)
{
    // `!(w >= 0)` also catches NaN.
    return !(weight >= 0) ? 0.0 : weight;
}

double activeWeightSum(const AlgorithmExplanationFields& f)
{
    double sum = countedWeight(f.balanceWeight) + countedWeight(f.professorWeight);
    if (f.preferredTimeName)
        sum += countedWeight(f.timeWeight);
    return sum;
}

double effectiveShare(double weight, const AlgorithmExplanationFields& f)
{
    const double sum = activeWeightSum(f);
    // 60 and 40 without a preferred time give 0.6 and 0.4. Nothing checks that the weight is part
    // of the sum, so a caller must pass 0 for one that is left out.
    return sum > 0 ? countedWeight(weight) / sum : 0.0;
}

WeightSummaryValues balanceRow(const AlgorithmExplanationFields& f)
{
    return {QStringLiteral("chart.bar.fill"), QStringLiteral("Five-day balance"), f.balanceWeight,
            effectiveShare(f.balanceWeight, f), std::nullopt};
}

WeightSummaryValues professorRow(const AlgorithmExplanationFields& f)
{
    return {QStringLiteral("star.fill"), QStringLiteral("Professor rating"), f.professorWeight,
            effectiveShare(f.professorWeight, f), std::nullopt};
}

WeightSummaryValues timeRow(const AlgorithmExplanationFields& f)
{
    const QString title = f.preferredTimeName ? *f.preferredTimeName + QStringLiteral(" preference")
                                              : QStringLiteral("Time preference");
    // A stored time weight of 50 is not in the sum while no preferred time is chosen. Passed on as
    // it is, it would claim 50% next to 60 and 40, so it goes in as 0.
    const double raw = f.preferredTimeName ? countedWeight(f.timeWeight) : 0.0;
    return {QStringLiteral("clock.fill"), title, raw, effectiveShare(raw, f), preferredTimeDescription(f)};
}

QString preferredTimeDescription(const AlgorithmExplanationFields& f)
{
    if (f.preferredTimeName && f.preferredTimeStartMinutes && f.preferredTimeEndMinutes)
        return *f.preferredTimeName + QStringLiteral(", ") + timeText(*f.preferredTimeStartMinutes)
               + QChar(0x2013) + timeText(*f.preferredTimeEndMinutes);
    return QStringLiteral("Any time; excluded from the formula");
}

QString timeText(qint64 minutes)
{
    return timeLabel(minutes);
}

QString shareText(double share, const QLocale& locale)
{
    return platform::percentText(share, 1, locale);
}

QString weightText(double rawWeight)
{
    // Balance and professor weights arrive here uncounted: -5 reads "weight -5" beside a share of
    // 0.0%. The time weight has been counted before, so a negative one reads "weight 0".
    const auto n = shownWeight(rawWeight);
    return tr("weight %1").arg(n ? QString::number(*n) : QStringLiteral("\u2013"));
}

QString rankingBadgeText(bool enabled)
{
    return enabled ? tr("ON") : tr("OFF");
}

QString thresholdText(double threshold, const QLocale& locale)
{
    return tr("Low-rating threshold: below %1 / 5").arg(locale.toString(threshold, 'f', 1));
}

QString lowRatingSwitchesText(bool penalizes, bool highlights)
{
    return tr("Strong penalty %1 \u2022 Course highlights %2")
        .arg(penalizes ? QStringLiteral("on") : QStringLiteral("off"),
             highlights ? QStringLiteral("on") : QStringLiteral("off"));
}

bool showsZeroWeightsNote(const AlgorithmExplanationFields& f)
{
    // Comparing with exactly 0 works because counted weights are never negative and so cannot
    // cancel each other out.
    return activeWeightSum(f) == 0;
}
