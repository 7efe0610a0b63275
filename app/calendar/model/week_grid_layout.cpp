/*
 * Lays out the week grid as plain rectangles and spoken texts. weekGridLayout first fixes the last
 * hour shown and the column width, since the rest is measured from them, then places headers, hour
 * lines and separators, and after these the blocked times, classes and tasks. Items are matched to
 * columns by their local date in `zone`, and minutes become heights through the hour height. The
 * time indicator and the hit test work from the finished layout's values.
 */
#include "calendar/model/week_grid_layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "calendar/model/calendar_texts.h"
#include "platform/foundation/dates.h"
#include "platform/ui/fonts.h"

using Grid = WeekGridMetrics;

static QString tr(const char* text)
{
    return QCoreApplication::translate("WeekGrid", text);
}

// Gives the first column showing this date, or nullopt when the week does not include it.
static std::optional<int> columnOf(const QList<QDate>& days, const QDate& day)
{
    const qsizetype i = days.indexOf(day);
    return i < 0 ? std::nullopt : std::optional<int>(int(i));
}

int weekGridEndHour(const WeekGridInputs& inputs, const QTimeZone& zone)
{
    // Without trimming, the grid runs to 23 whatever the inputs hold.
    if (!inputs.trimsEmptyHours)
        return 23;
    std::optional<int> latest;
    const auto collect = [&](int minutes) { latest = latest ? std::max(*latest, minutes) : minutes; };
    for (const ScheduleEvent& event : inputs.events) {
        const QDateTime end = event.end();
        // Only items on the shown days count, so a late class in another week does not stretch
        // this one.
        if (end.isValid() && inputs.days.contains(end.toTimeZone(zone).date()))
            collect(minutesOfDay(end, zone));
    }
    for (const TodoItem& item : inputs.todoItems) {
        if (item.dueDate && item.endMinutes && item.dueDate->isValid()
            && inputs.days.contains(item.dueDate->toTimeZone(zone).date()))
            collect(*item.endMinutes);
    }
    // Leaves an hour after the latest end and rounds up to a full hour: 18:50 is 1130, and (1130 +
    // 60) / 60 = 19.83 gives 20. With nothing collected, 1020 (17:00) gives 18, which is also the
    // lower bound.
    const double hours = std::ceil((latest.value_or(1020) + 60) / 60.0);
    return int(std::clamp(hours, 18.0, 23.0));
}

double weekGridCanvasWidth(double offeredWidth, double windowWidth, qsizetype dayCount)
{
    // Only wide windows hold each column to a minimum width, which may make the canvas wider than
    // offered. In narrower ones the minimum is 0, so the columns shrink to fit.
    const double minimum = windowWidth >= Grid::wideWindowWidth ? Grid::timeWidth + Grid::minimumColumnWidth * double(dayCount) : 0;
    return std::max(offeredWidth, minimum);
}

QString weekGridHourLabel(int hour)
{
    if (hour == 12)
        return QStringLiteral("12p");
    if (hour > 12)
        return QString::number(hour - 12) + u'p';
    return QString::number(hour) + u'a';
}

double WeekGridLayout::y(double minutes) const
{
    // Minutes count from midnight, so a value before the start hour gives a position above the
    // grid's top edge. Callers that must stay inside the grid cut their minutes first.
    return Grid::headerHeight + (minutes - Grid::startHour * 60) / 60.0 * Grid::hourHeight;
}

QString blockedTimeAccessibilityText(const TimeExclusion& exclusion, const QDate& day)
{
    // The user's own label is spoken as it is; only the fallback is translated.
    const QString label = exclusion.label ? *exclusion.label : tr("Blocked time");
    return label + tr(" on ") + QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ")
           + calendarTimeLabel(exclusion.startMinutes) + tr(" to ") + calendarTimeLabel(exclusion.endMinutes);
}

