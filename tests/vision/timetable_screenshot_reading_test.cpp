// The recognizer and the import screen on drawn registrar grids read by the real engine: the
// true courses come back, the three failures come from real pictures, and the work runs off the
// calling thread.
#include <gtest/gtest.h>

#include <optional>

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include "catalog/course_catalog.h"
#include "setup/import_rows.h"
#include "setup/screenshot_timetable_import_view.h"
#include "setup/timetable_screenshot_recognizer.h"
#include "timetable_grid_drawer.h"

namespace {

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TimetableGridFixture fixture(int index)
{
    return standardTimetableGridFixtures(CourseCatalog::courses(), index + 1)[index];
}

QSet<QString> truth(const TimetableGridFixture& f)
{
    QSet<QString> out;
    for (const TimetableGridSection& s : f.sections)
        out.insert(s.course.id() + u'#' + s.option.id);
    return out;
}

QSet<QString> suggested(const TimetableScreenshotImportResult& r)
{
    QSet<QString> out;
    for (const TimetableScreenshotMatch& m : r.matches)
        out.insert(m.id() + u'#' + m.suggestedOption.id);
    return out;
}

std::optional<TimetableScreenshotRecognitionError> errorOf(const TimetableScreenshotRecognition& r)
{
    const auto* f = std::get_if<TimetableScreenshotRecognitionFailure>(&r);
    return f ? f->error : std::nullopt;
}

// Draws `f`, reads it with the real engine and checks that exactly its drawn sections are
// suggested; the recognized text, or nothing when reading failed.
std::optional<QString> readsToItsTrueSections(const TimetableGridFixture& f)
{
    const QByteArray bytes = encodeTimetableGrid(drawTimetableGrid(f.sections, f.style), f.style);
    const auto r = TimetableScreenshotRecognizer::recognizeSynchronously(bytes, CourseCatalog::courses());
    const auto* ok = std::get_if<TimetableScreenshotImportResult>(&r);
    if (!ok) {
        ADD_FAILURE() << qPrintable(f.name) << ": "
                      << qPrintable(std::get<TimetableScreenshotRecognitionFailure>(r).description);
        return std::nullopt;
    }
    EXPECT_EQ(suggested(*ok), truth(f)) << qPrintable(f.name);
    return ok->recognizedText;
}

}  // namespace

TEST(TimetableScreenshotReading, drawnGridsGiveTheirTrueSections)
{
    // A light PNG at 2x and a dark JPEG at 1x.
    for (int index : {2, 3}) {
        const TimetableGridFixture f = fixture(index);
        const std::optional<QString> text = readsToItsTrueSections(f);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->contains("Schedule Details")) << qPrintable(f.name);
    }
}

TEST(TimetableScreenshotReading, everyStyleFamilyGivesItsTrueSections)
{
    // White on saturated blocks, seven days with rules and small serif type, condensed type, a
    // phone capture, a JPEG at quality 35, light and dark.
    for (const TimetableGridFixture& f : variedTimetableGridFixtures(CourseCatalog::courses(), 1, false))
        ASSERT_TRUE(readsToItsTrueSections(f));
}

TEST(TimetableScreenshotReading, realPicturesGiveTheThreeFailures)
{
    const QList<Course>& courses = CourseCatalog::courses();
    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);

    // A grid whose weekday header row is cut off: legible codes, no columns.
    const TimetableGridFixture f = fixture(2);
    const QImage grid = drawTimetableGrid(f.sections, f.style);
    const int headerBottom = int((52 + 44) * f.style.scale) + 2;
    const QImage headless = grid.copy(0, headerBottom, grid.width(), grid.height() - headerBottom);

    QImage prose = blank.copy();
    {
        QPainter p(&prose);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(26);
        p.setFont(font);
        p.drawText(40, 120, QStringLiteral("Monday Tuesday"));
        p.drawText(40, 220, QStringLiteral("Nothing registered yet"));
    }
    const struct {
        const char* name;
        QByteArray bytes;
        TimetableScreenshotRecognitionError error;
    } cases[] = {
        {"not an image", QByteArray("GIF89a but not really"), TimetableScreenshotRecognitionError::unreadableImage},
        {"blank", png(blank), TimetableScreenshotRecognitionError::noText},
        {"no codes", png(prose), TimetableScreenshotRecognitionError::noCourses},
        {"headers cut off", png(headless), TimetableScreenshotRecognitionError::noCourses},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(TimetableScreenshotRecognizer::recognizeSynchronously(c.bytes, courses)), c.error) << c.name;

    // A language that cannot be loaded is the engine's failure, with its own message.
    QTemporaryDir empty;
    const auto missing = TimetableScreenshotRecognizer::recognizeSynchronously(png(grid), courses, {empty.path(), "eng", {}, {}});
    ASSERT_TRUE(std::holds_alternative<TimetableScreenshotRecognitionFailure>(missing));
    EXPECT_EQ(errorOf(missing), std::nullopt);
    EXPECT_FALSE(std::get<TimetableScreenshotRecognitionFailure>(missing).description.isEmpty());
}

TEST(TimetableScreenshotReading, theImportScreenReadsADrawnScreenshotWithoutBlocking)
{
    const TimetableGridFixture f = fixture(2);
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.png");
    ASSERT_TRUE(drawTimetableGrid(f.sections, f.style).save(path));

    QList<QList<ScheduledCourseChoice>> saved;
    ScreenshotTimetableImportView view(CourseCatalog::courses(), [] {},
                                       [&](const QList<ScheduledCourseChoice>& c) { saved.append(c); });
    view.resize(420, 900);
    // As on a one-core machine, Qt's own pool has a single thread; the preview's scaled painting
    // uses it, so the reading must not.
    QThreadPool* qtPool = QThreadPool::globalInstance();
    const int qtThreads = qtPool->maxThreadCount();
    qtPool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([&] { qtPool->setMaxThreadCount(qtThreads); });
    view.show();
    // The default recognizer runs in the background: the main thread keeps handling events meanwhile.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    QSignalSpy finished(&view, &ScreenshotTimetableImportView::recognitionFinished);
    view.chooseFile(path);
    EXPECT_TRUE(view.isRecognizing());
    EXPECT_TRUE(finished.wait(60000));
    if (clock.elapsed() > 200) {
        EXPECT_GE(ticks, 3) << "the main thread was blocked for " << clock.elapsed() << " ms";
    }
    ASSERT_FALSE(view.recognitionError()) << qPrintable(*view.recognitionError());
    QSet<QString> shown;
    for (const TimetableScreenshotMatch& m : view.matches())
        shown.insert(m.id() + u'#' + view.selectedOptionIDs().value(m.id()));
    EXPECT_EQ(shown, truth(f));
    EXPECT_EQ(view.statusTitle(), "REVIEW MATCHES");
    EXPECT_EQ(view.reviewRows().size(), f.sections.size());
}
