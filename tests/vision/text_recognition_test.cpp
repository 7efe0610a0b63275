// The text recognition layer against the real engine, on pictures the tests draw themselves:
// decoding and its limits, EXIF orientation, line and character geometry, a missing language.
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include "platform/vision/image_preparation.h"
#include "platform/vision/text_recognition.h"

using namespace platform;

namespace {

// Black words on white, each at its own top-left point, 28 px type.
QImage page(const QList<std::pair<QString, QPoint>>& words, QSize size = {900, 600})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const auto& [text, at] : words)
        p.drawText(at + QPoint(0, 28), text);
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// `sharp` as soft type comes from a shrunk screenshot: shrunk by `scale` and back, blurred by a
// 3×3 kernel and saved as a poor JPEG.
QImage softened(const QImage& sharp, double scale)
{
    const QImage shrunk = sharp.scaled(sharp.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage blurred = shrunk.copy();
    for (int y = 1; y + 1 < shrunk.height(); ++y)
        for (int x = 1; x + 1 < shrunk.width(); ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += qGray(shrunk.pixel(x + dx, y + dy)) * (dx ? 1 : 2) * (dy ? 1 : 2);
            blurred.setPixel(x, y, qRgb(sum / 16, sum / 16, sum / 16));
        }
    return QImage::fromData(encoded(blurred, "JPEG", 55), "JPEG");
}

// A JPEG with an EXIF segment that records `orientation`.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    const QByteArray jpeg = encoded(image, "JPG");
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);                  // big-endian TIFF, first IFD at 8
    exif += QByteArray("\0\x01", 2);                               // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);             // orientation, SHORT, count 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4);                             // no next IFD
    QByteArray segment("\xff\xe1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

quint32 crc32Of(const char* data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG signature and header chunk claiming width × height, with a tiny data chunk.
QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    QByteArray png = encoded(QImage(1, 1, QImage::Format_RGB32), "PNG");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = crc32Of(png.constData() + 12, 17);
    qToBigEndian(crc, png.data() + 29);
    return png;
}

QList<RecognizedTextLine> read(const QImage& image, int orientation = 1, const TextRecognitionOptions& options = {})
{
    auto r = recognizeText(image, orientation, options);
    if (auto* f = std::get_if<TextRecognitionFailure>(&r)) {
        ADD_FAILURE() << qPrintable(f->message);
        return {};
    }
    return std::get<QList<RecognizedTextLine>>(r);
}

const RecognizedTextLine* lineContaining(const QList<RecognizedTextLine>& lines, const QString& text)
{
    for (const RecognizedTextLine& l : lines)
        if (l.text.contains(text))
            return &l;
    return nullptr;
}

}  // namespace

TEST(TextRecognition, linesCarryTextConfidenceAndBoxesFromTheLowerLeft)
{
    const QImage image = page({{"Monday", {60, 40}}, {"Friday", {660, 40}}, {"CPSC 035 lecture", {60, 480}}});
    const auto lines = read(image);
    const RecognizedTextLine* monday = lineContaining(lines, "Monday");
    const RecognizedTextLine* friday = lineContaining(lines, "Friday");
    const RecognizedTextLine* code = lineContaining(lines, "CPSC 035");
    ASSERT_TRUE(monday && friday && code);
    // Headers far apart on one row are separate lines.
    EXPECT_NE(monday, friday);
    EXPECT_GT(monday->confidence, 0.5);
    EXPECT_LE(monday->confidence, 1.0);
    // Drawn near the top: high y; drawn near the bottom: low y. x grows to the right.
    EXPECT_GT(monday->boundingBox.center().y(), 0.85);
    EXPECT_LT(code->boundingBox.center().y(), 0.2);
    EXPECT_LT(monday->boundingBox.center().x(), friday->boundingBox.center().x());
    EXPECT_NEAR(monday->boundingBox.left(), 60.0 / 900, 0.02);
    // A character range has a box of its own inside the line's.
    const qsizetype at = code->text.indexOf("035");
    const auto digits = code->rangeBoundingBox(at, 3);
    ASSERT_TRUE(digits);
    EXPECT_TRUE(code->boundingBox.adjusted(-0.001, -0.001, 0.001, 0.001).contains(*digits));
    EXPECT_LT(digits->width(), code->boundingBox.width() / 3);
    EXPECT_FALSE(code->rangeBoundingBox(-1, 2));
    EXPECT_FALSE(code->rangeBoundingBox(0, code->text.size() + 1));
}