QString weekClassAccessibilityText(const ScheduleEvent& event, bool inactive, bool lowRated, const QTimeZone& zone)
{
    // The day first: the grid's column headers say it on screen, but a screen reader moving from
    // block to block never passes them.
    QString text = QLocale().dayName(event.start.toTimeZone(zone).date().dayOfWeek(), QLocale::LongFormat)
                   + QStringLiteral(", ") + event.course.title + QStringLiteral(", ")
                   + calendarClockTime(event.start, zone) + tr(" to ") + calendarClockTime(event.end(), zone)
                   + QStringLiteral(", ") + event.meeting.location;
    if (inactive)
        text += tr(", inactive this week");
    if (lowRated)
        text += tr(", low professor rating");
    return text;
}

QString weekTaskAccessibilityText(const TodoItem& item, const QTimeZone& zone)
{
    QString day;
    if (item.dueDate && item.dueDate->isValid())
        day = QLocale().dayName(item.dueDate->toTimeZone(zone).date().dayOfWeek(), QLocale::LongFormat)
              + QStringLiteral(", ");
    // The day is left out when the due date is absent or invalid, and a task without a time range
    // is read as "scheduled".
    return day + tr("Task, ") + item.title + QStringLiteral(", ") + item.timeRangeText().value_or(tr("scheduled"));
}

