// Writes the standard drawn timetable screenshots into a folder, with a JSON file of the truth
// (the course key and section id of every course drawn in each picture).
//   timetable_screenshots OUTPUT_FOLDER [COUNT]             the standard set
//   timetable_screenshots OUTPUT_FOLDER varied [PER_KIND]   every style family
//   timetable_screenshots OUTPUT_FOLDER held-out [PER_KIND] the same families, other fonts and colours
//   timetable_screenshots OUTPUT_FOLDER rendered|rendered-held-out [PER_KIND]
//                                                          the second renderer's kinds (Pillow)
// An option it does not know (`--help` prints the usage) is refused, never taken for the folder.
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "catalog/course_catalog.h"
#include "platform/foundation/command_line.h"
#include "rendered_timetable_pictures.h"
#include "timetable_grid_drawer.h"

namespace {

// A count on the command line: a whole number from 1 up.
int countArgument(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1)
        platform::refuseCommandLine(QStringLiteral("not a count: '%1'").arg(text));
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes drawn timetable screenshots and truth.json into a folder: the standard set of COUNT pictures\n"
        "(20 by default), or with 'varied' every style family, with 'held-out' the same families in other\n"
        "fonts and colours (PER_KIND pictures of each, 6 by default); with 'rendered' or 'rendered-held-out'\n"
        "the second renderer's kinds."));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder to write into."));
    parser.addPositionalArgument(QStringLiteral("set"), QStringLiteral("COUNT, or 'varied', 'held-out', 'rendered' or 'rendered-held-out'."),
                                 QStringLiteral("[COUNT | varied|held-out|rendered|rendered-held-out [PER_KIND]]"));
    platform::processCommandLine(argc, argv, parser, 3);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        platform::refuseCommandLine(QStringLiteral("no output folder"));
    const QString set = args.value(1);
    const bool rendered = set == u"rendered" || set == u"rendered-held-out";
    const bool varied = set == u"varied" || set == u"held-out" || rendered;
    if (args.size() > 2 && !varied)
        platform::refuseCommandLine(QStringLiteral("unexpected argument '%1'").arg(args[2]));
    // Every argument is checked before anything is written.
    const int count = varied ? (args.size() > 2 ? countArgument(args[2]) : 6) : (set.isEmpty() ? 20 : countArgument(set));
    QGuiApplication app(argc, argv);

    const QDir out(args[0]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    if (rendered) {
        const auto error = writeRenderedTimetablePictures(CourseCatalog::courses(), count, set == u"rendered-held-out", out.path());
        if (error)
            std::fprintf(stderr, "%s\n", qPrintable(*error));
        return error ? 1 : 0;
    }
    const QList<TimetableGridFixture> fixtures =
        varied ? variedTimetableGridFixtures(CourseCatalog::courses(), count, set == u"held-out")
               : standardTimetableGridFixtures(CourseCatalog::courses(), count);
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