TEST(TextRecognition, theRecordedOrientationIsAppliedBeforeReading)
{
    // The stored pixels lie on their side; EXIF 6 says "turn clockwise to view".
    const QImage upright = page({{"Wednesday", {80, 60}}, {"MATH 027", {80, 300}}}, {700, 420});
    const QImage stored = upright.transformed(QTransform().rotate(-90));
    const auto decoded = decodeImage(jpegWithOrientation(stored, 6));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->exifOrientation, 6);
    EXPECT_EQ(applyExifOrientation(decoded->bitmap, decoded->exifOrientation).size(), upright.size());
    const auto lines = read(decoded->bitmap, decoded->exifOrientation);
    const RecognizedTextLine* day = lineContaining(lines, "Wednesday");
    ASSERT_TRUE(day);
    EXPECT_GT(day->boundingBox.center().y(), 0.7);
    EXPECT_TRUE(lineContaining(lines, "MATH 027"));

    // Every EXIF case turns the stored pixels back so the marked corner is the top left again:
    // where that corner lies in the stored 4 × 2 (or 2 × 4) bitmap, by orientation number.
    const QList<std::pair<QPoint, QSize>> corners{{{0, 0}, {4, 2}}, {{3, 0}, {4, 2}}, {{3, 1}, {4, 2}}, {{0, 1}, {4, 2}},
                                                 {{0, 0}, {2, 4}}, {{0, 3}, {2, 4}}, {{1, 3}, {2, 4}}, {{1, 0}, {2, 4}}};
    for (int exif = 1; exif <= 8; ++exif) {
        QImage bitmap(corners[exif - 1].second, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        bitmap.setPixel(corners[exif - 1].first, qRgb(255, 0, 0));
        const QImage back = applyExifOrientation(bitmap, exif);
        EXPECT_EQ(back.size(), QSize(4, 2)) << exif;
        EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0)) << exif;
    }
}

TEST(TextRecognition, badBytesAndHugeImagesAreRefusedWithoutDecoding)
{
    const QByteArray png = encoded(page({{"Tuesday", {40, 40}}}), "PNG");
    EXPECT_TRUE(decodeImage(png));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not an image", QByteArray("just some text, nothing to see")},
        {"truncated header", png.left(20)},
        {"20,000 square", pngHeaderClaiming(20000, 20000)},
        {"too wide", pngHeaderClaiming(kMaxDecodedImageSide + 1, 10)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeImage(c.bytes)) << c.name;
    // A file cut short in its pixel data gives nothing or a picture, and never more.
    const auto cut = decodeImage(png.left(png.size() / 2));
    if (cut) {
        EXPECT_EQ(cut->bitmap.size(), QSize(900, 600));
    }
    // A blank picture reads no lines.
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(read(blank).isEmpty());
    EXPECT_TRUE(read(QImage()).isEmpty());
}

TEST(TextRecognition, missingLanguageDataIsAnErrorNotACrash)
{
    QTemporaryDir empty;
    auto r = recognizeText(page({{"Monday", {40, 40}}}), 1, {empty.path(), QStringLiteral("eng"), {}, {}});
    ASSERT_TRUE(std::holds_alternative<TextRecognitionFailure>(r));
    EXPECT_FALSE(std::get<TextRecognitionFailure>(r).message.isEmpty());
}

TEST(TextRecognition, wordsAndPatternsGivenToTheEngineKeepPlainTextAsDrawn)
{
    // The engine's own dictionary knows no course subjects: given as words, with the shapes of
    // course numbers and times as patterns, the codes are read as drawn and surer than without
    // (the engine did take them), and entries that cannot be one word (empty, two words) are
    // passed over without stopping the engine.
    const QImage image = page({{"Tuesday", {60, 40}},
                               {"GLBL 091A", {60, 160}},
                               {"DANC 012C-01", {60, 280}},
                               {"10:30AM - 11:20AM", {60, 400}}});
    TextRecognitionOptions vocabulary;
    vocabulary.words = {"GLBL", "DANC", "091A", "012C", "Tuesday", "", "two words"};
    vocabulary.patterns = {"\\d\\d\\d\\A", "\\d\\d:\\d\\d\\A\\A", "\\d\\d", " "};
    const auto plain = read(image);
    const auto told = read(image, 1, vocabulary);
    for (const char* text : {"Tuesday", "GLBL 091A", "DANC 012C-01", "10:30AM - 11:20AM"}) {
        const RecognizedTextLine* before = lineContaining(plain, text);
        const RecognizedTextLine* after = lineContaining(told, text);
        ASSERT_TRUE(before && after) << text;
        EXPECT_GE(after->confidence, before->confidence) << text;
    }
    for (const char* code : {"GLBL 091A", "DANC 012C-01"})
        EXPECT_GT(lineContaining(told, code)->confidence, lineContaining(plain, code)->confidence) << code;
}

