#include "platform/foundation/dates.h"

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

std::optional<int> qtDayOfWeek(int weekday)
{
    if (!isValidWeekday(weekday))
        return std::nullopt;
    return weekday == 1 ? 7 : weekday - 1;
}

int weekdayFromQtDayOfWeek(int qtDay)
{
    return qtDay == 7 ? 1 : qtDay + 1;
}

int weekdayOf(const QDate& date)
{
    return weekdayFromQtDayOfWeek(date.dayOfWeek());
}

QDateTime wallClock(const QDate& date, qint64 minutes, const QTimeZone& zone)
{
    if (!date.isValid())
        return {};
    qint64 dayShift = minutes / 1440;
    qint64 rest = minutes % 1440;
    if (rest < 0) {
        rest += 1440;
        dayShift -= 1;
    }
    const QDate day = date.addDays(dayShift);
    // Walk forward over a skipped hour: the first minute whose local reading is what we asked
    // for (or later, once we are past the gap) is the answer.
    for (qint64 m = rest; m < rest + 24 * 60; ++m) {
        const QDate d = day.addDays(m / 1440);
        const QTime t(int((m % 1440) / 60), int(m % 60));
        QDateTime candidate(d, t, zone);
        if (!candidate.isValid())
            continue;
        const QDateTime local = candidate.toTimeZone(zone);
        if (local.date() == d && local.time() == t) {
            // A repeated hour: prefer the earlier of the two instants that read the same.
            const QDateTime hourEarlier = candidate.addSecs(-3600).toTimeZone(zone);
            if (hourEarlier.date() == d && hourEarlier.time() == t)
                return hourEarlier.toTimeZone(zone);
            return local;
        }
    }
    return {};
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
