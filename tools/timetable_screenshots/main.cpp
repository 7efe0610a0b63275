// Writes the standard drawn timetable screenshots into a folder, with a JSON file of the truth
// (the course key and section id of every course drawn in each picture).
//   timetable_screenshots OUTPUT_FOLDER [COUNT]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "catalog/course_catalog.h"
#include "timetable_grid_drawer.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: timetable_screenshots OUTPUT_FOLDER [COUNT]\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const int count = args.size() > 2 ? std::max(1, args[2].toInt()) : 20;
    QJsonArray truth;
    for (const TimetableGridFixture& f : standardTimetableGridFixtures(CourseCatalog::courses(), count)) {
        const QString file = f.name + (f.style.jpegQuality > 0 ? ".jpg" : ".png");
        QFile image(out.filePath(file));
        if (!image.open(QIODevice::WriteOnly) || image.write(encodeTimetableGrid(drawTimetableGrid(f.sections, f.style), f.style)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(image.fileName()));
            return 1;
        }
        QJsonArray sections;
        for (const TimetableGridSection& s : f.sections)
            sections.append(QJsonObject{{"course", s.course.id()}, {"section", s.option.id}});
        truth.append(QJsonObject{{"file", file}, {"sections", sections}});
    }
    QFile json(out.filePath("truth.json"));
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(truth).toJson()) < 0)
        return 1;
    std::printf("%d screenshots in %s\n", count, qPrintable(out.path()));
    return 0;
}
