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

// The zone's offset from UTC, in seconds, at `utcSeconds`.
int offsetAt(const QTimeZone& zone, qint64 utcSeconds)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()));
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
    // The wall-clock reading written as if it were UTC; the instant we want is that minus the
    // offset in force at the instant.
    const QDateTime reading(day, QTime(int(rest / 60), int(rest % 60)), QTimeZone::utc());
    if (!day.isValid() || !reading.isValid())
        return {};
    const qint64 local = reading.toSecsSinceEpoch();

    // No zone is ever more than a day off UTC, so the offsets in force a day either side are the
    // ones that can apply; on an ordinary day they are the same.
    const int before = offsetAt(zone, local - kSecondsPerDay);
    const int after = offsetAt(zone, local + kSecondsPerDay);
    std::optional<qint64> instant;
    for (const int offset : {before, after}) {
        const qint64 candidate = local - offset;
        // A repeated hour reads the same at two instants: keep the earlier.
        if (offsetAt(zone, candidate) == offset && (!instant || candidate < *instant))
            instant = candidate;
    }
    if (!instant && before != after) {
        // The reading falls where the clocks jumped forward (a skipped hour, or a whole skipped
        // day): the next existing instant is the jump itself, which lies between the two
        // candidates. Jumps fall on whole seconds.
        qint64 low = local - std::max(before, after);  // still on the old offset
        qint64 high = local - std::min(before, after);  // already on the new one
        if (offsetAt(zone, low) == before && offsetAt(zone, high) != before) {
            while (high - low > 1) {
                const qint64 middle = low + (high - low) / 2;
                (offsetAt(zone, middle) == before ? low : high) = middle;
            }
            instant = high;
        }
    }
    if (!instant) {
        // Two changes within a few days of each other: ask Qt directly.
        const QDateTime direct(day, reading.time(), zone);
        return direct.isValid() ? direct : QDateTime();
    }
    return QDateTime::fromSecsSinceEpoch(*instant, zone);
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
