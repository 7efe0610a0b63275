#pragma once
// Geometry of the mini week: five weekday columns (Monday to Friday) with a header strip,
// blocked times and class blocks placed by time of day. Pure functions of their inputs.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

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
