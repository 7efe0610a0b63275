#include "platform/foundation/local_days.h"

#include <QDateTime>
#include <limits>

namespace platform {

namespace {

constexpr qint64 kMSecsPerDay = 86400000;
constexpr qint64 kJulianDayOfUnixEpoch = 2440588;
// Counted from the offset only between these instants (1900-01-01 and 2038-01-01 UTC), where the
// zone files list every transition; beyond them the zone's rules are extrapolated, and the
// transitions it lists there need not agree with the offsets it gives.
constexpr qint64 kFirstCounted = -2208988800000;
constexpr qint64 kPastCounted = 2145916800000;

qint64 floorDivide(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDate convertedDate(qint64 msecs, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()).toTimeZone(zone).date();
}

}  // namespace

LocalDays::LocalDays(QTimeZone zone) : m_zone(std::move(zone))
{
    m_usable = m_zone.isValid() && m_zone.hasTransitions();
}

std::optional<LocalDays::Stretch> LocalDays::stretchAt(qint64 msecs)
{
    if (m_last && msecs >= m_last->begin && msecs < m_last->end)
        return m_last;
    if (auto it = m_stretches.upper_bound(msecs); it != m_stretches.begin()) {
        --it;
        if (msecs < it->second.end) {
            m_last = it->second;
            return m_last;
        }
    }
    // The last transition at or before the instant, and the first after it, bound the stretch.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(at);
    const qint64 begin =
        before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 end = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    if (!(begin <= msecs && msecs < end))
        return std::nullopt;
    const qint64 offset = qint64(m_zone.offsetFromUtc(at)) * 1000;
    // Kept only when the offset at the instant is the one its stretch began with.
    if (before.atUtc.isValid() && qint64(before.offsetFromUtc) * 1000 != offset)
        return std::nullopt;
    m_last = Stretch{begin, end, offset};
    m_stretches.insert_or_assign(begin, *m_last);
    return m_last;
}

QDate LocalDays::of(qint64 msecsSinceEpoch)
{
    if (m_usable && msecsSinceEpoch >= kFirstCounted && msecsSinceEpoch < kPastCounted) {
        if (const std::optional<Stretch> stretch = stretchAt(msecsSinceEpoch))
            return QDate::fromJulianDay(floorDivide(msecsSinceEpoch + stretch->offsetMSecs, kMSecsPerDay)
                                        + kJulianDayOfUnixEpoch);
    }
    return convertedDate(msecsSinceEpoch, m_zone);
}

}  // namespace platform
