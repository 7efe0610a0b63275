#include <QTimeZone>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "catalog/time_label.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/formats.h"
#include "platform/foundation/prefault.h"
#include "platform/foundation/text.h"
#include "platform/foundation/uuid.h"
#include "support/fixtures.h"

using namespace platform;
using testsupport::newYork;

TEST(ReferenceEpoch, ConvertsBothWays)
{
    EXPECT_EQ(dateFromReferenceSeconds(0), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    const QDateTime t(QDate(2026, 9, 2), QTime(13, 30, 15, 250), QTimeZone::utc());
    const double s = referenceSeconds(t);
    EXPECT_DOUBLE_EQ(s, 810048615.25);
    EXPECT_EQ(dateFromReferenceSeconds(s), t);
    EXPECT_EQ(dateFromReferenceSeconds(-86400), QDateTime(QDate(2000, 12, 31), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(dateFromReferenceSeconds(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(dateFromReferenceSeconds(std::numeric_limits<double>::infinity()).isValid());
}

TEST(Uuid, WritesUpperCaseAndReadsStrictly)
{
    const QString text = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const auto parsed = parseUuid(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(uuidText(*parsed), text);
    EXPECT_TRUE(parseUuid(text.toLower()));  // lower-case hex digits are still a UUID

    const QString rejected[] = {
        QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"),
        QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950"),    // 35
        QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950EA"),  // 37
        QStringLiteral("0F8FAD5BD-9CB-469F-A165-70867728950E"),   // hyphen misplaced
        QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950G"),
        QString(),
    };
    for (const QString& r : rejected)
        EXPECT_FALSE(parseUuid(r)) << r.toStdString();
    // A character that is no hex digit in any one place, the nil UUID, and the digits in either
    // case, read as Qt reads them.
    for (int i = 0; i < 36; ++i) {
        for (const QChar bad : {QChar(u'g'), QChar(u'-'), QChar(u' '), QChar(0xFF10), QChar(0x0130)}) {
            QString damaged = text;
            if ((i == 8 || i == 13 || i == 18 || i == 23) == (bad == u'-'))
                continue;
            damaged[i] = bad;
            EXPECT_FALSE(parseUuid(damaged)) << damaged.toStdString();
        }
    }
    QStringList read = {QStringLiteral("00000000-0000-0000-0000-000000000000"), QStringLiteral("fFfFfFfF-FfFf-fFfF-aBcD-EfabcdEF0189")};
    for (int i = 0; i < 50; ++i)
        read << (i % 2 ? newUuidText() : newUuidText().toLower());
    for (const QString& r : read) {
        const auto parsed = parseUuid(r);
        ASSERT_TRUE(parsed) << r.toStdString();
        EXPECT_EQ(*parsed, QUuid::fromString(r)) << r.toStdString();
    }

    const QString fresh = newUuidText();
    EXPECT_EQ(fresh, fresh.toUpper());
    EXPECT_TRUE(parseUuid(fresh));
    EXPECT_EQ(stableUuid(QStringLiteral("x")), stableUuid(QStringLiteral("x")));
    EXPECT_NE(stableUuid(QStringLiteral("x")), stableUuid(QStringLiteral("y")));
}

TEST(Weekdays, ConvertBetweenNumberings)
{
    // stored (1 = Sunday) → Qt (1 = Monday)
    const int table[][2] = {{1, 7}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
    for (const auto& row : table) {
        EXPECT_EQ(qtDayOfWeek(row[0]), row[1]);
        EXPECT_EQ(weekdayFromQtDayOfWeek(row[1]), row[0]);
    }
    EXPECT_FALSE(qtDayOfWeek(0));
    EXPECT_FALSE(qtDayOfWeek(8));
    EXPECT_FALSE(qtDayOfWeek(-3));
    EXPECT_EQ(weekdayOf(QDate(2026, 12, 13)), 1);  // a Sunday
    EXPECT_EQ(weekdayOf(QDate(2026, 12, 14)), 2);  // a Monday
}

TEST(WallClock, KeepsLocalTimeAcrossDaylightSaving)
{
    const QTimeZone ny = newYork();
    // 2026-11-01: clocks fall back at 2:00. 9:00 is still 9:00 on the wall.
    const QDateTime fallDay = wallClock(QDate(2026, 11, 1), 9 * 60, ny);
    EXPECT_EQ(fallDay.toTimeZone(ny).time(), QTime(9, 0));
    EXPECT_EQ(fallDay.toTimeZone(ny).date(), QDate(2026, 11, 1));
    EXPECT_EQ(fallDay.toUTC().time(), QTime(14, 0));  // EST
    // Midnight plus elapsed seconds would be 8:00 here.
    EXPECT_NE(startOfDay(QDate(2026, 11, 1), ny).addSecs(9 * 3600), fallDay);

    // 2027-03-14: clocks spring forward at 2:00; 2:30 does not exist and moves to 3:00.
    const QDateTime gap = wallClock(QDate(2027, 3, 14), 150, ny);
    EXPECT_EQ(gap.toTimeZone(ny).time(), QTime(3, 0));
    const QDateTime springDay = wallClock(QDate(2027, 3, 14), 10 * 60 + 30, ny);
    EXPECT_EQ(springDay.toTimeZone(ny).time(), QTime(10, 30));
    EXPECT_EQ(springDay.toUTC().time(), QTime(14, 30));  // EDT

    // The repeated hour on 2026-11-01 takes its first occurrence (EDT).
    const QDateTime repeated = wallClock(QDate(2026, 11, 1), 90, ny);
    EXPECT_EQ(repeated.toUTC().time(), QTime(5, 30));

    // 1440 is the next midnight.
    EXPECT_EQ(wallClock(QDate(2026, 9, 1), 1440, ny).toTimeZone(ny), QDateTime(QDate(2026, 9, 2), QTime(0, 0), ny));
    EXPECT_FALSE(wallClock(QDate(), 60, ny).isValid());
}

TEST(LocalizedComparison, OrdersNumbersAndIgnoresCase)
{
    EXPECT_LT(localizedStandardCompare(QStringLiteral("CPSC 9"), QStringLiteral("CPSC 10")), 0);
    EXPECT_LT(localizedStandardCompare(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
    EXPECT_GT(localizedStandardCompare(QStringLiteral("MATH 027"), QStringLiteral("CPSC 035")), 0);

    struct Item { QString key; int order; };
    QList<Item> items = {{QStringLiteral("b"), 0}, {QStringLiteral("A"), 1}, {QStringLiteral("a"), 2},
                         {QStringLiteral("B"), 3}, {QStringLiteral("item 10"), 4}, {QStringLiteral("item 2"), 5}};
    stableSortLocalized(items, [](const Item& i) { return i.key; });
    QList<int> orders;
    for (const auto& i : items)
        orders << i.order;
    // Equal keys under case-insensitive comparison keep their original order.
    const int cmpAa = localizedStandardCompare(QStringLiteral("A"), QStringLiteral("a"));
    if (cmpAa == 0)
        EXPECT_EQ(orders, (QList<int>{1, 2, 0, 3, 5, 4}));
    else
        EXPECT_EQ(orders.mid(4), (QList<int>{5, 4}));
}

TEST(Folding, DropsCaseAndDiacritics)
{
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("Économie")), QStringLiteral("economie"));
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("José Núñez")), QStringLiteral("jose nunez"));
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("STRASSE")), QStringLiteral("strasse"));
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("Straße")), QStringLiteral("strasse"));
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("\uFB01nance")), QStringLiteral("finance"));
    EXPECT_EQ(foldCaseAndDiacritics(QStringLiteral("\u0130stanbul")), QStringLiteral("istanbul"));
}

