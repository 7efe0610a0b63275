// The local day of an instant, counted from a stretch of constant offset, against the zone's own
// conversion: around every transition, across stretches in random order, and beyond the years
// counted.
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/foundation/local_days.h"

namespace {

QDate convertedDate(qint64 msecs, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()).toTimeZone(zone).date();
}

// Instants on both sides of each of the zone's transitions from 1900 to 2100, by the millisecond
// and by the hour.
std::vector<qint64> aroundTransitions(const QTimeZone& zone)
{
    std::vector<qint64> instants;
    const QDateTime from(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2100, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const QTimeZone::OffsetData& t : zone.transitions(from, to)) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch();
        for (const qint64 step : {qint64(0), qint64(1), qint64(-1), qint64(3600000), qint64(-3600000), qint64(86399999)})
            instants.push_back(at + step);
    }
    return instants;
}

}  // namespace

TEST(LocalDays, EveryInstantFallsOnTheDayTheZoneGivesIt)
{
    const char* zones[] = {"Europe/Berlin",   "America/New_York", "Pacific/Apia",        "Australia/Lord_Howe",
                           "Asia/Kolkata",    "Europe/Dublin",    "Africa/Casablanca",   "America/Sao_Paulo",
                           "Pacific/Kiritimati", "America/St_Johns", "UTC"};
    QRandomGenerator random(20261215);
    for (const char* name : zones) {
        SCOPED_TRACE(name);
        const QTimeZone zone{QByteArray(name)};
        ASSERT_TRUE(zone.isValid());
        std::vector<qint64> instants = aroundTransitions(zone);
        // Spread over two centuries and a half in no order, so stretches are left and come back again.
        for (int i = 0; i < 8000; ++i)
            instants.push_back(qint64(random.bounded(250.0 * 365.25 * 86400000.0)) - qint64(100.0 * 365.25 * 86400000.0));
        // Beyond the years counted, and the ends of the stored range.
        for (const qint64 far : {qint64(-7000000000000), qint64(20000000000000), qint64(-1000000000000000),
                                 qint64(1000000000000000)})
            instants.push_back(far);
        platform::LocalDays days(zone);
        for (const qint64 at : instants)
            ASSERT_EQ(days.of(at), convertedDate(at, zone)) << at;
        // The same instants again, now from stretches already known.
        for (auto it = instants.rbegin(); it != instants.rend(); ++it)
            ASSERT_EQ(days.of(*it), convertedDate(*it, zone)) << *it;
    }
}

TEST(LocalDays, ZonesWithoutRulesConvertAsTheyStand)
{
    for (const QTimeZone& zone : {QTimeZone::utc(), QTimeZone(5 * 3600 + 1800), QTimeZone(-11 * 3600), QTimeZone()}) {
        SCOPED_TRACE(zone.id().toStdString());
        platform::LocalDays days(zone);
        for (const qint64 at : {qint64(0), qint64(-1), qint64(1767225599999), qint64(1767225600000)})
            EXPECT_EQ(days.of(at), convertedDate(at, zone)) << at;
    }
}
