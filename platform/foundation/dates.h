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

// The range of stored dates that our writers write and our readers read back: ±1e12 seconds
// around the reference epoch (about ±31,700 years). Within it a date written in seconds with a
// millisecond fraction reads back to the same millisecond; beyond it doubles lose that.
inline constexpr double kStoredSecondsLimit = 1e12;
// `seconds` moved into that range (the nearest end for a finite number beyond it); nullopt for
// NaN and infinities, which no stored date can hold.
std::optional<double> storableReferenceSeconds(double seconds);

// The only conversion between the stored weekday numbering (1 = Sunday … 7 = Saturday) and Qt's
// (1 = Monday … 7 = Sunday). Out-of-range input gives nullopt, never an index past the end.
std::optional<int> qtDayOfWeek(int weekday);
// 0 (no weekday) for input outside 1…7, e.g. the 0 of an invalid date's day of week.
int weekdayFromQtDayOfWeek(int qtDayOfWeek);
// The stored weekday number of a date; 0 for an invalid date.
int weekdayOf(const QDate& date);
// Days from Monday to `weekday` within a Monday-based week: Monday 0 … Saturday 5, Sunday 6.
// Out-of-range numbers keep the stored rule's truncating remainder (−6 gives −1, the day before
// Monday), so a damaged weekday lands on some date instead of indexing anything.
constexpr int daysAfterMonday(int weekday) { return int((qint64(weekday) + 5) % 7); }
// True for 1…7.
constexpr bool isValidWeekday(int weekday) { return weekday >= 1 && weekday <= 7; }

// The instant at which the local wall clock in `zone` shows `minutes` after midnight of `date`.
// Minutes of 1440 or more roll into the following days. A time that falls into a skipped
// (daylight-saving) hour moves forward to the first minute that exists; a repeated hour takes
// its first occurrence; a day the zone skips entirely (a date-line change) gives the first instant
// after the skip. Gives an invalid QDateTime only for an invalid date or zone, or a day past the
// range of QDateTime.
QDateTime wallClock(const QDate& date, qint64 minutes, const QTimeZone& zone);
QDateTime wallClock(const QDate& date, qint64 minutes);  // in the system time zone

// Start of the day of `date` in `zone` (the first existing minute).
QDateTime startOfDay(const QDate& date, const QTimeZone& zone);

}  // namespace platform