TEST(Formats, PercentAndSkeletonsFollowTheLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale fr(QLocale::French, QLocale::France);
    EXPECT_EQ(percentText(0.87, 0, us), QStringLiteral("87%"));
    EXPECT_EQ(percentText(0.875, 1, us), QStringLiteral("87.5%"));
    EXPECT_EQ(percentText(1.0, 0, us), QStringLiteral("100%"));
    // French puts a (narrow) no-break space before the sign and uses a decimal comma.
    const QString frText = percentText(0.875, 1, fr);
    EXPECT_TRUE(frText.startsWith(QStringLiteral("87,5"))) << frText.toStdString();
    EXPECT_TRUE(frText.endsWith(u'%'));
    EXPECT_NE(frText, QStringLiteral("87,5%"));

    const QDate d(2026, 9, 2);
    EXPECT_EQ(skeletonText(d, QStringLiteral("MMMd"), us), QStringLiteral("Sep 2"));
    EXPECT_EQ(skeletonText(d, QStringLiteral("EEEEMMMd"), us), QStringLiteral("Wednesday, Sep 2"));
    EXPECT_EQ(skeletonText(d, QStringLiteral("MMMMy"), us), QStringLiteral("September 2026"));
    EXPECT_EQ(skeletonText(d, QStringLiteral("MMMd"), fr), QStringLiteral("2 sept."));
    EXPECT_EQ(skeletonText(d, QStringLiteral("MMMMy"), fr), QStringLiteral("septembre 2026"));
    // An instant is shown in the zone given: 02:30 UTC is still the 1st in New York.
    const QDateTime late(QDate(2026, 9, 2), QTime(2, 30), QTimeZone::utc());
    EXPECT_EQ(skeletonText(late, QStringLiteral("MMMd"), us, newYork()), QStringLiteral("Sep 1"));
}

TEST(Clock, FixedClockIsInjectable)
{
    FixedClock clock(testsupport::nyTime(2026, 9, 2, 9, 0));
    const Clock& c = clock;
    EXPECT_EQ(c.now(), testsupport::nyTime(2026, 9, 2, 9, 0));
    clock.advanceSeconds(90);
    EXPECT_EQ(c.now(), testsupport::nyTime(2026, 9, 2, 9, 1).addSecs(30));
    EXPECT_TRUE(Clock::system().now().isValid());
}

