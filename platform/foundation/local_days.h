#pragma once
// The local day of many instants in one time zone. Turning an instant into a date of a zone looks
// the zone's rules up anew each time, which dominates reading the due days of thousands of tasks;
// between two of the zone's transitions the offset is one number, so each stretch of constant
// offset is looked up once and its instants' days are counted from it.
#include <QDate>
#include <QTimeZone>
#include <map>
#include <optional>

namespace platform {

class LocalDays {
public:
    explicit LocalDays(QTimeZone zone);

    // The date of the instant `msecsSinceEpoch` (UTC) in the zone: what
    // QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc()).toTimeZone(zone).date()
    // gives.
    QDate of(qint64 msecsSinceEpoch);

private:
    struct Stretch {
        qint64 begin = 0;  // the transition that begins it
        qint64 end = 0;    // the next one (exclusive)
        qint64 offsetMSecs = 0;
    };
    // The stretch holding `msecs`, learnt from the zone when not known yet; nothing when the zone
    // gives none (the instant is then converted as it stands).
    std::optional<Stretch> stretchAt(qint64 msecs);

    QTimeZone m_zone;
    bool m_usable = false;
    std::map<qint64, Stretch> m_stretches;  // by their beginnings
    std::optional<Stretch> m_last;          // consecutive instants are mostly in the same stretch
};

}  // namespace platform
