// What the engine is given: every ground becomes white and the text on it dark, whatever the
// polarity of a region; thin rules are erased; small type is enlarged. And the engine itself
// works on the calling thread alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QTransform>
#include <ctime>

#include "catalog/course_catalog.h"
#include "platform/vision/image_preparation.h"
#include "platform/vision/page_geometry.h"
#include "platform/vision/text_recognition.h"
#include "timetable_grid_drawer.h"

using platform::detail::prepareForRecognition;

namespace {

// A light or dark page crossed by grey rules, with one block of text on a strong colour.
QImage gridWithBlock(QColor page, QColor block, QColor blockText, QColor rule, int fontPixels)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(page);
    QPainter p(&image);
    p.setPen(QPen(rule, 1));
    for (int y = 50; y < 400; y += 60)
        p.drawLine(0, y, 600, y);
    p.drawLine(300, 0, 300, 400);
    p.fillRect(QRect(40, 100, 220, 120), block);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(fontPixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(blockText);
    p.drawText(QRect(60, 110, 200, 100), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("ECON 004\nECON 004"));
    return image;
}

// The darkest pixel of the prepared picture inside a rectangle of the source picture.
int darkest(const platform::detail::PreparedImage& prepared, const QRect& source)
{
    const QRect r(int(source.left() * prepared.scale), int(source.top() * prepared.scale),
                  std::max(1, int(source.width() * prepared.scale)), std::max(1, int(source.height() * prepared.scale)));
    int out = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            out = std::min(out, int(prepared.gray.constScanLine(y)[x]));
    return out;
}

// How many pixels of the prepared picture inside a rectangle of the source picture are ink.
int inkPixels(const platform::detail::PreparedImage& prepared, const QRect& source)
{
    const QRect r(int(source.left() * prepared.scale), int(source.top() * prepared.scale),
                  std::max(1, int(source.width() * prepared.scale)), std::max(1, int(source.height() * prepared.scale)));
    int out = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            out += prepared.gray.constScanLine(y)[x] < 160;
    return out;
}

// `rows` lines of `text` in DejaVu Sans on white, the first with its baseline at `first`, each
// next `step` pixels lower.
QImage linesOfType(QSize size, int pixelSize, bool bold, QColor ink, const QString& text, int rows, QPoint first, int step)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(ink);
    for (int row = 0; row < rows; ++row)
        p.drawText(first + QPoint(0, step * row), text);
    return image;
}

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

TEST(ImagePreparation, everyGroundTurnsWhiteWithItsTextDarkAndRulesGone)
{
    const struct {
        const char* name;
        QColor page, block, text, rule;
    } cases[] = {
        {"white on a saturated block, light page", Qt::white, QColor(0x15, 0x65, 0xc0), Qt::white, QColor(0x9a, 0xa0, 0xa8)},
        {"white on orange", Qt::white, QColor(0xef, 0x6c, 0x00), Qt::white, QColor(0x9a, 0xa0, 0xa8)},
        {"dark text on a pale block", Qt::white, QColor(0xd6, 0xe8, 0xfa), QColor(0x1d, 0x23, 0x2b), QColor(0xd5, 0xd9, 0xdf)},
        {"light text on a dark page", QColor(0x16, 0x18, 0x1c), QColor(0x1f, 0x3a, 0x5c), QColor(0xe8, 0xea, 0xee),
         QColor(0x5a, 0x5f, 0x68)},
    };
    for (const auto& c : cases) {
        const auto prepared = prepareForRecognition(gridWithBlock(c.page, c.block, c.text, c.rule, 24));
        ASSERT_EQ(prepared.gray.format(), QImage::Format_Grayscale8) << c.name;
        // The block's ground and the page's ground are white; the text is dark.
        EXPECT_GE(darkest(prepared, QRect(150, 190, 80, 20)), 235) << c.name;  // below the text in the block
        EXPECT_GE(darkest(prepared, QRect(320, 100, 200, 40)), 235) << c.name;  // the page
        EXPECT_LE(darkest(prepared, QRect(60, 110, 120, 30)), 80) << c.name;    // the first line of text
        // The rules, across and down, are erased.
        EXPECT_GE(darkest(prepared, QRect(320, 49, 200, 3)), 220) << c.name;
        EXPECT_GE(darkest(prepared, QRect(299, 250, 3, 100)), 220) << c.name;
    }

    // Small type is enlarged, large type left as it is.
    const QColor blue(0x15, 0x65, 0xc0);
    EXPECT_GT(prepareForRecognition(gridWithBlock(Qt::white, blue, Qt::white, Qt::gray, 11)).scale, 1.3);
    EXPECT_EQ(prepareForRecognition(gridWithBlock(Qt::white, blue, Qt::white, Qt::gray, 40)).scale, 1.0);
}