TEST(TextRecognition, doubtfulLinesOfVerySoftTypeAreReadAgainSmallerInTheirPlace)
{
    // Small bold course codes shrunk to half and enlarged back, blurred and saved as a poor JPEG:
    // type soft enough that the engine reads most codes with doubt. One of them ("LITR 041M") is
    // read with its suffix lost at the size the picture is prepared at, and whole only smaller.
    const QStringList codes{"PSYC 038, 01", "CHIN 020, 01",  "HIST 044U-01", "RELG 031H, 01",
                            "LITR 041M, 01", "PHED 008A, 01", "DANC 081-01",  "CHEM 032, 01"};
    QImage sharp(700, 60 + 40 * int(codes.size()), QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter p(&sharp);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(40, 40, 40));
        for (int i = 0; i < codes.size(); ++i)
            p.drawText(30 + (i % 2) * 300, 40 + 40 * i, codes[i]);
    }
    const QImage soft = softened(sharp, 0.5);
    ASSERT_FALSE(soft.isNull());

    const QList<RecognizedTextLine> lines = read(soft);
    int second = 0;
    const RecognizedTextLine* first = nullptr;
    for (const RecognizedTextLine& l : lines) {
        if (!l.secondReading) {
            first = &l;
            continue;
        }
        ++second;
        // Placed back where the line was read, not where it stood in the smaller copy.
        ASSERT_TRUE(first);
        EXPECT_TRUE(l.boundingBox.intersects(first->boundingBox)) << qPrintable(l.text) << " after " << qPrintable(first->text);
        const double height = first->boundingBox.height();
        EXPECT_NEAR(l.boundingBox.center().y(), first->boundingBox.center().y(), height / 5) << qPrintable(l.text);
        // As tall as the line (a comma may hang below it), not as tall as in the smaller copy.
        EXPECT_GT(l.boundingBox.height(), 0.85 * height) << qPrintable(l.text);
        EXPECT_LT(l.boundingBox.height(), 1.5 * height) << qPrintable(l.text);
    }
    EXPECT_GE(second, 4);
    auto anyReads = [&](bool secondReading, const QString& text) {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const RecognizedTextLine& l) {
            return l.secondReading == secondReading && l.text.contains(text);
        });
    };
    EXPECT_FALSE(anyReads(false, "41M"));
    EXPECT_TRUE(anyReads(true, "41M"));
}

// How many of `names` were read exactly (as first readings only, when `firstOnly`), each expected
// centred at `first` moved right by `step` per name, in pixels of a picture of `size`; a name read
// elsewhere fails the test.
static int namesReadInTheirColumns(const QList<RecognizedTextLine>& lines, const QStringList& names, QPointF first,
                            double step, QSize size, bool firstOnly)
{
    int read = 0;
    for (int i = 0; i < names.size(); ++i) {
        const auto at = std::find_if(lines.cbegin(), lines.cend(), [&](const RecognizedTextLine& l) {
            return !(firstOnly && l.secondReading) && l.text == names[i];
        });
        if (at == lines.cend())
            continue;
        ++read;
        EXPECT_NEAR(at->boundingBox.center().x(), (first.x() + step * i) / size.width(), 0.03) << qPrintable(names[i]);
        EXPECT_NEAR(at->boundingBox.center().y(), 1.0 - first.y() / size.height(), 0.03) << qPrintable(names[i]);
    }
    return read;
}

TEST(TextRecognition, aRowOfBlurredWeekdayHeadersIsReadWholeInTheirPlace)
{
    // Small grey weekday names on a grey band, one to a column, shrunk, blurred and saved as a poor
    // JPEG: read a word at a time, most of them come out as noise ("we", "The"). Read across the
    // row as one line, most come back as the expected words, as first readings where drawn.
    const QStringList days{"Mon", "Tue", "Wed", "Thu", "Fri"};
    QImage sharp(1440, 300, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter p(&sharp);
        p.fillRect(QRect(100, 60, 1300, 34), QColor(232, 234, 238));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(60, 60, 60));
        for (int i = 0; i < days.size(); ++i)
            p.drawText(QRect(100 + 260 * i, 60, 260, 34), Qt::AlignCenter, days[i]);
        font.setPixelSize(13);
        p.setFont(font);
        for (int i = 0; i < 4; ++i)
            p.drawText(130 + 300 * i, 160 + 30 * (i % 2), QStringLiteral("PSYC 02%1, 01").arg(i));
    }
    const QImage soft = softened(sharp, 0.6);
    ASSERT_FALSE(soft.isNull());
    TextRecognitionOptions vocabulary;
    vocabulary.words = days;

    const QList<RecognizedTextLine> lines = read(soft, 1, vocabulary);
    // Word by word, two of them.
    EXPECT_GE(namesReadInTheirColumns(lines, days, QPointF(230, 77), 260, sharp.size(), true), 4);
}