WeekGridLayout weekGridLayout(const WeekGridInputs& inputs, double canvasWidth, const QDate& today,
                              const QTimeZone& zone)
{
    WeekGridLayout L;
    L.endHour = weekGridEndHour(inputs, zone);
    L.canvasWidth = canvasWidth;
    L.contentWidth = canvasWidth - Grid::timeWidth;
    // The divisor is at least 1, so an empty day list does not divide by zero.
    L.columnWidth = L.contentWidth / double(std::max<qsizetype>(inputs.days.size(), 1));
    L.gridHeight = Grid::hourHeight * (L.endHour - Grid::startHour);
    L.totalHeight = Grid::headerHeight + L.gridHeight;
    L.roomy = L.columnWidth >= Grid::roomyColumnWidth;
    L.backgroundRect = QRectF(Grid::timeWidth, Grid::headerHeight, L.contentWidth, L.gridHeight);
    const double cw = L.columnWidth;
    const auto centreX = [&](int i) { return Grid::timeWidth + (i + 0.5) * cw; };

    // Header capsule: weekday over the day number, 2 points apart, 4 points above and below.
    const double weekdayLine = QFontMetricsF(platform::roundedFont(L.roomy ? 13 : 11, platform::FontWeight::Bold)).height();
    const double numberLine = QFontMetricsF(platform::roundedFont(14, platform::FontWeight::Bold)).height();
    // The 8 is the 4 points above and the 4 below the two text lines.
    const double capsuleHeight = weekdayLine + 2 + numberLine + 8;
    const QLocale locale;
    for (int i = 0; i < inputs.days.size(); ++i) {
        const QDate day = inputs.days[i];
        WeekGridColumn c;
        c.day = day;
        c.rect = QRectF(Grid::timeWidth + i * cw, Grid::headerHeight, cw, L.gridHeight);
        // The capsule's middle sits 1 point above the middle of the header.
        c.headerRect = QRectF(Grid::timeWidth + i * cw, Grid::headerHeight / 2 - 1 - capsuleHeight / 2, cw, capsuleHeight);
        c.weekday = locale.dayName(day.dayOfWeek(), L.roomy ? QLocale::ShortFormat : QLocale::NarrowFormat);
        c.dayNumber = QString::number(day.day());
        c.isToday = day == today;
        L.columns.append(c);
    }

    // The end hour is included so that the grid gets its closing line. That line has no label,
    // because no hour row follows it.
    for (int h = Grid::startHour; h <= L.endHour; ++h) {
        WeekGridHourLine line;
        line.hour = h;
        const double y = Grid::headerHeight + Grid::hourHeight * (h - Grid::startHour);
        // Lines are 1 point thick and centred on the hour, hence the half point.
        line.rect = QRectF(Grid::timeWidth, y - 0.5, L.contentWidth, 1);
        line.opacity = (h == Grid::startHour || h == L.endHour) ? 0.8 : 0.55;
        if (h < L.endHour) {
            line.label = weekGridHourLabel(h);
            // 29 points wide, trailing-aligned, centred 8 points below the line.
            const double labelHeight = 12;
            line.labelRect = QRectF(0, y + 8 - labelHeight / 2, Grid::timeWidth - 5, labelHeight);
        }
        L.hourLines.append(line);
    }
    // One more separator than days, so that the last column is closed on the right.
    for (qsizetype i = 0; i <= inputs.days.size(); ++i)
        L.separators.append(QRectF(Grid::timeWidth + i * cw - 0.5, Grid::headerHeight, 1, L.gridHeight));

    const int firstMinute = Grid::startHour * 60;
    const int lastMinute = L.endHour * 60;
    for (int i = 0; i < inputs.days.size(); ++i) {
        // Blocked times repeat by weekday, not by date, so one exclusion can give a block in
        // several columns.
        const int weekday = platform::weekdayOf(inputs.days[i]);
        for (const TimeExclusion& exclusion : inputs.timeExclusions) {
            if (!exclusion.weekdays.contains(weekday))
                continue;
            // Cutting comes before measuring: with an end hour of 18, a block from 960 to 1140 is
            // drawn from 960 to 1080, two hour rows high. One wholly outside the shown hours ends
            // up with start >= end and is skipped.
            const int start = std::max(exclusion.startMinutes, firstMinute);
            const int end = std::min(exclusion.endMinutes, lastMinute);
            if (start >= end)
                continue;
            const double height = (end - start) / 60.0 * Grid::hourHeight;
            const double width = std::max(cw - 4, 18.0);
            WeekBlockedTimeBlock b;
            b.column = i;
            b.rect = QRectF(centreX(i) - width / 2, L.y(start), width, height);
            b.exclusion = exclusion;
            b.accessibilityText = blockedTimeAccessibilityText(exclusion, inputs.days[i]);
            // The match is exact and case-sensitive, against the untranslated label.
            b.isSleep = exclusion.label && *exclusion.label == QLatin1StringView("Sleep");
            L.blockedTimes.append(b);
        }
    }

    // Blocks keep 2 points free on each side of the column. Below a column width of 34 the
    // 30-point minimum wins, and centring lets the block spill evenly over both edges.
    const double blockWidth = std::max(cw - 4, 30.0);
    for (const ScheduleEvent& event : inputs.events) {
        if (!event.start.isValid())
            continue;
        const QDateTime local = event.start.toTimeZone(zone);
        // Events dated outside the shown days are skipped, as are those with an invalid start.
        const std::optional<int> column = columnOf(inputs.days, local.date());
        if (!column)
            continue;
        // Classes are not cut to the shown hours: one before 07:00 reaches into the header.
        const int offset = (local.time().hour() - Grid::startHour) * 60 + local.time().minute();
        // The 3 points taken off, with the 1-point shift of the top, leave 1 point free above and
        // 2 below, so back-to-back classes do not touch. Short classes are raised to 30 points and
        // may reach past their real end.
        const double height = std::max(event.durationMinutes / 60.0 * Grid::hourHeight - 3, 30.0);
        WeekClassBlock b;
        b.column = *column;
        b.rect = QRectF(centreX(*column) - blockWidth / 2, Grid::headerHeight + offset / 60.0 * Grid::hourHeight + 1,
                        blockWidth, height);
        b.event = event;
        const std::optional<FallHalfTerm> half = event.course.fallHalfTerm();
        // Dimming needs the setting, a half-term course and a start outside that half; a full-term
        // course is never dimmed.
        b.isInactiveHalfTerm = inputs.dimsInactiveHalfTermCourses && half
                               && !fallHalfTermContains(*half, event.start, zone);
        b.highlightsLowRating = inputs.highlightedLowRatedCourseIDs.contains(event.course.id());
        b.usesRoomyLayout = L.roomy;
        b.accessibilityText = weekClassAccessibilityText(event, b.isInactiveHalfTerm, b.highlightsLowRating, zone);
        L.classes.append(b);
    }

    for (const TodoItem& item : inputs.todoItems) {
        // A task needs a valid due date and both times to get a block; others are left out of the
        // grid.
        if (!item.dueDate || !item.startMinutes || !item.endMinutes || !item.dueDate->isValid())
            continue;
        const std::optional<int> column = columnOf(inputs.days, item.dueDate->toTimeZone(zone).date());
        if (!column)
            continue;
        // Tasks, unlike classes, are cut to the shown hours.
        const int start = std::max(*item.startMinutes, firstMinute);
        const int end = std::min(*item.endMinutes, lastMinute);
        if (start >= end)
            continue;
        // The same gap and 30-point minimum as for classes. The minimum applies after the cut, so
        // a task with only a few minutes left before the last hour can extend below the grid.
        const double height = std::max((end - start) / 60.0 * Grid::hourHeight - 3, 30.0);
        WeekTaskBlock b;
        b.column = *column;
        b.rect = QRectF(centreX(*column) - blockWidth / 2, L.y(start) + 1, blockWidth, height);
        b.item = item;
        // The task takes the accent of the first course with its ID; courseAccent keeps its
        // default when none matches.
        for (const Course& course : inputs.courses) {
            if (item.courseID && course.id() == *item.courseID) {
                b.courseAccent = course.accent;
                break;
            }
        }
        b.usesRoomyLayout = L.roomy;
        b.accessibilityText = weekTaskAccessibilityText(item, zone);
        L.tasks.append(b);
    }
    return L;
}