TEST(ImagePreparation, aPhotographedScreenIsCutOutAndEvenlyLit)
{
    // The grid on a screen inside a dark bezel and wall, lit from the upper left: the far corner
    // of the page is at about 60 % of its light.
    const QImage page = gridWithBlock(Qt::white, QColor(0xd6, 0xe8, 0xfa), QColor(0x1d, 0x23, 0x2b),
                                      QColor(0xd5, 0xd9, 0xdf), 24);
    QImage photo(900, 700, QImage::Format_RGB32);
    photo.fill(QColor(38, 34, 32));
    {
        QPainter p(&photo);
        p.fillRect(QRect(130, 130, 640, 440), QColor(10, 10, 12));
        p.drawImage(150, 150, page);
    }
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const double light = 1.0 - 0.4 * std::hypot(x / 900.0, y / 700.0) / std::sqrt(2.0);
            row[x] = qRgb(int(qRed(row[x]) * light), int(qGreen(row[x]) * light), int(qBlue(row[x]) * light));
        }
    }
    const auto prepared = prepareForRecognition(photo);
    EXPECT_LE(std::abs(prepared.area.left() - 150), 8);
    EXPECT_LE(std::abs(prepared.area.top() - 150), 8);
    EXPECT_LE(std::abs(prepared.area.right() - 749), 8);
    EXPECT_LE(std::abs(prepared.area.bottom() - 549), 8);
    // Inside the cut, the page between the rules is white from the bright corner to the dark
    // one, and the text dark.
    const auto inArea = [&](const QRect& r) { return r.translated(150 - prepared.area.left(), 150 - prepared.area.top()); };
    EXPECT_GE(darkest(prepared, inArea(QRect(320, 115, 200, 45))), 235);
    EXPECT_GE(darkest(prepared, inArea(QRect(520, 295, 60, 50))), 235);
    EXPECT_LE(darkest(prepared, inArea(QRect(60, 110, 120, 30))), 80);

    // A screenshot has no frame: nothing is cut, and its even light is left alone.
    QImage even = page.copy();
    EXPECT_EQ(platform::detail::screenArea(even), even.rect());
    EXPECT_FALSE(platform::detail::evenOutLight(even));
    EXPECT_EQ(even, page);
}