TEST(TextRecognition, weekdayNamesOnALightGreyBandAreReadInTheirColumns)
{
    // Heavy, tightly set capitals on a band a shade too near the page to count as a block of its
    // own, ruled above and below, the picture shrunk, blurred and saved as a poor JPEG: the
    // letters of each name run together on a grey ground the page reading makes little of. Read
    // alone on white, the names come out in their columns.
    const QStringList days{"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY"};
    QImage sharp(1440, 400, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter p(&sharp);
        p.fillRect(QRect(80, 60, 1200, 40), QColor(236, 238, 241));
        p.setPen(QPen(QColor(200, 200, 204), 1));
        p.drawLine(80, 60, 1280, 60);
        p.drawLine(80, 100, 1280, 100);
        for (int i = 0; i <= 5; ++i)
            p.drawLine(80 + 240 * i, 60, 80 + 240 * i, 380);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setLetterSpacing(QFont::PercentageSpacing, 85);
        font.setWeight(QFont::Black);
        p.setFont(font);
        p.setPen(QColor(30, 30, 30));
        for (int i = 0; i < days.size(); ++i)
            p.drawText(QRect(80 + 240 * i, 60, 240, 40), Qt::AlignCenter, days[i]);
        font.setPixelSize(13);
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        for (int i = 0; i < 4; ++i)
            p.drawText(100 + 240 * i, 180 + 40 * (i % 2), QStringLiteral("PSYC 02%1, 01").arg(i));
    }
    const QImage soft = softened(sharp, 0.6);
    ASSERT_FALSE(soft.isNull());
    TextRecognitionOptions vocabulary;
    vocabulary.words = days;

    const QList<RecognizedTextLine> lines = read(soft, 1, vocabulary);
    EXPECT_GE(namesReadInTheirColumns(lines, days, QPointF(200, 80), 240, sharp.size(), false), 4);
}

// Class blocks with a dark bar down their left edge, each holding a time, one of `codes` and a
// room, in bold type of `pixelSize` shrunk by 0.6 and enlarged back, blurred and saved as a poor
// JPEG.
static QImage softClassBlocks(const QStringList& codes, int pixelSize)
{
    QImage sharp(900, 320, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter p(&sharp);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(30, 30, 30));
        const QList<QColor> fills{QColor(200, 225, 250), QColor(250, 220, 200), QColor(210, 240, 210)};
        for (int i = 0; i < codes.size(); ++i) {
            const QRect block(20 + (i % 3) * 290, 20 + 60 * (i / 3), 270, 54);
            p.fillRect(block, fills[i % 3]);
            p.fillRect(QRect(block.left(), block.top(), 3, block.height()), QColor(60, 90, 160));
            p.drawText(block.adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("10:30AM - 11:45AM"));
            p.drawText(block.adjusted(6, 19, 0, 0), Qt::AlignLeft | Qt::AlignTop, codes[i]);
            p.drawText(block.adjusted(6, 34, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Hall 201"));
        }
    }
    return softened(sharp, 0.6);
}

static const QStringList kBlockCodes{"PSYC 038-01", "CHIN 020-01", "HIST 044U-01", "RELG 031H-01", "LITR 041M-01", "PHED 008A-01",
                                     "DANC 081-01", "CHEM 032-01", "SPAN 011-01",  "ASTR 016-01",  "PHIL 024-01",  "GLBL 020-01"};

TEST(TextRecognition, inSoftTypeALessSureSecondReadingOfADoubtfulLineStaysBesideTheFirst)
{
    // One code ("LITR 041M") comes out of the page with its thin I lost and little confidence; read
    // again alone it keeps its I, with no more confidence than the first reading had. Blurred type
    // is read with the same middling confidence whether a letter is right or not, so that second
    // reading is kept.
    const QImage soft = softClassBlocks(kBlockCodes, 11);
    ASSERT_FALSE(soft.isNull());

    const QList<RecognizedTextLine> lines = read(soft);
    const auto second = std::find_if(lines.cbegin(), lines.cend(), [](const RecognizedTextLine& l) {
        return l.secondReading && l.text.contains(QStringLiteral("LITR 041"));
    });
    ASSERT_NE(second, lines.cend());
    // It stands right after the first reading of its line, which lost the letter, and is not surer
    // than that reading by the margin a second reading of crisp type must clear to be kept.
    ASSERT_NE(second, lines.cbegin());
    const RecognizedTextLine& first = *(second - 1);
    EXPECT_FALSE(first.secondReading);
    EXPECT_FALSE(first.text.contains(QStringLiteral("LITR"))) << qPrintable(first.text);
    EXPECT_TRUE(first.boundingBox.intersects(second->boundingBox));
    EXPECT_LT(second->confidence, first.confidence + 0.15) << qPrintable(first.text) << " / " << qPrintable(second->text);
}

TEST(TextRecognition, inSoftTypeACodeReadWithMiddlingConfidenceIsReadAgain)
{
    // In smaller soft type the page reads "RELG 031H" with its 0 and 3 turned into the letters O
    // and F, yet with more than the confidence below which a line counts as doubtful: blurred codes
    // whose figures became look-alike letters are read that sure. It is read again alone, and that
    // reading stands beside it.
    const QImage soft = softClassBlocks(kBlockCodes, 10);
    ASSERT_FALSE(soft.isNull());

    const QList<RecognizedTextLine> lines = read(soft);
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const RecognizedTextLine& l) {
        return !l.secondReading && l.text.startsWith(QStringLiteral("RELG"));
    });
    ASSERT_NE(first, lines.cend());
    EXPECT_FALSE(first->text.startsWith(QStringLiteral("RELG 031H"))) << qPrintable(first->text);
    EXPECT_GE(first->confidence, 0.5) << qPrintable(first->text);
    ASSERT_NE(first + 1, lines.cend());
    EXPECT_TRUE((first + 1)->secondReading) << qPrintable((first + 1)->text);
    EXPECT_TRUE((first + 1)->boundingBox.intersects(first->boundingBox));
}

