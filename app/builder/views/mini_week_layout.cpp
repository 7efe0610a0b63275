/*
 * Turns a timetable's class meetings and blocked times into rectangles for a given frame size and
 * day window. miniWeekLayout drives the rest: it takes the five columns first, then places blocked
 * times and classes on one minutes-to-points scale. Nothing here paints or keeps state between
 * calls, so a caller can recompute the layout whenever its inputs change.
 */
#include "builder/views/mini_week_layout.h"

#include <QCoreApplication>

#include <algorithm>

// Monday is 2, so 2 to 6 become 0 to 4; Sunday (1) gives -1 and Saturday (7) gives 5, which the
// range check turns away.
std::optional<int> miniWeekColumn(int weekday)
{
    const int c = weekday - 2;
    if (c < 0 || c > 4)
        return std::nullopt;
    return c;
}

QList<MiniWeekColumn> miniWeekColumns(const MiniWeekGeometry& g)
{
    static const char* const letters[5] = {QT_TRANSLATE_NOOP("MiniWeekView", "M"), QT_TRANSLATE_NOOP("MiniWeekView", "T"),
                                           QT_TRANSLATE_NOOP("MiniWeekView", "W"), QT_TRANSLATE_NOOP("MiniWeekView", "T"),
                                           QT_TRANSLATE_NOOP("MiniWeekView", "F")};
    QList<MiniWeekColumn> out;
    // Leaves 2 points free on each side of a column; the clamp keeps a very narrow frame from
    // giving negative widths.
    const double w = std::max(0.0, g.dayWidth() - 4);
    const double h = g.size.height();
    for (int c = 0; c < 5; ++c) {
        const double left = g.columnCentre(c) - w / 2;
        MiniWeekColumn col;
        col.column = c;
        col.letter = QCoreApplication::translate("MiniWeekView", letters[c]);
        col.headerRect = QRectF(left, 0, w, g.headerHeight);
        col.bodyRect = QRectF(left, g.headerHeight, w, std::max(0.0, h - g.headerHeight));
        out.append(col);
    }
    return out;
}

std::optional<QRectF> miniWeekBlockedRect(const MiniWeekGeometry& g, int column, int startMinutes, int endMinutes)
{
    if (column < 0 || column > 4 || g.span() <= 0)
        return std::nullopt;
    const int a = std::max(startMinutes, g.startMinutes);
    const int b = std::min(endMinutes, g.endMinutes);
    if (a >= b)
        return std::nullopt;
    // With a height of 116, a header of 20 and the window 420 to 1380, G is 96 and a minute takes
    // 0.1 points. A block from 600 to 610 starts at 38 and is 1 point high, so it is drawn 3
    // points high around 38.5, from 37 to 40.
    const double G = g.gridHeight();
    const double y0 = g.headerHeight + G * (a - g.startMinutes) / g.span();
    const double h = G * (b - a) / g.span();
    const double drawnHeight = std::max(h, 3.0);
    const double w = g.dayWidth() - 8;
    const double cy = y0 + h / 2;
    return QRectF(g.columnCentre(column) - w / 2, cy - drawnHeight / 2, w, drawnHeight);
}

// Unlike a blocked time, a meeting gets a rectangle even with no minute inside the window: one
// that ends before the window opens becomes a 4-point sliver at the grid's top. The minimum span
// of 1 prevents a division by zero.
QRectF miniWeekClassRect(const MiniWeekGeometry& g, int column, int startMinutes, int endMinutes)
{
    const double G = g.gridHeight();
    const int span = std::max(1, g.span());
    const int o = std::max(0, startMinutes - g.startMinutes);
    const int d = std::max(0, std::min(endMinutes, g.endMinutes) - std::max(startMinutes, g.startMinutes));
    const double y0 = g.headerHeight + G * o / span;
    const double h = std::max(G * d / span, 4.0);
    const double w = g.dayWidth() - 8;
    return QRectF(g.columnCentre(column) - w / 2, y0, w, h);
}

MiniWeekLayout miniWeekLayout(const MiniWeekGeometry& g, const QList<ScheduleEvent>& events,
                              const QSet<QString>& lowRatedCourseIDs, const QList<TimeExclusion>& exclusions,
                              bool highlights, bool dims, const QTimeZone& zone)
{
    MiniWeekLayout out;
    out.columns = miniWeekColumns(g);
    if (g.span() <= 0)
        return out;  // no window to place anything in
    for (int c = 0; c < 5; ++c) {
        const int weekday = c + 2;
        for (const TimeExclusion& ex : exclusions) {
            if (!ex.weekdays.contains(weekday))
                continue;
            if (const auto r = miniWeekBlockedRect(g, c, ex.startMinutes, ex.endMinutes))
                out.blockedTimes.append({ex.id, c, *r});
        }
    }
    for (const ScheduleEvent& e : events) {
        const auto c = miniWeekColumn(e.meeting.weekday);
        if (!c)
            continue;
        MiniWeekClassBlock block;
        block.eventId = e.id;
        block.column = *c;
        block.rect = miniWeekClassRect(g, *c, e.meeting.startMinutes, e.meeting.endMinutes);
        block.accent = e.course.accent;
        block.outlined = highlights && lowRatedCourseIDs.contains(e.course.id());
        // Courses without a half-term keep their colour; the others are tested by the start of
        // this event, not by its weekday.
        if (dims) {
            if (const auto term = e.course.fallHalfTerm())
                block.dimmed = !fallHalfTermContains(*term, e.start, zone);
        }
        out.classes.append(block);
    }
    return out;
}

// Alpha is multiplied, not replaced, so a translucent colour gets fainter still. Opaque pure red
// becomes a grey of about 0.21 at opacity 0.42.
QColor miniWeekDimmedColor(const QColor& color)
{
    // Luminance weights of sRGB (Rec. 709) keep the grey as light as the colour looked.
    const double y = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    return QColor::fromRgbF(float(y), float(y), float(y), float(color.alphaF() * 0.42));
}
