/*
 * Computes the month page from the outside in: window height and week count give a cell height,
 * the grid places its cells by that height, and each cell derives its density and item boxes from
 * it. Hit testing then works on the rectangles already laid out. The texts for day cells are built
 * here too.
 */
#include "calendar/model/month_layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "calendar/model/calendar_texts.h"
#include "platform/ui/fonts.h"

using Month = MonthMetrics;

double monthCellHeight(double windowHeight, qsizetype weekCount)
{
    if (weekCount <= 0)
        return Month::maximumCellHeight;
    // A 900-point window with five weeks gives (900 − 334) / 5 − 6 = 107.2. The clamp means that a
    // low window yields 84-point cells and a grid taller than the space left for it.
    const double h = (windowHeight - Month::chromeHeight) / double(weekCount) - Month::spacing;
    // The clamp cannot be relied on for NaN, so non-finite heights are answered before it.
    if (!std::isfinite(h))
        return Month::maximumCellHeight;
    return std::max(Month::minimumCellHeight, std::min(Month::maximumCellHeight, h));
}

double monthGridAreaHeight(double cellHeight, qsizetype weekCount)
{
    // One spacing is counted after each week, the last included: five weeks of 107.2 give 113.2 ×
    // 5 + 34 = 600.
    return (cellHeight + Month::spacing) * double(weekCount) + Month::weekdayRowHeight + Month::spacing;
}

double monthGridWidth(double offeredWidth)
{
    return std::max(offeredWidth, Month::minimumGridWidth);
}

MonthDayCellStyle monthDayCellStyle(double height)
{
    MonthDayCellStyle s;
    // The limits are exclusive: a height of exactly 140 is roomy with three items, and exactly 90
    // is compact with two.
    s.compact = height < 140;
    s.visibleCount = height < 90 ? 1 : (height < 140 ? 2 : 3);
    s.spacing = s.compact ? 3 : 6;
    s.padding = s.compact ? 6 : 8;
    s.daySquare = s.compact ? 20 : 26;
    s.itemVerticalPadding = s.compact ? 2 : 6;
    return s;
}

MonthDayCellLayout monthDayCellLayout(const QRectF& cellRect, double height, qsizetype itemCount)
{
    const MonthDayCellStyle s = monthDayCellStyle(height);
    MonthDayCellLayout L;
    L.rect = cellRect;
    const QRectF content = cellRect.adjusted(s.padding, s.padding, -s.padding, -s.padding);
    L.daySquare = QRectF(content.left(), content.top(), s.daySquare, s.daySquare);
    const double line = QFontMetricsF(platform::roundedFont(10, platform::FontWeight::Semibold)).height();
    const double itemHeight = line + 2 * s.itemVerticalPadding;
    double y = L.daySquare.bottom() + s.spacing;
    // With five items in a 107.2-point cell, two boxes are made and hiddenCount is 3. The boxes
    // are not clipped to the cell, so visibleCount is what keeps them within it.
    const qsizetype shown = std::min<qsizetype>(itemCount, s.visibleCount);
    for (qsizetype i = 0; i < shown; ++i) {
        L.items.append(QRectF(content.left(), y, content.width(), itemHeight));
        y += itemHeight + s.spacing;
    }
    L.hiddenCount = int(itemCount - shown);
    // `y` already stands one spacing below the last item, where the "more" line goes.
    if (L.hiddenCount > 0)
        L.moreText = QRectF(content.left(), y, content.width(), line);
    return L;
}

MonthGridLayout monthGridLayout(const MonthlyCalendar& grid, double width, double cellHeight)
{
    MonthGridLayout L;
    L.width = width;
    L.cellHeight = cellHeight;
    // Rounds up, so a partly filled last week still gets a row.
    const qsizetype weeks = (grid.days.size() + 6) / 7;
    L.height = monthGridAreaHeight(cellHeight, weeks);
    // Seven columns share the width left by six gaps: 735 gives (735 − 36) / 7, about 99.9 each.
    const double column = (width - 6 * Month::spacing) / 7;
    for (int i = 0; i < 7; ++i)
        L.weekdayLabels.append(QRectF(i * (column + Month::spacing), 0, column, Month::weekdayRowHeight));
    const double top = Month::weekdayRowHeight + Month::spacing;
    for (qsizetype i = 0; i < grid.days.size(); ++i) {
        const double x = double(i % 7) * (column + Month::spacing);
        const double y = top + double(i / 7) * (cellHeight + Month::spacing);
        L.cells.append(QRectF(x, y, column, cellHeight));
    }
    return L;
}

std::optional<qsizetype> monthGridHitTest(const MonthGridLayout& layout, const QPointF& point)
{
    // The gaps between cells and the weekday row belong to no day and give nullopt. The index
    // matches grid.days because cells were appended in that order.
    for (qsizetype i = 0; i < layout.cells.size(); ++i)
        if (layout.cells[i].contains(point))
            return i;
    return std::nullopt;
}

QString monthDayIdentifier(const QDate& day)
{
    return QStringLiteral("month.day.") + day.toString(Qt::ISODate);
}

QString monthDayAccessibilityLabel(const QDate& day, qsizetype itemCount)
{
    return QLocale().toString(day, QLocale::LongFormat) + QStringLiteral(", ") + eventCountText(itemCount);
}

QString monthDayAccessibilityHint(bool today)
{
    const QString hint = QCoreApplication::translate("MonthlyScheduleView", "Show classes and tasks for this date");
    return today ? QCoreApplication::translate("MonthlyScheduleView", "Today. %1").arg(hint) : hint;
}

QString monthMoreText(int hiddenCount)
{
    return QCoreApplication::translate("MonthlyScheduleView", "+%1 more").arg(hiddenCount);
}
