// Reading drawn registrar grids. Printed once, per style family: the share of courses found, of
// true sections suggested, the courses reported with confidence that were not drawn (or with a
// wrong section), and the CPU time of one whole recognition (decoding to matches) on its thread.
// Sets drawn by Qt: the standard twenty, the style families ("varied", the set tuned on) and the
// same families drawn with other fonts, colours, sizes and seeds ("held-out", never tuned on).
// Sets drawn by the second renderer (Pillow, render_grids.py): photos of a screen, browser zoom and
// 2x captures, pastel and colour-fringed text, degraded copies and plain desktop grids, each in a
// tuning and a held-out variant, and degraded copies made by ImageMagick, a second tuning variant
// (kind "degraded-magick"). Beside each of their figures stands the bound a perfect reading
// gives: the same matching run on the text exactly as drawn.
// The benchmarks time one picture of each family and the largest picture. The engine runs on the
// calling thread alone, so pin the program to one core (taskset -c N) for the one-core figure.
//   TAMBER_SCREENSHOT_PER_KIND=N   pictures per family (default 8)
//   TAMBER_SCREENSHOT_SETS=a,b     only these sets: standard, varied, held-out, rendered,
//                                  rendered-held-out (default all)
//   TAMBER_SCREENSHOT_KINDS=a,b    only these families
//   TAMBER_SCREENSHOT_RENDERED=DIR where the second renderer draws (default beside the program;
//                                  pictures of an unchanged plan are reused)
//   TAMBER_SCREENSHOT_SKIP=N       leave out the first N pictures of each family the second
//                                  renderer draws (to score only pictures drawn after the work)
//   TAMBER_SCREENSHOT_TAKE=N       with SKIP, score only the N pictures of each family after those
//                                  left out (batches of one drawing, without drawing them again)
//   TAMBER_SCREENSHOT_JOBS=N       read N pictures at a time (CPU times stay per thread)
//   TAMBER_SCREENSHOT_DUMP=NAME    only that picture, with the lines the engine read in it (second
//                                  readings of doubtful lines marked "2nd")
//   TAMBER_SCREENSHOT_VERBOSE=1    one line per picture
//   TAMBER_SCREENSHOT_MISSES=1     with VERBOSE, under a picture of the second renderer: what the
//                                  engine read where a missed course's code and time were drawn
//   TAMBER_SCREENSHOT_LINES=DIR    keep the lines the engine read in each picture in DIR and read
//                                  them back on later runs, for work on the matching alone: the
//                                  CPU times then cover the matching only. Files are named by the
//                                  picture's bytes; empty the folder when the engine changes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "catalog/course_catalog.h"
#include "rendered_timetable_pictures.h"
#include "setup/timetable_screenshot_recognizer.h"
#include "timetable_grid_drawer.h"
#include "bench_main.h"

namespace {

// One picture to read, whichever renderer drew it.
struct Prepared {
    QString name;
    QString kind;
    QByteArray bytes;
    QList<TimetableGridSection> sections;
    QList<platform::RecognizedTextLine> drawnText;  // empty when the renderer did not say
    QString description;
};

QList<Prepared> prepare(const QList<TimetableGridFixture>& fixtures)
{
    QList<Prepared> out;
    for (const TimetableGridFixture& f : fixtures)
        out.append({f.name, f.kind, encodeTimetableGrid(drawTimetableGrid(f.sections, f.style), f.style), f.sections, {},
                    QStringLiteral("%1 scale %2 %3 %4")
                        .arg(f.style.fontFamily)
                        .arg(f.style.scale)
                        .arg(f.style.dark ? "dark" : "light", f.style.jpegQuality ? "jpeg" : "png")});
    return out;
}

int perKind()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TAMBER_SCREENSHOT_PER_KIND", &ok);
    return ok && n > 0 ? n : 8;
}

QStringList listFromEnvironment(const char* name)
{
    return qEnvironmentVariable(name).split(u',', Qt::SkipEmptyParts);
}