TEST(TextRecognition, aCodeCutInTwoByThePageLayoutIsTakenAsOnePairOfPieces)
{
    // Lines as the engine gives them, boxes in pixels of a 1000 × 1000 picture from the top.
    const auto line = [](const QString& text, QRectF box, bool second = false) {
        RecognizedTextLine l;
        l.text = text;
        l.boundingBox = QRectF(box.left() / 1000, 1.0 - box.bottom() / 1000, box.width() / 1000, box.height() / 1000);
        l.secondReading = second;
        return l;
    };
    struct Case {
        const char* what;
        QList<RecognizedTextLine> lines;
        std::vector<std::pair<qsizetype, qsizetype>> pairs;
    };
    const QList<Case> cases{
        // A tall first piece (a blurred mark above it joined it) and a low second one just after it.
        {"cut between figures", {line("PHYS 06", {100, 400, 60, 40}), line("3,01", {162, 420, 30, 16})}, {{0, 1}}},
        {"pieces overlapping a little, right one first in the list",
         {line("053,01", {253, 400, 32, 16}), line("UNG 0", {228, 400, 30, 15})}, {{1, 0}}},
        {"a word of the next column", {line("PHYS 06", {100, 400, 60, 16}), line("3,01", {200, 400, 30, 16})}, {}},
        {"the line below", {line("PHYS 06", {100, 400, 60, 16}), line("3,01", {162, 412, 30, 16})}, {}},
        {"no code on the left", {line("4:15", {100, 400, 40, 16}), line("PM", {142, 400, 20, 16})}, {}},
        {"no figure in either", {line("Seminar", {100, 400, 60, 16}), line("B", {162, 400, 10, 16})}, {}},
        {"a second reading is no piece", {line("PHYS 06", {100, 400, 60, 16}), line("3,01", {162, 400, 30, 16}, true)}, {}},
        {"each piece in one pair",
         {line("ECON 0", {100, 400, 50, 16}), line("51", {152, 400, 16, 16}), line("-01", {170, 400, 20, 16})}, {{0, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::piecesOfOneLine(c.lines, QSize(1000, 1000), 0.6, 6), c.pairs) << c.what;

    // At most as many pairs as asked for, from the top.
    QList<RecognizedTextLine> many;
    for (int i = 0; i < 4; ++i)
        many << line("PHYS 06", {100, 100.0 + 50 * i, 60, 16}) << line("3,01", {162, 100.0 + 50 * i, 30, 16});
    const auto firstTwo = detail::piecesOfOneLine(many, QSize(1000, 1000), 0.6, 2);
    EXPECT_EQ(firstTwo, (std::vector<std::pair<qsizetype, qsizetype>>{{0, 1}, {2, 3}}));
}
