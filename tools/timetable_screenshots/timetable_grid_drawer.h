#pragma once
// Draws registrar-style weekly timetable grids from chosen catalog sections, so a recognition
// test or benchmark knows the truth of every picture: weekday headers over columns, an hour axis,
// and one block per meeting with its clock times above the course code and section.
#include <QByteArray>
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
};

struct TimetableGridSection {
    Course course;
    CourseOption option;
};

struct TimetableGridFixture {
    QString name;
    TimetableGridStyle style;
    QList<TimetableGridSection> sections;
};

QImage drawTimetableGrid(const QList<TimetableGridSection>& sections, const TimetableGridStyle& style);
// PNG, or JPEG at the style's quality.
QByteArray encodeTimetableGrid(const QImage& image, const TimetableGridStyle& style);

// `count` sections of distinct courses from `catalog` that do not collide, meet on weekdays
// between 8 AM and 9 PM and have at least one meeting; the same seed gives the same choice.
QList<TimetableGridSection> pickTimetableSections(const QList<Course>& catalog, int count, unsigned seed);

// A fixed set of `count` fixtures of 3–6 courses each, cycling through fonts, sizes, scales,
// light and dark, header styles and PNG or JPEG.
QList<TimetableGridFixture> standardTimetableGridFixtures(const QList<Course>& catalog, int count = 20);
