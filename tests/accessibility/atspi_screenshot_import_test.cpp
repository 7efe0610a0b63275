// A first start's screenshot import with the keyboard alone while a screen reader listens
// (atspi_harness.h): the client beside this file (atspi_screenshot_import_client.py) goes from the
// set-up choice to the file chooser, types the path of a drawn timetable, and must then find the
// window active, the focus on the first row to review, and "Save recognized timetable" within
// Tab's reach.
//
// This side draws the screenshot (one the recognizer reads with every section certain, so that
// Save is enabled without confirming any) and names what the review must show.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "atspi_harness.h"
#include "catalog/course_catalog.h"
#include "setup/imported_timetable_selection.h"
#include "setup/timetable_screenshot_recognizer.h"
#include "timetable_grid_drawer.h"

namespace {

// The first drawn timetable the recognizer reads whole and certain, saved as a PNG at `path`;
// the codes of its courses, empty when none qualifies.
QStringList drawCertainTimetable(const QString& path)
{
    for (const TimetableGridFixture& f : standardTimetableGridFixtures(CourseCatalog::courses(), 6)) {
        const QImage image = drawTimetableGrid(f.sections, f.style);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        const TimetableScreenshotRecognition outcome =
            TimetableScreenshotRecognizer::recognizeSynchronously(png, CourseCatalog::courses());
        const auto* result = std::get_if<TimetableScreenshotImportResult>(&outcome);
        if (!result || result->matches.size() != f.sections.size())
            continue;
        QList<ScheduledCourseChoice> choices;
        bool certain = true;
        for (const TimetableScreenshotMatch& m : result->matches) {
            certain = certain && m.isConfident;
            choices.append({m.course, m.suggestedOption});
        }
        if (!certain || !ImportedTimetableSelection::conflictingCourseIDs(choices).isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            return {};
        QStringList codes;
        for (const TimetableScreenshotMatch& m : result->matches)
            codes.append(m.course.code);
        return codes;
    }
    return {};
}

TEST_F(AtSpiTest, AKeyboardOnlyScreenshotImportReachesSave)
{
    ASSERT_TRUE(QDir(homePath()).mkpath(QStringLiteral("Pictures")));
    const QString screenshot = homePath(QStringLiteral("Pictures/timetable.png"));
    const QStringList codes = drawCertainTimetable(screenshot);
    ASSERT_FALSE(codes.isEmpty()) << "no drawn timetable is read with every section certain";

    runClient(QStringLiteral("atspi_screenshot_import_client.py"),
              {{QStringLiteral("screenshot"), screenshot},
               {QStringLiteral("cards"), QJsonArray{QStringLiteral("Add my current timetable"),
                                                    QStringLiteral("Import a screenshot"),
                                                    QStringLiteral("Choose a screenshot")}},
               {QStringLiteral("review"), QJsonArray::fromStringList(codes)},
               {QStringLiteral("save"), QStringLiteral("Save recognized timetable")}});
}

}  // namespace
