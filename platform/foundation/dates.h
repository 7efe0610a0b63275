#pragma once
// Dates as the stored records speak them: seconds since 2001-01-01 00:00:00 UTC, weekdays
// numbered 1 = Sunday … 7 = Saturday, and wall-clock times composed in a time zone.
#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace platform {

// 2001-01-01 00:00:00 UTC, the origin of every stored date.
QDateTime referenceEpoch();
// Seconds since the reference epoch → an instant (UTC). Fractions of a second are kept to the
// millisecond. Non-finite input gives an invalid QDateTime.
QDateTime dateFromReferenceSeconds(double seconds);
// An instant → seconds since the reference epoch (with millisecond fraction).
double referenceSeconds(const QDateTime& instant);

// The only conversion between the stored weekday numbering (1 = Sunday … 7 = Saturday) and Qt's
// (1 = Monday … 7 = Sunday). Out-of-range input gives nullopt, never an index past the end.
std::optional<int> qtDayOfWeek(int weekday);
int weekdayFromQtDayOfWeek(int qtDayOfWeek);
// The stored weekday number of a date.
int weekdayOf(const QDate& date);
// Days from Monday to `weekday` within a Monday-based week: Monday 0 … Saturday 5, Sunday 6.
// Out-of-range numbers keep the stored rule's truncating remainder (−6 gives −1, the day before
// Monday), so a damaged weekday lands on some date instead of indexing anything.
constexpr int daysAfterMonday(int weekday) { return (weekday + 5) % 7; }
// True for 1…7.
constexpr bool isValidWeekday(int weekday) { return weekday >= 1 && weekday <= 7; }

// The instant at which the local wall clock in `zone` shows `minutes` after midnight of `date`.
// Minutes of 1440 or more roll into the following days. A time that falls into a skipped
// (daylight-saving) hour moves forward to the first minute that exists; a repeated hour takes
// its first occurrence. Gives an invalid QDateTime only for an invalid date.
QDateTime wallClock(const QDate& date, qint64 minutes, const QTimeZone& zone);
QDateTime wallClock(const QDate& date, qint64 minutes);  // in the system time zone

// Start of the day of `date` in `zone` (the first existing minute).
QDateTime startOfDay(const QDate& date, const QTimeZone& zone);

}  // namespace platform