TEST(TimeLabel, TwelveHourClockTable)
{
    const struct { qint64 minutes; const char* text; } rows[] = {
        {0, "12 AM"}, {5, "12:05 AM"}, {59, "12:59 AM"}, {60, "1 AM"}, {540, "9 AM"}, {545, "9:05 AM"},
        {590, "9:50 AM"}, {719, "11:59 AM"}, {720, "12 PM"}, {725, "12:05 PM"}, {780, "1 PM"},
        {805, "1:25 PM"}, {1020, "5 PM"}, {1439, "11:59 PM"},
        {1440, "12 AM"},  // the end of the day is midnight, not noon
        {1470, "12:30 AM"},
        {1500, "1 PM"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(timeLabel(row.minutes), QString::fromLatin1(row.text)) << row.minutes;
}

// Mapping a buffer's pages ahead (huge pages where whole ones fit) changes nothing in it or around
// it, wherever the buffer starts and however long it is, whether written before or after.
TEST(Prefault, KeepsEveryByteInAndAroundTheBuffer)
{
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    constexpr std::size_t kArea = 4 * kHuge + 3 * 4096;
    void* area = mmap(nullptr, kArea, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    auto* base = static_cast<unsigned char*>(area);
    const auto pattern = [](std::size_t i) { return static_cast<unsigned char>((i * 131 + 7) % 251); };
    const struct {
        std::size_t offset;
        std::size_t bytes;
    } cases[] = {
        {0, kArea},                       // from a page's start, several huge pages
        {17, kHuge + 5},                  // mid-page start, maybe one whole huge page
        {4096 * 3 + 1, 2 * kHuge},        // whole huge pages only if the area is aligned so
        {100, 200 * 1024},                // below the size it bothers with
        {kHuge - 1, kHuge + 2},           // across a huge page's border
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes);
        for (std::size_t i = 0; i < kArea; ++i)
            base[i] = pattern(i);
        platform::prefault(base + c.offset, c.bytes);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < kArea; ++i)
            wrong += base[i] != pattern(i);
        EXPECT_EQ(wrong, 0u);
        // Writes after it land as written.
        std::memset(base + c.offset, 0xAB, c.bytes);
        wrong = 0;
        for (std::size_t i = 0; i < kArea; ++i)
            wrong += base[i] != (i >= c.offset && i < c.offset + c.bytes ? 0xAB : pattern(i));
        EXPECT_EQ(wrong, 0u);
    }
    // A fresh area, never written, reads as zeros after it and takes writes.
    void* fresh = mmap(nullptr, kArea, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    auto* clean = static_cast<unsigned char*>(fresh);
    platform::prefault(clean + 5, kArea - 10);
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < kArea; ++i)
        nonzero += clean[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    munmap(fresh, kArea);
    munmap(area, kArea);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Grows the heap ahead and ends the process with 0 if a start's worth of small allocations then fit
// without the heap growing again and a large free afterwards did not hand the memory back.
[[noreturn]] void growHeapAheadAndCheck()
{
    constexpr std::size_t kAhead = std::size_t(4) << 20;
    constexpr std::size_t kSlack = 256 * 1024;
    const std::size_t freeBefore = mallinfo2().fordblks;
    platform::growHeapAhead(kAhead);
    const std::size_t freeAhead = mallinfo2().fordblks;
    const void* const end = sbrk(0);
    std::vector<char*> pieces;
    for (std::size_t taken = 0, i = 0; taken < (std::size_t(3) << 20) / 2; ++i) {
        const std::size_t size = 16 + (i * 97) % 4000;
        pieces.push_back(static_cast<char*>(std::malloc(size)));
        std::memset(pieces.back(), int(i), size);
        taken += size;
    }
    const bool fitted = sbrk(0) == end;
    for (char* piece : pieces)
        std::free(piece);
    // A block large enough to make the allocator trim its heap when freed.
    std::free(std::malloc(100 * 1024));
    const std::size_t freeAfter = mallinfo2().fordblks;
    std::fprintf(stderr, "free before %zu, ahead %zu, after %zu; fitted %d\n", freeBefore, freeAhead, freeAfter, fitted);
    std::_Exit(freeAhead >= freeBefore + kAhead - kSlack && fitted && freeAfter >= freeAhead - kSlack ? 0 : 1);
}
#endif

// The heap grown ahead is the allocator's own free memory: a start's worth of small allocations
// fits in it without the heap growing again, and a large free afterwards does not hand it back.
TEST(Prefault, HeapGrownAheadTakesTheStartsAllocations)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap is not glibc's own here";
#else
    // In a new process: what the tests before it left on the heap would decide where it grows.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(growHeapAheadAndCheck(), testing::ExitedWithCode(0), "");
#endif
}
