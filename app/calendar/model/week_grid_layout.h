#pragma once
// Geometry of the full-week timetable: day columns under a header band, hour rows from 07:00 to
// the computed last hour, blocked times, class and task blocks, and the current-time line.
// Pure functions of their inputs; the view only paints what they return.
#include <QColor>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <optional>

#include "catalog/course.h"
#include "catalog/schedule_event.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"

struct WeekGridMetrics {
    static constexpr int startHour = 7;
    static constexpr double timeWidth = 34;
    static constexpr double headerHeight = 48;
    static constexpr double hourHeight = 56;
    // Columns at least this wide get the roomy block layout and abbreviated weekday names.
    static constexpr double roomyColumnWidth = 85;
    // In a window at least this wide every column keeps minimumColumnWidth and the grid scrolls.
    static constexpr double wideWindowWidth = 600;
    static constexpr double minimumColumnWidth = 90;
};

struct WeekGridInputs {
    QList<QDate> days;  // one column each, left to right
    QList<ScheduleEvent> events;
    QList<TodoItem> todoItems;
    QList<Course> courses;  // colour the task blocks
    QList<TimeExclusion> timeExclusions;
    bool showsCurrentTimeIndicator = false;
    bool dimsInactiveHalfTermCourses = false;
    bool trimsEmptyHours = false;
    QSet<QString> highlightedLowRatedCourseIDs;  // course keys: code "|" title
};

// The last hour shown, 18 to 23: 23 unless trimming, else one hour past the latest end of a
// class or task on a shown day (17:00 when there is none), rounded up.
int weekGridEndHour(const WeekGridInputs& inputs, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The canvas width for an offered width: in a window of 600 points or more each day keeps 90
// points (and the canvas scrolls sideways); in a narrower window the canvas always fits.
double weekGridCanvasWidth(double offeredWidth, double windowWidth, qsizetype dayCount);

// "7a", "12p", "1p".
QString weekGridHourLabel(int hour);

struct WeekGridColumn {
    QDate day;
    QRectF rect;        // the column's hour area
    QRectF headerRect;  // the tinted capsule behind the header texts
    QString weekday;    // abbreviated when roomy, else narrow
    QString dayNumber;
    bool isToday = false;
};

struct WeekGridHourLine {
    int hour = 0;
    QRectF rect;       // 1 point high across the day columns
    double opacity = 0;  // on top of the grid line colour
    QString label;     // empty for the last line
    QRectF labelRect;  // trailing-aligned, 5 points left of the columns
};

struct WeekBlockedTimeBlock {
    int column = 0;
    QRectF rect;
    TimeExclusion exclusion;  // as stored, not cut
    QString accessibilityText;
    bool isSleep = false;  // label exactly "Sleep": the moon symbol, else the clock
};

struct WeekClassBlock {
    int column = 0;
    QRectF rect;
    ScheduleEvent event;
    bool isInactiveHalfTerm = false;
    bool highlightsLowRating = false;
    bool usesRoomyLayout = false;
    QString accessibilityText;
};

struct WeekTaskBlock {
    int column = 0;
    QRectF rect;
    TodoItem item;
    std::optional<CourseAccent> courseAccent;  // none: the theme accent
    bool usesRoomyLayout = false;
    QString accessibilityText;
};

struct WeekGridLayout {
    int endHour = 23;
    double canvasWidth = 0;
    double contentWidth = 0;
    double columnWidth = 0;
    double gridHeight = 0;
    double totalHeight = 0;
    bool roomy = false;
    QRectF backgroundRect;
    QList<WeekGridColumn> columns;
    QList<WeekGridHourLine> hourLines;
    QList<QRectF> separators;
    QList<WeekBlockedTimeBlock> blockedTimes;  // by column, then in list order
    QList<WeekClassBlock> classes;             // in event order: the later on top
    QList<WeekTaskBlock> tasks;                // above every class

    // y of a minute of the day.
    double y(double minutes) const;
};

// `today` marks the highlighted column; `zone` places events on days and times.
WeekGridLayout weekGridLayout(const WeekGridInputs& inputs, double canvasWidth, const QDate& today,
                              const QTimeZone& zone = QTimeZone::systemTimeZone());

// "Sleep on Monday, 12 AM to 8 AM" from the stored times; "Blocked time" without a label.
QString blockedTimeAccessibilityText(const TimeExclusion& exclusion, const QDate& day);
// "Monday, Title, 9:00 AM to 9:50 AM, Room[, inactive this week][, low professor rating]", the day
// in the user's locale.
QString weekClassAccessibilityText(const ScheduleEvent& event, bool inactive, bool lowRated,
                                   const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Monday, Task, Title, 9 AM–10 AM" or "Monday, Task, Title, scheduled", the day of its due date.
QString weekTaskAccessibilityText(const TodoItem& item, const QTimeZone& zone = QTimeZone::systemTimeZone());

struct WeekTimeIndicator {
    QRectF line;  // 2 points high, max(column − 4, 12) wide, centred on the column
    QPointF dotCentre;
    double dotDiameter = 7;
    QString accessibilityText;
};

// The current-time line in the first column that is today, or nothing when no shown day is
// today or the time lies outside startHour:00…endHour:00 (both ends included).
std::optional<WeekTimeIndicator> weekTimeIndicator(const QList<QDate>& days, const QDateTime& now, int endHour,
                                                   double columnWidth,
                                                   const QTimeZone& zone = QTimeZone::systemTimeZone());

// What a tap at `point` hits: the topmost task, else the topmost class; blocked times and the
// static layers take no taps.
struct WeekGridHit {
    enum class Kind { Class, Task } kind = Kind::Class;
    qsizetype index = 0;  // into layout.classes or layout.tasks
};
std::optional<WeekGridHit> weekGridHitTest(const WeekGridLayout& layout, const QPointF& point);
