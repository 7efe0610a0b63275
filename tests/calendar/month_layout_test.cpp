// The month page's sizes: cell height from the window, what a cell shows at its height, and the
// cell's spoken label and identifier.
#include <gtest/gtest.h>

#include "calendar/model/month_layout.h"
#include "calendar_fixtures.h"

// The area is weeks × (cell + 6) + 34. A window of 820 gives an area of 520 for five weeks: (520 -
// 34) / 5 - 6 = 91.2. Six weeks would give 75, so the lower limit of 84 applies and the area grows
// to 574. At 1200 the upper limit of 160 applies.
TEST(MonthLayout, CellHeightFromTheWindowHeight)
{
    struct Case {
        double window;
        int weeks;
        double cell;
        double area;
    };
    const QList<Case> cases = {
        {820, 5, 91.2, 520}, {820, 4, 115.5, 4 * 121.5 + 34}, {820, 6, 84, 574},
        {1200, 5, 160, 5 * 166 + 34}, {300, 4, 84, 4 * 90 + 34},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(monthCellHeight(c.window, c.weeks), c.cell, 1e-9) << c.window << " " << c.weeks;
        EXPECT_NEAR(monthGridAreaHeight(monthCellHeight(c.window, c.weeks), c.weeks), c.area, 1e-9);
    }
    // Zero weeks gives the largest cell instead of dividing by zero.
    EXPECT_DOUBLE_EQ(monthCellHeight(820, 0), 160);
    // The grid does not shrink below 735; wider space is used in full.
    EXPECT_DOUBLE_EQ(monthGridWidth(600), 735);
    EXPECT_DOUBLE_EQ(monthGridWidth(900), 900);
}

TEST(MonthLayout, CellDensityByHeight)
{
    struct Case {
        double height;
        int visible;
        bool compact;
    };
    // The limits sit at 90 and 140, and each belongs to the roomier side: 89.9 still shows one
    // item, 90 shows two.
    const QList<Case> cases = {{84, 1, true}, {89.9, 1, true}, {90, 2, true}, {139.9, 2, true}, {140, 3, false}, {160, 3, false}};
    for (const Case& c : cases) {
        const MonthDayCellStyle s = monthDayCellStyle(c.height);
        EXPECT_EQ(s.visibleCount, c.visible) << c.height;
        EXPECT_EQ(s.compact, c.compact) << c.height;
    }
    EXPECT_EQ(monthDayCellStyle(84), (MonthDayCellStyle{true, 1, 3, 6, 20, 2}));
    EXPECT_EQ(monthDayCellStyle(150), (MonthDayCellStyle{false, 3, 6, 8, 26, 6}));

    // A height of 120 has room for two items, so five leave 3 hidden.
    const MonthDayCellLayout five = monthDayCellLayout(QRectF(0, 0, 100, 120), 120, 5);
    EXPECT_EQ(five.items.size(), 2);
    EXPECT_EQ(five.hiddenCount, 3);
    EXPECT_FALSE(five.moreText.isEmpty());
    EXPECT_EQ(monthMoreText(3), QStringLiteral("+3 more"));
    // An exact fit must not produce a "more" line.
    const MonthDayCellLayout exact = monthDayCellLayout(QRectF(0, 0, 100, 120), 120, 2);
    EXPECT_EQ(exact.items.size(), 2);
    EXPECT_EQ(exact.hiddenCount, 0);
    EXPECT_TRUE(exact.moreText.isEmpty());
    // Everything stays inside the cell at its smallest.
    const MonthDayCellLayout smallest = monthDayCellLayout(QRectF(0, 0, 100, 84), 84, 4);
    EXPECT_LE(smallest.moreText.bottom(), 84);
}

TEST(MonthLayout, GridPlacesSevenColumnsUnderTheWeekdayRow)
{
    // September 2026 needs five weeks, hence 35 cells.
    const MonthlyCalendar grid(calfixtures::nyTime(2026, 9, 1));
    const MonthGridLayout L = monthGridLayout(grid, 735, 91.2);
    ASSERT_EQ(L.cells.size(), 35);
    EXPECT_DOUBLE_EQ(L.height, 520);
    // Six gaps of 6 between seven columns take 36 of the 735.
    EXPECT_DOUBLE_EQ(L.cells[0].width(), (735 - 36) / 7.0);
    EXPECT_DOUBLE_EQ(L.cells[0].top(), 34);
    EXPECT_DOUBLE_EQ(L.cells[6].right(), 735);
    // The height counts a gap after every row, the last one included, so the bottom cells end 6
    // above it.
    EXPECT_DOUBLE_EQ(L.cells[34].bottom(), 520 - 6);
    EXPECT_EQ(monthGridHitTest(L, L.cells[8].center()), 8);
    // Three to the right of the first cell is the middle of the gap, and y = 50 lies within the
    // first row, so it is the column gap that gives no hit.
    EXPECT_FALSE(monthGridHitTest(L, QPointF(L.cells[0].right() + 3, 50)));
}

TEST(MonthLayout, SpokenLabelAndIdentifierUseTheLocalDate)
{
    EXPECT_EQ(monthDayAccessibilityLabel(QDate(2026, 9, 14), 1), QStringLiteral("Monday, September 14, 2026, 1 event"));
    // Only a count of exactly 1 is singular; zero takes the plural.
    EXPECT_EQ(monthDayAccessibilityLabel(QDate(2026, 9, 15), 0), QStringLiteral("Tuesday, September 15, 2026, 0 events"));
    EXPECT_EQ(monthDayAccessibilityLabel(QDate(2026, 9, 16), 5), QStringLiteral("Wednesday, September 16, 2026, 5 events"));
    EXPECT_EQ(monthDayIdentifier(QDate(2026, 9, 14)), QStringLiteral("month.day.2026-09-14"));
}
