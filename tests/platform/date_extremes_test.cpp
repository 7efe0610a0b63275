// Dates and weekdays at the edges: days a zone skips, and weekday numbers no catalog holds.
#include <QTimeZone>
#include <gtest/gtest.h>

#include <climits>

#include "platform/foundation/dates.h"

using namespace platform;

// Samoa moved across the date line at the end of 2011-12-29: 2011-12-30 never happened there.
TEST(WallClock, ADaySkippedEntirelyMovesToTheNextExistingInstant)
{
    const QTimeZone apia(QByteArrayLiteral("Pacific/Apia"));
    ASSERT_TRUE(apia.isValid());
    const QDateTime nextMidnight(QDate(2011, 12, 31), QTime(0, 0), apia);
    ASSERT_TRUE(nextMidnight.isValid());
    for (const qint64 minutes : {qint64(0), qint64(9 * 60), qint64(1439)}) {
        const QDateTime placed = wallClock(QDate(2011, 12, 30), minutes, apia);
        ASSERT_TRUE(placed.isValid()) << minutes;
        EXPECT_EQ(placed, nextMidnight) << minutes;
    }
    EXPECT_EQ(startOfDay(QDate(2011, 12, 30), apia), nextMidnight);
    // The days either side keep their own times.
    EXPECT_EQ(wallClock(QDate(2011, 12, 29), 23 * 60 + 30, apia).toTimeZone(apia).time(), QTime(23, 30));
    EXPECT_EQ(wallClock(QDate(2011, 12, 31), 9 * 60, apia).toTimeZone(apia),
              QDateTime(QDate(2011, 12, 31), QTime(9, 0), apia));
    // The same day through minutes that roll over from the day before.
    EXPECT_EQ(wallClock(QDate(2011, 12, 29), 1440 + 60, apia), nextMidnight);
}

TEST(WallClock, OnlyUnformableDaysGiveNoInstant)
{
    const QTimeZone utc = QTimeZone::utc();
    EXPECT_FALSE(wallClock(QDate(), 0, utc).isValid());
    EXPECT_FALSE(wallClock(QDate(2026, 1, 1), 0, QTimeZone()).isValid());
    EXPECT_FALSE(wallClock(QDate(2026, 1, 1), std::numeric_limits<qint64>::max(), utc).isValid());
    EXPECT_FALSE(wallClock(QDate(2026, 1, 1), std::numeric_limits<qint64>::min(), utc).isValid());
    EXPECT_EQ(wallClock(QDate(2026, 1, 1), -1, utc), QDateTime(QDate(2025, 12, 31), QTime(23, 59), utc));
}

// Damaged weekday numbers land somewhere without overflowing, by the same rule as small ones.
TEST(Weekdays, DamagedNumbersNeverOverflow)
{
    volatile int huge = INT_MAX;  // not folded at compile time, so the sanitizer sees the arithmetic
    for (int back = 0; back <= 5; ++back) {
        const int w = huge - back;
        EXPECT_EQ(daysAfterMonday(w), int((qint64(w) + 5) % 7)) << w;
    }
    volatile int tiny = INT_MIN;
    EXPECT_EQ(daysAfterMonday(tiny), int((qint64(INT_MIN) + 5) % 7));
    EXPECT_EQ(daysAfterMonday(-6), -1);  // the stored rule's truncating remainder
    EXPECT_EQ(daysAfterMonday(9), 0);

    for (const int qtDay : {0, 8, -1, INT_MAX, INT_MIN}) {
        volatile int day = qtDay;
        EXPECT_EQ(weekdayFromQtDayOfWeek(day), 0) << qtDay;
    }
    EXPECT_EQ(weekdayOf(QDate()), 0);
}
