#include <gtest/gtest.h>

#include "builder/views/mini_week_layout.h"

namespace {

// The option card's mini week at 500 points wide: columns of 100 points, a 96-point grid for
// 960 minutes (0.1 point per minute).
MiniWeekGeometry cardGeometry()
{
    return MiniWeekGeometry{QSizeF(500, kOptionMiniWeekHeight), kOptionMiniWeekStart, kOptionMiniWeekEnd,
                            kOptionMiniWeekHeader};
}

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

}  // namespace

TEST(MiniWeekLayout, ColumnsShowMondayToFridayUnderTheHeader)
{
    const auto columns = miniWeekColumns(cardGeometry());
    ASSERT_EQ(columns.size(), 5);
    QStringList letters;
    for (const auto& c : columns)
        letters << c.letter;
    EXPECT_EQ(letters, QStringList({"M", "T", "W", "T", "F"}));
    // Column 2 is centred at 250, 4 points narrower than the day.
    expectRect(columns[2].headerRect, QRectF(202, 0, 96, 20));
    expectRect(columns[2].bodyRect, QRectF(202, 20, 96, 96));

    const std::optional<int> expected[] = {std::nullopt, std::nullopt, 0, 1, 2, 3, 4, std::nullopt, std::nullopt};
    for (int weekday = 0; weekday <= 8; ++weekday)
        EXPECT_EQ(miniWeekColumn(weekday), expected[weekday]) << weekday;
}

TEST(MiniWeekLayout, ClassBlocksStartAtTheirOwnTopWithAFourPointMinimum)
{
    const struct {
        int start, end;
        double top, height;
    } cases[] = {
        {540, 590, 32, 5},     // 09:00–09:50: 12 points below the header, 5 high
        {540, 570, 32, 4},     // shorter than 40 minutes: 4 high
        {360, 480, 20, 6},     // starts before the window: at the grid's top, only the inside counts
        {300, 400, 20, 4},     // ends before the window: a 4-point block at the top
        {1320, 1440, 110, 6},  // runs past the window's end: cut at 23:00
        {420, 1380, 20, 96},   // the whole window
    };
    const auto g = cardGeometry();
    for (const auto& c : cases) {
        const QRectF r = miniWeekClassRect(g, 1, c.start, c.end);
        EXPECT_NEAR(r.top(), c.top, 1e-9) << c.start << "-" << c.end;
        EXPECT_NEAR(r.height(), c.height, 1e-9) << c.start << "-" << c.end;
        EXPECT_NEAR(r.left(), 104, 1e-9);
        EXPECT_NEAR(r.width(), 92, 1e-9);
    }
}

TEST(MiniWeekLayout, BlockedTimesAreCutToTheWindowAndCentredOnTheirInterval)
{
    const struct {
        int start, end;
        std::optional<QRectF> rect;
    } cases[] = {
        {0, 480, QRectF(4, 20, 92, 6)},            // sleep 00:00–08:00 drawn as 07:00–08:00
        {1320, 1440, QRectF(4, 110, 92, 6)},       // sleep 22:00–24:00 drawn as 22:00–23:00
        {600, 620, QRectF(4, 38 - 0.5, 92, 3)},    // 20 minutes: 3 high, centred on 38…40
        {0, 420, std::nullopt},                    // ends where the window starts
        {1380, 1440, std::nullopt},                // wholly after the window
        {700, 700, std::nullopt},                  // empty
    };
    const auto g = cardGeometry();
    for (const auto& c : cases) {
        const auto r = miniWeekBlockedRect(g, 0, c.start, c.end);
        ASSERT_EQ(r.has_value(), c.rect.has_value()) << c.start << "-" << c.end;
        if (r)
            expectRect(*r, *c.rect);
    }
    EXPECT_FALSE(miniWeekBlockedRect(g, 5, 600, 700));  // no sixth column
}
