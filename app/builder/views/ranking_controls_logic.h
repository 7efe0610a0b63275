#pragma once
// The rules behind the ranking controls and the blocked-time row: what a weight shows, how a
// picked time becomes minutes, and the clamps that keep a window or a blocked range sensible.
// No widgets here, so the rules can be checked without a screen.
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>

// The weight rounded to a whole number, halves away from zero (62.5 → 63). A weight that is not
// a finite number has no whole-number form and gives nothing.
std::optional<qint64> shownWeight(double value);
// "60%", or an en dash for a weight without a whole-number form.
QString weightPercentText(double value);
// "60 percent emphasis" (spoken value of the weight slider).
QString weightAccessibilityValue(double value);
// The slider position (0…20, one per step of 5) nearest to a stored weight.
int weightSliderStep(double value);
inline double weightForSliderStep(int step) { return step * 5.0; }

// Minutes after midnight as the time a picker shows; 1440 (end of the day) shows as 12:00 AM,
// and minutes outside the day wrap onto the clock face.
QTime pickerTime(qint64 minutes);
// The picked time as minutes after midnight, always 0…1439.
qint64 minutesFromTime(const QTime& time);

// Preferred time window. A start is kept at least 30 minutes before the current end (0 at the
// earliest); an end is pushed to at least 30 minutes after the start, never past 1440, and a
// pick of 12:00 AM means the end of the day.
qint64 windowStartAfterPick(qint64 picked, qint64 currentEnd);
qint64 windowEndAfterPick(qint64 picked, qint64 currentStart);

// Blocked time. The same start rule; the end's push-out stops at 11:59 PM so that only an
// explicit pick of 12:00 AM gives the end of the day, and the end always stays after the start
// (a range whose end equals its start would be dropped by the blocked-time reader).
qint64 exclusionStartAfterPick(qint64 picked, qint64 currentEnd);
qint64 exclusionEndAfterPick(qint64 picked, qint64 currentStart);

// A tap on a weekday chip: the new weekday set, or nothing when the tap must change nothing
// (removing the last remaining weekday). `wasSelected` is the chip's state when it was drawn.
std::optional<QSet<int>> toggledWeekdays(const QSet<int>& current, int weekday, bool wasSelected);

// Header of a blocked-time row: the label (an empty label stays empty), or "Blocked range".
QString exclusionRowTitle(const std::optional<QString>& label);
// The moon for the sleep periods (exact, case-sensitive "Sleep"), a crossed clock otherwise.
QString exclusionRowSymbol(const std::optional<QString>& label);