TEST(ImagePreparation, aLeaningPageIsMeasuredAndTurnedBack)
{
    const QImage page = gridWithBlock(Qt::white, QColor(0x15, 0x65, 0xc0), Qt::white, QColor(0x9a, 0xa0, 0xa8), 20);
    for (const double lean : {-3.5, -1.5, 1.2, 4.0}) {
        // Turned counter-clockwise by `lean` as seen, on a white ground of the same size.
        QImage leaning(page.size(), QImage::Format_RGB32);
        leaning.fill(Qt::white);
        {
            QPainter p(&leaning);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.translate(page.width() / 2.0, page.height() / 2.0);
            p.rotate(-lean);
            p.translate(-page.width() / 2.0, -page.height() / 2.0);
            p.drawImage(0, 0, page);
        }
        EXPECT_NEAR(platform::detail::leanOfRows(leaning), lean, 0.15) << lean;
        // Turned back, the rule at y = 230 is level again: one row holds it across the page.
        const QImage upright = platform::detail::turnedBack(leaning, platform::detail::leanOfRows(leaning), qRgb(255, 255, 255));
        int darkOnRow = 0;
        for (int y = 228; y <= 232; ++y) {
            int dark = 0;
            for (int x = 310; x < 590; ++x)
                dark += qGray(upright.pixel(x, y)) < 235;
            darkOnRow = std::max(darkOnRow, dark);
        }
        EXPECT_GE(darkOnRow, 250) << lean;
    }
    EXPECT_EQ(platform::detail::leanOfRows(page), 0.0);
}

TEST(ImagePreparation, aLargePictureOfSmallTypeIsEnlargedLessThanASmallOne)
{
    // The same small type in a screenshot and across a screen photographed whole: the screenshot
    // is enlarged the whole way; the large picture, which would come to some twenty million
    // pixels, less, so that it and the engine's copy stay within about ten and a half million.
    const auto typeIn = [](QSize size, int rows) {
        return linesOfType(size, 11, false, QColor(0x33, 0x37, 0x3d),
                           QStringLiteral("ECON 004 Lecture MWF 9:00 AM - 9:50 AM"), rows, QPoint(40, 40), 35);
    };
    const auto small = prepareForRecognition(typeIn(QSize(800, 500), 12));
    const auto large = prepareForRecognition(typeIn(QSize(2600, 1500), 40));
    EXPECT_GT(small.scale, 2.0);
    EXPECT_GT(large.scale, 1.15);
    EXPECT_LT(large.scale, 1.5);
    EXPECT_LE(qint64(large.gray.width()) * large.gray.height() + 2600 * 1500, 10'700'000);
}

TEST(ImagePreparation, smallTypeIsNotTakenForADashedRule)
{
    // A browser zoomed out: lower-case type a few pixels tall whose letters, bridged like the
    // dashes of the half-hour rule beside it, run the width of a column. Only the rule goes.
    QImage image = linesOfType(QSize(640, 200), 9, false, QColor(0x33, 0x37, 0x3d),
                               QStringLiteral("anonymous seminar on wave mechanics"), 4, QPoint(20, 40), 30);
    {
        QPainter p(&image);
        p.setPen(QColor(0x9a, 0xa0, 0xa8));
        for (int x = 20; x < 620; x += 8)
            p.drawLine(x, 170, x + 3, 170);
    }
    const auto prepared = prepareForRecognition(image);
    for (int row = 0; row < 4; ++row)
        EXPECT_GE(inkPixels(prepared, QRect(20, 33 + 30 * row, 190, 8)), 3000) << row;
    EXPECT_GE(darkest(prepared, QRect(20, 168, 600, 5)), 220);
}

