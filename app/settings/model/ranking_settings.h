#pragma once
// The rules of the schedule-ranking page: which controls show and which can be changed for the
// ranking switch and the preferred part of the day, the texts of the time choices, and the
// low-rating threshold as the slider and its value text speak it.
#include <QLocale>
#include <QString>
#include <QUrl>

#include "catalog/course.h"

namespace RankingSettings {

// What the page shows and enables. The header switch and the algorithm row are always enabled,
// and so are the highlight switch, the threshold slider and the link.
struct ControlStates {
    double cardOpacity = 1.0;
    bool weightsEnabled = true;     // balance and professor weights
    bool chipsEnabled = true;       // the three time choices
    bool timeItemsShown = false;    // time weight and window editor
    bool timeItemsEnabled = true;
    bool penalizeEnabled = true;    // "Strongly avoid low ratings"
    friend bool operator==(const ControlStates&, const ControlStates&) = default;
};
ControlStates controlStates(bool ranksScheduleOptions, PreferredClassTime preferred);

inline constexpr double kDimmedOpacity = 0.72;

// "Any time", "Morning", "Afternoon" (shown as they stand) and their symbols.
QString chipTitle(PreferredClassTime time);
QString chipSymbol(PreferredClassTime time);
// "Morning window", "Afternoon window"; empty for none.
QString windowTitle(PreferredClassTime time);

// The threshold slider runs over whole tenths: 10…40 stands for 1.0…4.0.
inline constexpr int kThresholdSliderMinimum = 10;
inline constexpr int kThresholdSliderMaximum = 40;
int thresholdSliderPosition(double threshold);
double thresholdFromSliderPosition(int position);
// The threshold with one decimal in `locale`: "2.5" ("2,5" where the comma separates decimals).
QString thresholdNumber(double threshold, const QLocale& locale = QLocale());
// "2.5 / 5" and "Below 2.5 out of 5".
QString thresholdValueText(double threshold, const QLocale& locale = QLocale());
QString thresholdAccessibilityValue(double threshold, const QLocale& locale = QLocale());

// The rating site's professor search for the college.
QUrl ratingSiteUrl();

}  // namespace RankingSettings