bool wanted(const QString& set)
{
    const QStringList sets = listFromEnvironment("TAMBER_SCREENSHOT_SETS");
    return sets.isEmpty() || sets.contains(set);
}

QList<Prepared> onlyWantedKinds(QList<Prepared> set)
{
    const QStringList kinds = listFromEnvironment("TAMBER_SCREENSHOT_KINDS");
    if (!kinds.isEmpty())
        set.removeIf([&](const Prepared& p) { return !kinds.contains(p.kind); });
    return set;
}

const QList<Prepared>& standardSet()
{
    static const QList<Prepared> all = prepare(standardTimetableGridFixtures(CourseCatalog::courses(), 20));
    return all;
}
const QList<Prepared>& variedSet()
{
    static const QList<Prepared> all =
        onlyWantedKinds(prepare(variedTimetableGridFixtures(CourseCatalog::courses(), perKind(), false)));
    return all;
}
const QList<Prepared>& heldOutSet()
{
    static const QList<Prepared> all =
        onlyWantedKinds(prepare(variedTimetableGridFixtures(CourseCatalog::courses(), perKind(), true)));
    return all;
}

QList<Prepared> rendered(bool heldOut)
{
    QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_RENDERED");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rendered_timetables"));
    const auto drawn = renderTimetablePictures(CourseCatalog::courses(), perKind(), heldOut, folder,
                                               listFromEnvironment("TAMBER_SCREENSHOT_KINDS"));
    if (const auto* error = std::get_if<QString>(&drawn)) {
        std::fprintf(stderr, "second renderer: %s\n", qPrintable(*error));
        return {};
    }
    const int skip = qEnvironmentVariableIntValue("TAMBER_SCREENSHOT_SKIP");
    const int take = qEnvironmentVariableIntValue("TAMBER_SCREENSHOT_TAKE");
    QList<Prepared> out;
    QHash<QString, int> seen;
    for (const RenderedTimetablePicture& p : std::get<QList<RenderedTimetablePicture>>(drawn))
        if (const int n = seen[p.kind]++; n >= skip && (take <= 0 || n < skip + take))
            out.append({p.name, p.kind, p.bytes, p.sections, p.drawnText, p.fileName});
    return out;
}
const QList<Prepared>& renderedSet()
{
    static const QList<Prepared> all = rendered(false);
    return all;
}
const QList<Prepared>& renderedHeldOutSet()
{
    static const QList<Prepared> all = rendered(true);
    return all;
}

