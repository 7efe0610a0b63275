#pragma once
// Draws registrar-style weekly timetable grids from chosen catalog sections, so a recognition
// test or benchmark knows the truth of every picture: weekday headers over columns, an hour axis,
// and one block per meeting with its clock times above the course code and section.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include "catalog/course.h"

struct TimetableGridStyle {
    QString fontFamily = QStringLiteral("DejaVu Sans");
    int fontPixelSize = 12;   // at scale 1
    double scale = 1.0;       // device pixel ratio of the screenshot (1, 2, 3)
    bool dark = false;
    bool fullWeekdayNames = true;  // "Monday" rather than "Mon"
    bool showsSaturday = false;
    int jpegQuality = 0;      // 0: PNG; otherwise JPEG at this quality
    int hourHeight = 56;      // at scale 1
    int columnWidth = 150;    // at scale 1

    // The kinds of picture beyond the plain desktop grid.
    bool sevenDays = false;          // Sunday to Saturday
    bool gridLines = false;          // half-hour rules and boxed header cells in a darker grey
    QColor ruleColor;                // overrides the grey of the rules (a table with black borders)
    QColor headerFill;               // a shaded header row
    bool clockHourLabels = false;    // "8:00 AM" on the hour axis instead of "8am"
    bool whiteOnSaturated = false;   // white text on strongly coloured blocks (light page)
    QList<QColor> blockColors;       // overrides the built-in palette of the blocks
    int fontStretch = 100;           // QFont stretch: below 100 condenses the type
    double letterSpacing = 100;      // percent; below 100 tightens it
    bool phone = false;              // a phone capture: status bar, narrow columns, compact times
    bool compactTimes = false;       // "10:30-11:20" rather than "10:30 AM - 11:20 AM"
    bool sectionWithHyphen = false;  // "ECON 004-01" rather than "ECON 004, 01"
};

struct TimetableGridSection {
    Course course;
    CourseOption option;
};

struct TimetableGridFixture {
    QString name;
    QString kind;  // the style family the fixture stands for, for figures per style
    TimetableGridStyle style;
    QList<TimetableGridSection> sections;
};

QImage drawTimetableGrid(const QList<TimetableGridSection>& sections, const TimetableGridStyle& style);
// PNG, or JPEG at the style's quality.
QByteArray encodeTimetableGrid(const QImage& image, const TimetableGridStyle& style);

// `count` sections of distinct courses from `catalog` that do not collide, meet between 8 AM and
// 9 PM on the weekdays the grid shows (Monday to Friday unless `weekends`) and have at least one
// meeting; the same seed gives the same choice.
QList<TimetableGridSection> pickTimetableSections(const QList<Course>& catalog, int count, unsigned seed,
                                                  bool weekends = false);

// A fixed set of `count` fixtures of 3–6 courses each, cycling through fonts, sizes, scales,
// light and dark, header styles and PNG or JPEG.
QList<TimetableGridFixture> standardTimetableGridFixtures(const QList<Course>& catalog, int count = 20);

// The style families of registrar grids seen in students' screenshots, `perKind` fixtures each:
// "desktop-light", "desktop-dark", "saturated" (white on strong colours), "week7-serif" (seven
// days, grid lines, 11–12 px serif), "condensed", "phone" and "jpeg-low" (quality 35–50).
// The held-out set draws the same families with other fonts, colours, sizes and seeds, to check
// that what works on the first set is not fitted to it.
QStringList timetableGridKinds();
QList<TimetableGridFixture> variedTimetableGridFixtures(const QList<Course>& catalog, int perKind, bool heldOut);