// Pass the endHour and columnWidth of the layout being shown, or the line will not agree with its
// grid. Nothing is returned when `now` is on another day or outside the shown hours.
std::optional<WeekTimeIndicator> weekTimeIndicator(const QList<QDate>& days, const QDateTime& now, int endHour,
                                                   double columnWidth, const QTimeZone& zone)
{
    if (!now.isValid())
        return std::nullopt;
    const QDateTime local = now.toTimeZone(zone);
    const qsizetype i = days.indexOf(local.date());
    if (i < 0)
        return std::nullopt;
    const int minutes = minutesOfDay(now, zone);
    const int start = Grid::startHour * 60;
    // Both ends are inclusive: with an end hour of 18, 18:00 still draws on the closing line and
    // 18:01 draws nothing.
    if (minutes < start || minutes > endHour * 60)
        return std::nullopt;
    const double y = Grid::headerHeight + (minutes - start) / 60.0 * Grid::hourHeight;
    const double x0 = Grid::timeWidth + columnWidth * double(i);
    // The line leaves 2 points free on each side, but is never shorter than 12 points.
    const double width = std::max(columnWidth - 4, 12.0);
    WeekTimeIndicator out;
    out.line = QRectF(x0 + columnWidth / 2 - width / 2, y - 1, width, 2);
    out.dotCentre = QPointF(x0 + 3.5, y);
    out.accessibilityText = tr("Current time, ") + QLocale().toString(local.time(), QLocale::ShortFormat);
    return out;
}

std::optional<WeekGridHit> weekGridHitTest(const WeekGridLayout& layout, const QPointF& point)
{
    // Tasks are tried before classes, so a task wins where the two overlap. Going backwards, the
    // block appended last wins within a kind. Blocked times are not hit targets.
    for (qsizetype i = layout.tasks.size() - 1; i >= 0; --i)
        if (layout.tasks[i].rect.contains(point))
            return WeekGridHit{WeekGridHit::Kind::Task, i};
    for (qsizetype i = layout.classes.size() - 1; i >= 0; --i)
        if (layout.classes[i].rect.contains(point))
            return WeekGridHit{WeekGridHit::Kind::Class, i};
    return std::nullopt;
}
