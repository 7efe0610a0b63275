#pragma once
// Geometry of the month page: the cell height from the window height, the grid of day cells
// and what one cell shows at its height. Pure functions of their inputs.
#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

#include "calendar/model/monthly_calendar.h"

struct MonthMetrics {
    static constexpr double spacing = 6;         // between columns, rows and the weekday row
    static constexpr double weekdayRowHeight = 28;
    static constexpr double minimumGridWidth = 735;
    static constexpr double minimumCellHeight = 84;
    static constexpr double maximumCellHeight = 160;
    // Header, subtitle, footnote and the page's paddings, taken off the window height.
    static constexpr double chromeHeight = 334;
};

// (windowHeight − 334) / weeks − 6, kept within 84…160; 160 for a grid without weeks.
double monthCellHeight(double windowHeight, qsizetype weekCount);
// (cell + 6) × weeks + 34: the weekday row, its spacing and one cell plus spacing per week.
double monthGridAreaHeight(double cellHeight, qsizetype weekCount);
// Never narrower than 735 points; a narrower space scrolls sideways.
double monthGridWidth(double offeredWidth);

// What a cell of a given height shows and how tightly.
struct MonthDayCellStyle {
    bool compact = false;          // height < 140
    int visibleCount = 1;          // 1 below 90, 2 below 140, else 3
    double spacing = 3;            // between the day row, the items and the "+n more" line
    double padding = 6;            // around the cell's content
    double daySquare = 20;         // the circle behind the day number
    double itemVerticalPadding = 2;

    friend bool operator==(const MonthDayCellStyle&, const MonthDayCellStyle&) = default;
};
MonthDayCellStyle monthDayCellStyle(double height);

struct MonthDayCellLayout {
    QRectF rect;
    QRectF daySquare;
    QList<QRectF> items;  // the first visibleCount items (fewer when the day has fewer)
    QRectF moreText;      // empty unless some items did not fit
    int hiddenCount = 0;
};
MonthDayCellLayout monthDayCellLayout(const QRectF& cellRect, double height, qsizetype itemCount);

struct MonthGridLayout {
    double width = 0;
    double height = 0;
    double cellHeight = 0;
    QList<QRectF> weekdayLabels;  // seven, Monday first
    QList<QRectF> cells;          // one per grid day, in order
};
// `width` is the grid area's width (monthGridWidth of the offered width).
MonthGridLayout monthGridLayout(const MonthlyCalendar& grid, double width, double cellHeight);
// Index of the grid day under `point`, if any.
std::optional<qsizetype> monthGridHitTest(const MonthGridLayout& layout, const QPointF& point);

// "month.day.2026-09-14": the local calendar date of the cell.
QString monthDayIdentifier(const QDate& day);
// "Monday, September 14, 2026, 3 events".
QString monthDayAccessibilityLabel(const QDate& day, qsizetype itemCount);
// The hint of a day in the grid; today's says it is today.
QString monthDayAccessibilityHint(bool today);
// "+3 more".
QString monthMoreText(int hiddenCount);
