// Reading drawn registrar grids. Printed once, per style family: the share of courses found, of
// true sections suggested, the courses reported with confidence that were not drawn (or with a
// wrong section), and the CPU time of one whole recognition (decoding to matches) on its thread.
// Three sets: the standard twenty, the style families ("varied", the set tuned on) and the same
// families drawn with other fonts, colours, sizes and seeds ("held-out", never tuned on).
// The benchmarks time one picture of each family. The engine runs on the calling thread alone,
// so pin the program to one core (taskset -c N) for the one-core figure.
//   TAMBER_SCREENSHOT_PER_KIND=N   pictures per family (default 8)
//   TAMBER_SCREENSHOT_DUMP=NAME    only that picture, with the lines the engine read in it
//   TAMBER_SCREENSHOT_VERBOSE=1    one line per picture
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "catalog/course_catalog.h"
#include "setup/timetable_screenshot_recognizer.h"
#include "timetable_grid_drawer.h"
#include "bench_main.h"

namespace {

struct Prepared {
    TimetableGridFixture fixture;
    QByteArray bytes;
};

QList<Prepared> prepare(const QList<TimetableGridFixture>& fixtures)
{
    QList<Prepared> out;
    for (const TimetableGridFixture& f : fixtures)
        out.append({f, encodeTimetableGrid(drawTimetableGrid(f.sections, f.style), f.style)});
    return out;
}

int perKind()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TAMBER_SCREENSHOT_PER_KIND", &ok);
    return ok && n > 0 ? n : 8;
}

const QList<Prepared>& standardSet()
{
    static const QList<Prepared> all = prepare(standardTimetableGridFixtures(CourseCatalog::courses(), 20));
    return all;
}
const QList<Prepared>& variedSet()
{
    static const QList<Prepared> all = prepare(variedTimetableGridFixtures(CourseCatalog::courses(), perKind(), false));
    return all;
}
const QList<Prepared>& heldOutSet()
{
    static const QList<Prepared> all = prepare(variedTimetableGridFixtures(CourseCatalog::courses(), perKind(), true));
    return all;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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

struct Tally {
    int pictures = 0, courses = 0, found = 0, trueSection = 0, confident = 0;
    int extra = 0, confidentExtra = 0, confidentWrongSection = 0;
    QList<double> seconds;

    void add(const Tally& t)
    {
        pictures += t.pictures, courses += t.courses, found += t.found, trueSection += t.trueSection;
        confident += t.confident, extra += t.extra, confidentExtra += t.confidentExtra;
        confidentWrongSection += t.confidentWrongSection;
        seconds += t.seconds;
    }
    void print(const QString& name) const
    {
        QList<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
        const double worst = sorted.isEmpty() ? 0 : sorted.last();
        std::printf("  %-14s %3d pictures %3d courses  found %5.1f%%  true section %5.1f%%  confident %3d  "
                    "not drawn %d (confident %d)  confident wrong section %d  cpu median %.2f s, max %.2f s\n",
                    qPrintable(name), pictures, courses, 100.0 * found / std::max(1, courses),
                    100.0 * trueSection / std::max(1, courses), confident, extra, confidentExtra, confidentWrongSection,
                    median, worst);
    }
};

Tally measure(const Prepared& p, bool verbose)
{
    Tally t;
    const double start = threadSeconds();
    const auto r = TimetableScreenshotRecognizer::recognizeSynchronously(p.bytes, CourseCatalog::courses());
    t.seconds.append(threadSeconds() - start);
    t.pictures = 1;
    QHash<QString, TimetableScreenshotMatch> byCourse;
    if (const auto* ok = std::get_if<TimetableScreenshotImportResult>(&r))
        for (const TimetableScreenshotMatch& m : ok->matches)
            byCourse.insert(m.id(), m);
    QStringList missed;
    for (const TimetableGridSection& s : p.fixture.sections) {
        ++t.courses;
        const auto it = byCourse.constFind(s.course.id());
        if (it == byCourse.constEnd()) {
            missed.append(s.course.code);
            continue;
        }
        ++t.found;
        if (it->suggestedOption.id == s.option.id) {
            ++t.trueSection;
            t.confident += it->isConfident ? 1 : 0;
        } else {
            missed.append(s.course.code + QStringLiteral(" (section)"));
            t.confidentWrongSection += it->isConfident ? 1 : 0;
        }
        byCourse.erase(it);
    }
    t.extra = int(byCourse.size());
    for (const TimetableScreenshotMatch& m : byCourse) {
        t.confidentExtra += m.isConfident ? 1 : 0;
        missed.append(QStringLiteral("+") + m.course.code + (m.isConfident ? QStringLiteral(" (confident)") : QString()));
    }
    if (verbose)
        std::printf("    %-24s %-22s scale %.2f %s %-4s %d/%d found, %d true  %.2f s %s%s\n", qPrintable(p.fixture.name),
                    qPrintable(p.fixture.style.fontFamily), p.fixture.style.scale, p.fixture.style.dark ? "dark " : "light",
                    p.fixture.style.jpegQuality ? "jpeg" : "png", t.found, t.courses, t.trueSection, t.seconds.first(),
                    qPrintable(missed.join(u' ')),
                    std::holds_alternative<TimetableScreenshotRecognitionFailure>(r)
                        ? qPrintable(QStringLiteral(" [") + std::get<TimetableScreenshotRecognitionFailure>(r).description + "]")
                        : "");
    return t;
}

void printSet(const char* title, const QList<Prepared>& set)
{
    const QString dump = qEnvironmentVariable("TAMBER_SCREENSHOT_DUMP");
    const bool verbose = qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_VERBOSE");
    QMap<QString, Tally> byKind;
    QStringList order;
    Tally all;
    for (const Prepared& p : set) {
        if (!dump.isEmpty() && p.fixture.name != dump)
            continue;
        const Tally t = measure(p, verbose);
        if (!byKind.contains(p.fixture.kind))
            order.append(p.fixture.kind);
        byKind[p.fixture.kind].add(t);
        all.add(t);
        if (p.fixture.name == dump)
            dumpLines(p);
    }
    std::printf("%s\n", title);
    for (const QString& kind : order)
        byKind[kind].print(kind);
    all.print(QStringLiteral("all"));
    std::fflush(stdout);
}

void BM_RecognizeDrawnScreenshot(benchmark::State& state, const QList<Prepared>& (*set)(), int index)
{
    const Prepared& p = set()[index];
    for (auto _ : state) {
        auto r = TimetableScreenshotRecognizer::recognizeSynchronously(p.bytes, CourseCatalog::courses());
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(p.fixture.name.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);  // fonts for the drawn pictures
    if (!benchmain::initialize(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_NO_FIGURES")) {
        printSet("standard set (20 pictures)", standardSet());
        printSet("style families, tuned on", variedSet());
        printSet("style families, held out (other fonts, colours, sizes, seeds)", heldOutSet());
        std::printf("\n");
    }
    // One picture of each family; the standard set's light 2x PNG as before.
    benchmark::RegisterBenchmark("BM_RecognizeDrawnScreenshot/standard", BM_RecognizeDrawnScreenshot, &standardSet, 2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    const int n = perKind();
    for (qsizetype k = 0; k < timetableGridKinds().size(); ++k)
        benchmark::RegisterBenchmark(("BM_RecognizeDrawnScreenshot/" + timetableGridKinds()[k]).toStdString().c_str(),
                                     BM_RecognizeDrawnScreenshot, &heldOutSet, int(k) * n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return benchmain::run();
}
