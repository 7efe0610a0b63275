#pragma once
// What the "How ranking works" page shows of the user's ranking settings: the normalised share
// of each weight, the time row, the window text and the small status lines. Pure functions of
// the values the page was opened with.
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

// The page's fields, as the planner home reads them from its settings (passed unclamped).
struct AlgorithmExplanationFields {
    bool rankingEnabled = true;
    double balanceWeight = 60;
    double professorWeight = 40;
    std::optional<QString> preferredTimeName;  // "Morning", "Afternoon" or none
    double timeWeight = 0;
    std::optional<int> preferredTimeStartMinutes;
    std::optional<int> preferredTimeEndMinutes;
    bool penalizesLowRatedProfessors = false;
    bool highlightsLowRatedProfessors = false;
    double lowRatingThreshold = 2.5;
    std::function<void()> onBack;
};

// A weight as it counts in the sum: negative and not-a-number weights count as 0.
double countedWeight(double weight);
// Balance + professor, plus time only while a preferred part of the day is chosen.
double activeWeightSum(const AlgorithmExplanationFields& f);
// counted(weight) / the active sum, 0 when the sum is 0.
double effectiveShare(double weight, const AlgorithmExplanationFields& f);

// One row of the current-setup card.
struct WeightSummaryValues {
    QString icon;
    QString title;  // shown verbatim
    double rawWeight = 0;
    double effectiveShare = 0;
    std::optional<QString> detail;  // shown verbatim

    friend bool operator==(const WeightSummaryValues&, const WeightSummaryValues&) = default;
};

// The three rows in card order: balance, professor, time.
WeightSummaryValues balanceRow(const AlgorithmExplanationFields& f);
WeightSummaryValues professorRow(const AlgorithmExplanationFields& f);
WeightSummaryValues timeRow(const AlgorithmExplanationFields& f);

// "Morning, 8 AM–12 PM", or "Any time; excluded from the formula" unless name, start and end
// are all present.
QString preferredTimeDescription(const AlgorithmExplanationFields& f);
// The page's 12-hour clock text: 480 → "8 AM", 750 → "12:30 PM", 1440 → "12 AM".
QString timeText(qint64 minutes);

// "40.0%" in the locale's percent format, one fraction digit.
QString shareText(double share, const QLocale& locale = QLocale());
// "weight 60": the weight rounded half away from zero; "weight –" when it is not a number.
QString weightText(double rawWeight);
// "ON" / "OFF".
QString rankingBadgeText(bool enabled);
// "Low-rating threshold: below 2.5 / 5", one fraction digit in the locale.
QString thresholdText(double threshold, const QLocale& locale = QLocale());
// "Strong penalty on • Course highlights off"; the inserted words are not translated.
QString lowRatingSwitchesText(bool penalizes, bool highlights);
// The zero-weights note shows exactly when the active sum is 0.
bool showsZeroWeightsNote(const AlgorithmExplanationFields& f);
