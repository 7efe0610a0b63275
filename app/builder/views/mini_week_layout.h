#pragma once
// Geometry of the mini week: five weekday columns (Monday to Friday) with a header strip,
// blocked times and class blocks placed by time of day. Pure functions of their inputs.
#include <QList>
#include <QRectF>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <QSizeF>
#include <QString>
#include <optional>

#include "catalog/course.h"
#include "catalog/schedule_event.h"
#include "catalog/time_exclusion.h"

// The frame a mini week is drawn in and the day window it shows.
struct MiniWeekGeometry {
    QSizeF size;
    int startMinutes = 420;
    int endMinutes = 1380;  // must be greater than startMinutes
    double headerHeight = 20;

    double dayWidth() const { return size.width() / 5.0; }
    double gridHeight() const { return size.height() - headerHeight; }
    int span() const { return endMinutes - startMinutes; }
    double columnCentre(int column) const { return dayWidth() * (column + 0.5); }
};

// The option card's mini week: 07:00 to 23:00 under a 20-point header, 116 points high.
inline constexpr int kOptionMiniWeekStart = 420;
inline constexpr int kOptionMiniWeekEnd = 1380;
inline constexpr double kOptionMiniWeekHeader = 20;
inline constexpr double kOptionMiniWeekHeight = 116;

struct MiniWeekColumn {
    int column = 0;  // 0 = Monday … 4 = Friday
    QString letter;
    QRectF headerRect;
    QRectF bodyRect;

    friend bool operator==(const MiniWeekColumn&, const MiniWeekColumn&) = default;
};

// Column index of a weekday (1 = Sunday … 7 = Saturday), or nothing for the weekend and
// out-of-range values.
std::optional<int> miniWeekColumn(int weekday);

QList<MiniWeekColumn> miniWeekColumns(const MiniWeekGeometry& geometry);

// A blocked time on one column, cut to the window; nothing when nothing of it is inside.
// At least 3 points high, centred on its interval.
std::optional<QRectF> miniWeekBlockedRect(const MiniWeekGeometry& geometry, int column, int startMinutes,
                                          int endMinutes);

// A class meeting on one column: starts at its own top (clamped to the grid's top) and is at
// least 4 points high, growing downward.
QRectF miniWeekClassRect(const MiniWeekGeometry& geometry, int column, int startMinutes, int endMinutes);

// The columns' corner radius, the blocks' corner radius and the low-rating outline width.
inline constexpr double kMiniWeekColumnRadius = 7;
inline constexpr double kMiniWeekBlockRadius = 3;
inline constexpr double kMiniWeekOutlineWidth = 2;

struct MiniWeekBlockedTime {
    QUuid exclusionId;
    int column = 0;
    QRectF rect;

    friend bool operator==(const MiniWeekBlockedTime&, const MiniWeekBlockedTime&) = default;
};

struct MiniWeekClassBlock {
    QUuid eventId;
    int column = 0;
    QRectF rect;
    CourseAccent accent = CourseAccent::coral;
    bool outlined = false;  // the course has a low-rated instructor and highlighting is on
    bool dimmed = false;    // a half-term course outside its half-term: grey at opacity 0.42

    friend bool operator==(const MiniWeekClassBlock&, const MiniWeekClassBlock&) = default;
};

// Everything the mini week draws, in drawing order within each list.
struct MiniWeekLayout {
    QList<MiniWeekColumn> columns;
    QList<MiniWeekBlockedTime> blockedTimes;  // by column, then in list order
    QList<MiniWeekClassBlock> classes;        // in event order; weekend meetings left out
};

// `zone` decides on which day a class falls for the half-term test.
MiniWeekLayout miniWeekLayout(const MiniWeekGeometry& geometry, const QList<ScheduleEvent>& events,
                              const QSet<QString>& lowRatedCourseIDs, const QList<TimeExclusion>& exclusions,
                              bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses,
                              const QTimeZone& zone = QTimeZone::systemTimeZone());

// The colour of a dimmed class: its grey (saturation 0, same luminance) at opacity 0.42.
QColor miniWeekDimmedColor(const QColor& color);
