#include "platform/foundation/dates.h"

#include <algorithm>
#include <cmath>

namespace platform {

QDateTime referenceEpoch()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        return {};
    const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    return referenceEpoch().addMSecs(ms);
}

double referenceSeconds(const QDateTime& instant)
{
    if (!instant.isValid())
        return 0;
    return static_cast<double>(referenceEpoch().msecsTo(instant)) / 1000.0;
}

std::optional<double> storableReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    return std::clamp(seconds, -kStoredSecondsLimit, kStoredSecondsLimit);
}

std::optional<int> qtDayOfWeek(int weekday)
{
    if (!isValidWeekday(weekday))
        return std::nullopt;
    return weekday == 1 ? 7 : weekday - 1;
}

int weekdayFromQtDayOfWeek(int qtDay)
{
    if (qtDay < 1 || qtDay > 7)
        return 0;
    return qtDay == 7 ? 1 : qtDay + 1;
}

int weekdayOf(const QDate& date)
{
    return weekdayFromQtDayOfWeek(date.dayOfWeek());
}

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;  // 1970-01-01
constexpr qint64 kDaysQDateTimeHolds = 106'000'000'000;

// The zone's offset from UTC, in seconds, at `utcSeconds`. (A UTC time spec rather than the UTC
// zone: it needs no allocation.)
int offsetAt(const QTimeZone& zone, qint64 utcSeconds)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

}  // namespace

QDateTime wallClock(const QDate& date, qint64 minutes, const QTimeZone& zone)
{
    if (!date.isValid() || !zone.isValid())
        return {};
    qint64 dayShift = minutes / 1440;
    qint64 rest = minutes % 1440;
    if (rest < 0) {
        rest += 1440;
        dayShift -= 1;
    }
    const QDate day = date.addDays(dayShift);
    // Days past what QDateTime holds (about ±292 million years) have no instant.
    if (!day.isValid() || std::abs(day.toJulianDay() - kUnixEpochJulianDay) > kDaysQDateTimeHolds)
        return {};
    const QTime time(int(rest / 60), int(rest % 60));
    // The usual case: the reading exists. A repeated hour reads the same at two instants an hour
    // apart; the earlier one is the answer.
    const QDateTime direct(day, time, zone);
    if (direct.isValid() && direct.date() == day && direct.time() == time) {
        const QDateTime hourEarlier = direct.addSecs(-3600);
        if (hourEarlier.date() == day && hourEarlier.time() == time)
            return hourEarlier;
        return direct;
    }

    // The reading falls where the clocks jumped forward: a skipped hour, or a whole skipped day
    // (a date-line change). The next existing instant is the jump itself. No zone is ever more
    // than a day off UTC, so the offsets in force a day either side of the reading are the old
    // and the new one, and the jump lies between the instants the reading would have under each.
    // The reading written as if it were UTC.
    const qint64 local = (day.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay + rest * 60;
    const int before = offsetAt(zone, local - kSecondsPerDay);
    const int after = offsetAt(zone, local + kSecondsPerDay);
    qint64 low = local - after;    // on the old offset still
    qint64 high = local - before;  // on the new one already
    if (before >= after || offsetAt(zone, low) != before || offsetAt(zone, high) == before)
        return direct.isValid() ? direct : QDateTime();  // nothing we can place better than Qt
    while (high - low > 1) {  // jumps fall on whole seconds
        const qint64 middle = low + (high - low) / 2;
        (offsetAt(zone, middle) == before ? low : high) = middle;
    }
    return QDateTime::fromSecsSinceEpoch(high, zone);
}

QDateTime wallClock(const QDate& date, qint64 minutes)
{
    return wallClock(date, minutes, QTimeZone::systemTimeZone());
}

QDateTime startOfDay(const QDate& date, const QTimeZone& zone)
{
    return wallClock(date, 0, zone);
}

}  // namespace platform