// What the engine reads in a picture, kept in TAMBER_SCREENSHOT_LINES when that is set.
std::variant<QList<platform::RecognizedTextLine>, platform::TextRecognitionFailure> readLines(const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_LINES");
    const QString file = folder.isEmpty() ? QString()
                                          : QDir(folder).filePath(QString::fromLatin1(
                                                QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    if (QFile in(file); !file.isEmpty() && in.open(QIODevice::ReadOnly)) {
        QDataStream stream(&in);
        qint32 count = 0;
        stream >> count;
        QList<platform::RecognizedTextLine> lines(count);
        for (platform::RecognizedTextLine& l : lines)
            stream >> l.text >> l.confidence >> l.boundingBox >> l.characterBoxes >> l.secondReading;
        if (stream.status() == QDataStream::Ok)
            return lines;
    }
    const auto image = platform::decodeImage(bytes);
    if (!image)
        return platform::TextRecognitionFailure{QStringLiteral("undecodable")};
    auto read = platform::recognizeText(image->bitmap, image->exifOrientation);
    if (const auto* lines = std::get_if<QList<platform::RecognizedTextLine>>(&read); lines && !file.isEmpty()) {
        QDir().mkpath(folder);
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            QDataStream stream(&out);
            stream << qint32(lines->size());
            for (const platform::RecognizedTextLine& l : *lines)
                stream << l.text << l.confidence << l.boundingBox << l.characterBoxes << l.secondReading;
            out.commit();
        }
    }
    return read;
}

// A whole recognition, or with TAMBER_SCREENSHOT_LINES the matching of the lines kept.
TimetableScreenshotRecognition recognizePicture(const QByteArray& bytes)
{
    if (qEnvironmentVariableIsEmpty("TAMBER_SCREENSHOT_LINES"))
        return TimetableScreenshotRecognizer::recognizeSynchronously(bytes, CourseCatalog::courses());
    const auto read = readLines(bytes);
    if (const auto* failure = std::get_if<platform::TextRecognitionFailure>(&read))
        return TimetableScreenshotRecognitionFailure{std::nullopt, failure->message};
    return TimetableScreenshotRecognizer::analyze(
        TimetableScreenshotRecognizer::boxes(std::get<QList<platform::RecognizedTextLine>>(read)), CourseCatalog::courses());
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void dumpLines(const Prepared& p)
{
    const auto lines = readLines(p.bytes);
    if (const auto* ok = std::get_if<QList<platform::RecognizedTextLine>>(&lines))
        for (const platform::RecognizedTextLine& l : *ok)
            std::printf("  %.3f %.3f %.3f %.3f  %3.0f%% %s %s\n", l.boundingBox.x(), l.boundingBox.y(), l.boundingBox.width(),
                        l.boundingBox.height(), l.confidence * 100, l.secondReading ? "2nd" : "   ", qPrintable(l.text));
    for (const TimetableGridSection& s : p.sections) {
        QStringList meetings;
        for (const CourseMeeting& m : s.option.meetings)
            meetings.append(QStringLiteral("%1 %2-%3").arg(m.weekday).arg(m.startMinutes).arg(m.endMinutes));
        std::printf("  drawn: %s %s  %s\n", qPrintable(s.course.code), qPrintable(s.option.sectionLabel),
                    qPrintable(meetings.join(", ")));
    }
}

// For each course missed (or given the wrong section) in a picture the second renderer drew: the
// lines drawn with its code, and what the engine read where each of them stands, with the time
// drawn above it.
QString missedReadings(const Prepared& p, const QStringList& missed)
{
    if (p.drawnText.isEmpty())
        return {};
    const auto read = readLines(p.bytes);
    const auto* lines = std::get_if<QList<platform::RecognizedTextLine>>(&read);
    if (!lines)
        return {};
    QString out;
    for (const TimetableGridSection& s : p.sections) {
        if (!std::any_of(missed.cbegin(), missed.cend(), [&](const QString& m) { return m.startsWith(s.course.code); }))
            continue;
        for (qsizetype i = 0; i < p.drawnText.size(); ++i) {
            if (!p.drawnText[i].text.startsWith(s.course.code))
                continue;
            for (const qsizetype k : {i - 1, i}) {
                const platform::RecognizedTextLine& drawn = p.drawnText[k];
                out += QStringLiteral("      drawn %1 read").arg(drawn.text.left(28), -28);
                const QRectF box = drawn.boundingBox.adjusted(0, -drawn.boundingBox.height() / 3, 0, drawn.boundingBox.height() / 3);
                for (const platform::RecognizedTextLine& l : *lines)
                    if (box.intersects(l.boundingBox) && std::abs(l.boundingBox.center().y() - drawn.boundingBox.center().y()) < drawn.boundingBox.height() * 0.6)
                        out += QStringLiteral(" | %1 (%2%)").arg(l.text).arg(int(l.confidence * 100));
                out += u'\n';
            }
        }
    }
    return out;
}

struct Tally {
    int pictures = 0, courses = 0, found = 0, trueSection = 0, confident = 0;
    int extra = 0, confidentExtra = 0, confidentWrongSection = 0;
    int boundPictures = 0, boundFound = 0, boundSection = 0;
    QList<double> seconds;

    void add(const Tally& t)
    {
        pictures += t.pictures, courses += t.courses, found += t.found, trueSection += t.trueSection;
        confident += t.confident, extra += t.extra, confidentExtra += t.confidentExtra;
        confidentWrongSection += t.confidentWrongSection;
        boundPictures += t.boundPictures, boundFound += t.boundFound, boundSection += t.boundSection;
        seconds += t.seconds;
    }
    void print(const QString& name) const
    {
        QList<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
        const double worst = sorted.isEmpty() ? 0 : sorted.last();
        const double n = std::max(1, courses);
        std::printf("  %-14s %3d pictures %3d courses  found %5.1f%%  true section %5.1f%%  confident %3d  "
                    "not drawn %d (confident %d)  confident wrong section %d",
                    qPrintable(name), pictures, courses, 100.0 * found / n, 100.0 * trueSection / n, confident, extra,
                    confidentExtra, confidentWrongSection);
        if (boundPictures > 0)
            std::printf("  perfect reading %5.1f%% / %5.1f%%", 100.0 * boundFound / n, 100.0 * boundSection / n);
        std::printf("  cpu median %.2f s, max %.2f s\n", median, worst);
    }
};

// The true sections found in one result: courses found, with their true section, confident ones.
struct Scored {
    int found = 0, trueSection = 0, confident = 0, confidentWrongSection = 0, extra = 0, confidentExtra = 0;
    QStringList missed;
};

Scored score(const QList<TimetableGridSection>& truth, const TimetableScreenshotRecognition& r)
{
    Scored s;
    QHash<QString, TimetableScreenshotMatch> byCourse;
    if (const auto* ok = std::get_if<TimetableScreenshotImportResult>(&r))
        for (const TimetableScreenshotMatch& m : ok->matches)
            byCourse.insert(m.id(), m);
    for (const TimetableGridSection& section : truth) {
        const auto it = byCourse.constFind(section.course.id());
        if (it == byCourse.constEnd()) {
            s.missed.append(section.course.code);
            continue;
        }
        ++s.found;
        if (it->suggestedOption.id == section.option.id) {
            ++s.trueSection;
            s.confident += it->isConfident ? 1 : 0;
        } else {
            s.missed.append(section.course.code + QStringLiteral(" (section%1)").arg(it->isConfident ? ", confident" : ""));
            s.confidentWrongSection += it->isConfident ? 1 : 0;
        }
        byCourse.erase(it);
    }
    s.extra = int(byCourse.size());
    for (const TimetableScreenshotMatch& m : byCourse) {
        s.confidentExtra += m.isConfident ? 1 : 0;
        s.missed.append(QStringLiteral("+") + m.course.code + (m.isConfident ? QStringLiteral(" (confident)") : QString()));
    }
    return s;
}

Tally measure(const Prepared& p, bool verbose)
{
    Tally t;
    const double start = threadSeconds();
    const auto r = recognizePicture(p.bytes);
    t.seconds.append(threadSeconds() - start);
    t.pictures = 1;
    t.courses = int(p.sections.size());
    const Scored s = score(p.sections, r);
    t.found = s.found, t.trueSection = s.trueSection, t.confident = s.confident;
    t.confidentWrongSection = s.confidentWrongSection, t.extra = s.extra, t.confidentExtra = s.confidentExtra;
    QString bound;
    if (!p.drawnText.isEmpty()) {
        const Scored perfect = score(p.sections, TimetableScreenshotRecognizer::analyze(
                                                     TimetableScreenshotRecognizer::boxes(p.drawnText), CourseCatalog::courses()));
        t.boundPictures = 1, t.boundFound = perfect.found, t.boundSection = perfect.trueSection;
        if (perfect.found < t.courses || perfect.trueSection < t.courses)
            bound = QStringLiteral(" {perfect reading %1/%2: %3}").arg(perfect.trueSection).arg(t.courses).arg(perfect.missed.join(u' '));
    }
    const QString readings = qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_MISSES") && !s.missed.isEmpty()
                                 ? missedReadings(p, s.missed)
                                 : QString();
    if (verbose)
        std::printf("    %-26s %-40s %d/%d found, %d true  %.2f s %s%s%s\n%s", qPrintable(p.name), qPrintable(p.description),
                    t.found, t.courses, t.trueSection, t.seconds.first(), qPrintable(s.missed.join(u' ')),
                    std::holds_alternative<TimetableScreenshotRecognitionFailure>(r)
                        ? qPrintable(QStringLiteral(" [") + std::get<TimetableScreenshotRecognitionFailure>(r).description + "]")
                        : "",
                    qPrintable(bound), qPrintable(readings));
    return t;
}

void printSet(const char* title, const QList<Prepared>& set)
{
    const QString dump = qEnvironmentVariable("TAMBER_SCREENSHOT_DUMP");
    const bool verbose = qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_VERBOSE");
    QList<Prepared> chosen;
    for (const Prepared& p : set)
        if (dump.isEmpty() || p.name == dump)
            chosen.append(p);
    if (chosen.isEmpty())
        return;
    bool ok = false;
    const int jobs = std::max(1, qEnvironmentVariableIntValue("TAMBER_SCREENSHOT_JOBS", &ok));
    QThreadPool pool;
    pool.setMaxThreadCount(ok ? jobs : 1);
    std::printf("%s\n", title);
    std::fflush(stdout);
    const QList<Tally> tallies =
        QtConcurrent::blockingMapped(&pool, chosen, [verbose](const Prepared& p) { return measure(p, verbose); });
    QMap<QString, Tally> byKind;
    QStringList order;
    Tally all;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        if (!byKind.contains(chosen[i].kind))
            order.append(chosen[i].kind);
        byKind[chosen[i].kind].add(tallies[i]);
        all.add(tallies[i]);
        if (chosen[i].name == dump)
            dumpLines(chosen[i]);
    }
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
    state.SetLabel(p.name.toStdString());
}

void registerFirstOfEachKind(const char* prefix, const QList<Prepared>& (*set)())
{
    QStringList seen;
    for (qsizetype i = 0; i < set().size(); ++i) {
        if (seen.contains(set()[i].kind))
            continue;
        seen.append(set()[i].kind);
        benchmark::RegisterBenchmark((QString::fromLatin1(prefix) + set()[i].kind).toStdString().c_str(),
                                     BM_RecognizeDrawnScreenshot, set, int(i))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);  // fonts for the drawn pictures
    if (!benchmain::initialize(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_NO_FIGURES")) {
        if (wanted(QStringLiteral("standard")))
            printSet("standard set (20 pictures)", standardSet());
        if (wanted(QStringLiteral("varied")))
            printSet("style families, tuned on", variedSet());
        if (wanted(QStringLiteral("held-out")))
            printSet("style families, held out (other fonts, colours, sizes, seeds)", heldOutSet());
        if (wanted(QStringLiteral("rendered")))
            printSet("second renderer, tuning variant", renderedSet());
        if (wanted(QStringLiteral("rendered-held-out")))
            printSet("second renderer, held-out variant (other fonts, layouts, effect methods, seeds)",
                     renderedHeldOutSet());
        std::printf("\n");
    }
    // One picture of each family; the standard set's light 2x PNG as before; the largest picture.
    if (wanted(QStringLiteral("standard")))
        benchmark::RegisterBenchmark("BM_RecognizeDrawnScreenshot/standard", BM_RecognizeDrawnScreenshot, &standardSet, 2)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    if (wanted(QStringLiteral("held-out")))
        registerFirstOfEachKind("BM_RecognizeDrawnScreenshot/", &heldOutSet);
    if (wanted(QStringLiteral("rendered-held-out"))) {
        registerFirstOfEachKind("BM_RecognizeDrawnScreenshot/rendered-", &renderedHeldOutSet);
        const QList<Prepared>& set = renderedHeldOutSet();
        qsizetype largest = -1;
        qint64 largestArea = 0;
        for (qsizetype i = 0; i < set.size(); ++i)
            if (const auto image = platform::decodeImage(set[i].bytes)) {
                const qint64 area = qint64(image->bitmap.width()) * image->bitmap.height();
                if (area > largestArea)
                    largest = i, largestArea = area;
            }
        if (largest >= 0)
            benchmark::RegisterBenchmark("BM_RecognizeDrawnScreenshot/largest", BM_RecognizeDrawnScreenshot,
                                         &renderedHeldOutSet, int(largest))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    }
    return benchmain::run();
}
