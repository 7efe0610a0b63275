#pragma once
// The live date texts a widget host draws: a countdown, a relative interval, a time of day and an
// abbreviated weekday, all judged against the host's clock at the moment of painting.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace platform::widgetkit {

// Time remaining until `target`: "M:SS" under an hour, else "H:MM:SS"; "0:00" once it has passed.
QString timerText(const QDateTime& now, const QDateTime& target);
// The interval from now until `target`, two units at most: "in 2 hr, 5 min", "in 3 days",
// "in 45 sec"; a past target reads "5 min ago".
QString relativeText(const QDateTime& now, const QDateTime& target);
// The locale's short time of day, without the date.
QString timeOfDayText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone);
// The locale's abbreviated weekday name ("Mon").
QString abbreviatedWeekdayText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone);
// Fraction of [start, end] passed at `now`, clamped to 0…1 (0 for an empty interval).
double progressFraction(const QDateTime& now, const QDateTime& start, const QDateTime& end);

}  // namespace platform::widgetkit