TEST(ImagePreparation, blocksThatABlurRanTogetherKeepTheirOwnGrounds)
{
    // Two blocks of different colours in neighbouring columns, a rule in the narrow gap between
    // them, each with a bold code and a title in muted grey; shrunk and enlarged again and saved
    // as JPEG, which closes the gap. Each block is its own ground: the titles stay, the grounds turn white.
    QImage sharp(1000, 600, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter p(&sharp);
        p.setPen(QColor(0xaa, 0xae, 0xb4));
        p.drawLine(350, 0, 350, 600);
        const QColor fills[] = {QColor(178, 235, 242), QColor(255, 205, 140)};
        for (int b = 0; b < 2; ++b) {
            const QRect block(b == 0 ? 100 : 352, 60, 248, 110);
            p.fillRect(block, fills[b]);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(13);
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(0x21, 0x25, 0x29));
            p.drawText(block.topLeft() + QPoint(8, 22), QStringLiteral("ARTH 012 (01)"));
            font.setBold(false);
            p.setFont(font);
            p.setPen(QColor(100, 108, 118));
            p.drawText(block.topLeft() + QPoint(8, 44), QStringLiteral("Renaissance Art in Italy"));
        }
    }
    QImage degraded = sharp;
    for (const double shrink : {0.6, 0.55})
        degraded = degraded.scaled(int(1000 * shrink), int(600 * shrink), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .scaled(1000, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    degraded.save(&buffer, "JPEG", 60);
    degraded = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
    const auto prepared = prepareForRecognition(degraded);
    for (const int left : {100, 352}) {
        EXPECT_GE(inkPixels(prepared, QRect(left + 8, 90, 170, 18)), 400) << left;  // the title
        EXPECT_GE(darkest(prepared, QRect(left + 20, 130, 200, 30)), 235) << left;  // the ground below it
    }
}

TEST(ImagePreparation, theEngineWorksOnTheCallingThreadAlone)
{
    // The engine's parallel regions would put other threads to work: the process would spend
    // well more CPU time than this thread does.
    const TimetableGridFixture f = standardTimetableGridFixtures(CourseCatalog::courses(), 3)[2];
    const QImage image = drawTimetableGrid(f.sections, f.style);
    const double process0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto lines = platform::recognizeText(image, 1);
    const double thread = seconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    const double process = seconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    ASSERT_TRUE(std::holds_alternative<QList<platform::RecognizedTextLine>>(lines));
    EXPECT_LT(process - thread, 0.2 * thread + 0.05) << "process " << process << " s, this thread " << thread << " s";
}

TEST(ImagePreparation, theSofterTheTypeTheHarderItsEdgesAreSteepened)
{
    // Lines of small bold codes, shrunk to half and enlarged again three times: edges some three
    // pixels wide, like a screenshot shrunk, blurred and compressed. The prepared picture passes
    // from ground to ink more steeply than mildly soft type's: fewer of its marked pixels are the
    // greys between them.
    QImage soft = linesOfType(QSize(900, 400), 12, true, QColor(0x21, 0x25, 0x29),
                              QStringLiteral("BLST 036C-01   ENGR 090-01   DANC 011A-04   HIST 044U-01"), 8, QPoint(40, 40), 40);
    for (int pass = 0; pass < 3; ++pass)
        soft = soft.scaled(450, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .scaled(900, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto prepared = prepareForRecognition(soft);
    int marked = 0, grey = 0;
    for (int y = 0; y < prepared.gray.height(); ++y)
        for (int x = 0; x < prepared.gray.width(); ++x) {
            const int v = prepared.gray.constScanLine(y)[x];
            marked += v < 192;
            grey += v >= 64 && v < 192;
        }
    ASSERT_GT(marked, 0);
    // Sharpened as mildly soft type is, about seven in ten marked pixels stay grey.
    EXPECT_LT(double(grey) / marked, 0.66);
}

TEST(ImagePreparation, theFaintRulesOfASoftPictureAreErasedToo)
{
    // Soft lines of type above a header band of the page's near-grey between two grey rules, all
    // shrunk and enlarged again: the rules smear out to a light grey, lighter than the ink of crisp
    // pictures. Left standing, the engine reads them as lines of text and loses the small headers
    // between them.
    QImage soft = linesOfType(QSize(900, 480), 12, true, QColor(0x21, 0x25, 0x29),
                              QStringLiteral("BLST 036C-01   ENGR 090-01   DANC 011A-04   HIST 044U-01"), 8, QPoint(40, 40), 40);
    {
        QPainter p(&soft);
        p.fillRect(QRect(40, 400, 820, 30), QColor(236, 238, 242));
        p.setPen(QColor(140, 140, 140));
        p.drawLine(40, 400, 860, 400);
        p.drawLine(40, 430, 860, 430);
    }
    for (int pass = 0; pass < 3; ++pass)
        soft = soft.scaled(450, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .scaled(900, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto prepared = prepareForRecognition(soft);
    EXPECT_GE(darkest(prepared, QRect(100, 397, 700, 6)), 215);
    EXPECT_GE(darkest(prepared, QRect(100, 427, 700, 6)), 215);
    // The type above stays.
    EXPECT_LE(darkest(prepared, QRect(40, 30, 190, 12)), 80);
}

TEST(ImagePreparation, aGreyBandIsFoundAtTheRowsOfItsWordsAndReadOnWhite)
{
    // A prepared page: a light grey band with rules along its edges and bold words in it, and
    // below it words on the white page. Only the band counts, cut to its words' rows, as a rule
    // above or below would shrink the words in the engine's line recogniser.
    QImage gray(1200, 600, QImage::Format_Grayscale8);
    gray.fill(255);
    {
        QPainter p(&gray);
        p.fillRect(QRect(0, 100, 1200, 70), QColor(230, 230, 230));
        p.setPen(QPen(QColor(120, 120, 120), 2));
        p.drawLine(0, 101, 1200, 101);
        p.drawLine(0, 168, 1200, 168);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        for (int i = 0; i < 5; ++i)
            p.drawText(QRect(240 * i, 100, 240, 70), Qt::AlignCenter, QStringLiteral("MONDAY"));
        p.drawText(60, 400, QStringLiteral("PSYC 020, 01"));
    }
    const QList<QRect> bands = platform::detail::greyBands(gray);
    ASSERT_EQ(bands.size(), 1);
    EXPECT_EQ(bands[0].width(), 1200);
    EXPECT_GT(bands[0].top(), 103);
    EXPECT_LT(bands[0].bottom(), 166);
    EXPECT_LT(bands[0].top(), 125);
    EXPECT_GT(bands[0].bottom(), 145);

    // On white, the band's grey is page and its words stay dark.
    const QImage part = platform::detail::onWhiteGround(gray.copy(bands[0]));
    int greyLeft = 0, darkest = 255;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            greyLeft += gray.constScanLine(bands[0].top() + y)[x] == 230 && part.constScanLine(y)[x] != 255;
            darkest = std::min(darkest, int(part.constScanLine(y)[x]));
        }
    EXPECT_EQ(greyLeft, 0);
    EXPECT_LT(darkest, 40);

    QImage plain(1200, 600, QImage::Format_Grayscale8);
    plain.fill(255);
    EXPECT_TRUE(platform::detail::greyBands(plain).isEmpty());
}

TEST(ImagePreparation, aWordWhoseLettersRanTogetherIsFoundUnreadButARuleIsNot)
{
    // A prepared page of very soft type: two header words whose bold capitals ran into one blob
    // each (six and ten times as wide as tall), one of them read already, and a long thick bar,
    // which is no word. In crisp type, a blob six times as wide as tall is no glyph.
    QImage gray(1200, 400, QImage::Format_Grayscale8);
    gray.fill(255);
    {
        QPainter p(&gray);
        p.fillRect(QRect(100, 60, 120, 20), QColor(20, 20, 20));
        p.fillRect(QRect(700, 60, 200, 20), QColor(20, 20, 20));
        p.fillRect(QRect(100, 300, 1000, 20), QColor(20, 20, 20));
    }
    QList<QRect> runTogether;
    EXPECT_TRUE(platform::detail::unreadTextRows(gray, {QRect(690, 55, 220, 30)}, &runTogether).isEmpty());
    ASSERT_EQ(runTogether.size(), 1);
    EXPECT_TRUE(runTogether[0].contains(QRect(100, 60, 120, 20)));
    EXPECT_LT(runTogether[0].right(), 700);
    EXPECT_TRUE(platform::detail::unreadTextRows(gray, {QRect(690, 55, 220, 30)}).isEmpty());
}
