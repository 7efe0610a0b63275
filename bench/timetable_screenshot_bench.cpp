// Reading drawn registrar grids: the share of courses found and of true sections suggested over
// twenty screenshots of 3–6 courses (printed once), and the time of one whole recognition per
// picture, decoding to matches. Run with OMP_THREAD_LIMIT=1 in the environment for the one-core
// figure (the engine's thread pool reads it when the program loads).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QHash>
#include <cstdio>

#include "catalog/course_catalog.h"
#include "setup/timetable_screenshot_recognizer.h"
#include "timetable_grid_drawer.h"

namespace {

struct Prepared {
    TimetableGridFixture fixture;
    QByteArray bytes;
};

const QList<Prepared>& prepared()
{
    static const QList<Prepared> all = [] {
        QList<Prepared> out;
        for (const TimetableGridFixture& f : standardTimetableGridFixtures(CourseCatalog::courses(), 20))
            out.append({f, encodeTimetableGrid(drawTimetableGrid(f.sections, f.style), f.style)});
        return out;
    }();
    return all;
}

// With TAMBER_SCREENSHOT_DUMP=grid-NN in the environment, the lines the engine read in that
// picture are printed with their boxes (x, y from the lower left, width, height), to see why a
// course was missed.
void dumpLines(const Prepared& p)
{
    const auto image = platform::decodeImage(p.bytes);
    if (!image)
        return;
    const auto lines = platform::recognizeText(image->bitmap, image->exifOrientation);
    if (const auto* ok = std::get_if<QList<platform::RecognizedTextLine>>(&lines))
        for (const platform::RecognizedTextLine& l : *ok)
            std::printf("  %.3f %.3f %.3f %.3f  %3.0f%%  %s\n", l.boundingBox.x(), l.boundingBox.y(), l.boundingBox.width(),
                        l.boundingBox.height(), l.confidence * 100, qPrintable(l.text));
    for (const TimetableGridSection& s : p.fixture.sections) {
        QStringList meetings;
        for (const CourseMeeting& m : s.option.meetings)
            meetings.append(QStringLiteral("%1 %2-%3").arg(m.weekday).arg(m.startMinutes).arg(m.endMinutes));
        std::printf("  drawn: %s %s  %s\n", qPrintable(s.course.code), qPrintable(s.option.sectionLabel),
                    qPrintable(meetings.join(", ")));
    }
}

void printAccuracy()
{
    const QString dump = qEnvironmentVariable("TAMBER_SCREENSHOT_DUMP");
    int courses = 0, found = 0, trueSection = 0, confident = 0, extra = 0;
    for (const Prepared& p : prepared()) {
        const auto r = TimetableScreenshotRecognizer::recognizeSynchronously(p.bytes, CourseCatalog::courses());
        QHash<QString, TimetableScreenshotMatch> byCourse;
        if (const auto* ok = std::get_if<TimetableScreenshotImportResult>(&r))
            for (const TimetableScreenshotMatch& m : ok->matches)
                byCourse.insert(m.id(), m);
        int here = 0, right = 0;
        for (const TimetableGridSection& s : p.fixture.sections) {
            ++courses;
            const auto it = byCourse.constFind(s.course.id());
            if (it == byCourse.constEnd())
                continue;
            ++found;
            ++here;
            if (it->suggestedOption.id == s.option.id) {
                ++trueSection;
                ++right;
                confident += it->isConfident ? 1 : 0;
            }
        }
        extra += int(byCourse.size()) - here;
        std::printf("%s  %-18s scale %.1f %s %s %-4s: %d/%d found, %d true%s\n", qPrintable(p.fixture.name),
                    qPrintable(p.fixture.style.fontFamily), p.fixture.style.scale, p.fixture.style.dark ? "dark " : "light",
                    p.fixture.style.fullWeekdayNames ? "long " : "short", p.fixture.style.jpegQuality ? "jpeg" : "png",
                    here, int(p.fixture.sections.size()), right,
                    std::holds_alternative<TimetableScreenshotRecognitionFailure>(r)
                        ? qPrintable(QStringLiteral(" (") + std::get<TimetableScreenshotRecognitionFailure>(r).description + ")")
                        : "");
        if (p.fixture.name == dump)
            dumpLines(p);
    }
    std::printf("courses %d, found %d (%.1f%%), true section suggested %d (%.1f%%), of those confident %d, "
                "courses reported that were not drawn %d\n\n",
                courses, found, 100.0 * found / courses, trueSection, 100.0 * trueSection / courses, confident, extra);
}

void BM_RecognizeDrawnScreenshot(benchmark::State& state)
{
    const Prepared& p = prepared()[state.range(0)];
    for (auto _ : state) {
        auto r = TimetableScreenshotRecognizer::recognizeSynchronously(p.bytes, CourseCatalog::courses());
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(QStringLiteral("%1 %2 scale %3 %4")
                       .arg(p.fixture.name, p.fixture.style.fontFamily)
                       .arg(p.fixture.style.scale)
                       .arg(p.fixture.style.jpegQuality ? "jpeg" : "png")
                       .toStdString());
}
BENCHMARK(BM_RecognizeDrawnScreenshot)->DenseRange(0, 19)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);  // fonts for the drawn pictures
    benchmark::Initialize(&argc, argv);
    printAccuracy();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
