// Writes the standard drawn timetable screenshots into a folder, with a JSON file of the truth
// (the course key and section id of every course drawn in each picture).
//   timetable_screenshots OUTPUT_FOLDER [COUNT]             the standard set
//   timetable_screenshots OUTPUT_FOLDER varied [PER_KIND]   every style family
//   timetable_screenshots OUTPUT_FOLDER held-out [PER_KIND] the same families, other fonts and colours
//   timetable_screenshots OUTPUT_FOLDER rendered|rendered-held-out [PER_KIND]
//                                                          the second renderer's kinds (Pillow)
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "catalog/course_catalog.h"
#include "rendered_timetable_pictures.h"
#include "timetable_grid_drawer.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: timetable_screenshots OUTPUT_FOLDER [COUNT | varied [PER_KIND] | held-out [PER_KIND]]\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const QString set = args.size() > 2 ? args[2] : QString();
    if (set == u"rendered" || set == u"rendered-held-out") {
        const auto error = writeRenderedTimetablePictures(
            CourseCatalog::courses(), args.size() > 3 ? std::max(1, args[3].toInt()) : 6, set == u"rendered-held-out", out.path());
        if (error)
            std::fprintf(stderr, "%s\n", qPrintable(*error));
        return error ? 1 : 0;
    }
    QList<TimetableGridFixture> fixtures;
    if (set == u"varied" || set == u"held-out")
        fixtures = variedTimetableGridFixtures(CourseCatalog::courses(), args.size() > 3 ? std::max(1, args[3].toInt()) : 6,
                                               set == u"held-out");
    else
        fixtures = standardTimetableGridFixtures(CourseCatalog::courses(), set.isEmpty() ? 20 : std::max(1, set.toInt()));
    QJsonArray truth;
    for (const TimetableGridFixture& f : fixtures) {
        const QString file = f.name + (f.style.jpegQuality > 0 ? ".jpg" : ".png");
        QFile image(out.filePath(file));
        if (!image.open(QIODevice::WriteOnly) || image.write(encodeTimetableGrid(drawTimetableGrid(f.sections, f.style), f.style)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(image.fileName()));
            return 1;
        }
        QJsonArray sections;
        for (const TimetableGridSection& s : f.sections)
            sections.append(QJsonObject{{"course", s.course.id()}, {"section", s.option.id}});
        truth.append(QJsonObject{{"file", file}, {"kind", f.kind}, {"sections", sections}});
    }
    QFile json(out.filePath("truth.json"));
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(truth).toJson()) < 0)
        return 1;
    std::printf("%d screenshots in %s\n", int(fixtures.size()), qPrintable(out.path()));
    return 0;
}
