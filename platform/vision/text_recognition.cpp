#include "platform/vision/text_recognition.h"

#include "platform/vision/engine_threads.h"
#include "platform/vision/image_preparation.h"

#include <QBuffer>
#include <QImageReader>
#include <QFile>
#include <QSet>
#include <QTemporaryFile>
#include <QTransform>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

int exifOrientationOf(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

QImage rotated(const QImage& image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

// Two words of one engine line that lie further apart than this many line heights are read as
// separate lines: the weekday headers of a grid share a row but belong to different columns.
constexpr double kLineSplitGap = 1.6;
// A line read with less confidence than this is read once more on its own; the second reading
// is kept when it is surer by at least kSurerReading (its lines weighed by their length). In soft
// type a code with a letter where its figures stand counts as doubtful up to kDoubtfulSoftLine:
// there figures turn into look-alike letters ("OF1H" for 031H) with the middling confidence the
// engine gives right readings too. At most kMostRereadLines are read again, to bound the time a
// poor picture takes.
constexpr double kDoubtfulLine = 0.5;
constexpr double kSurerReading = 0.15;
constexpr int kMostRereadLines = 32;
// In very soft type, a line that starts with a letter and holds a figure (a course code), read
// with less confidence than kDoubtfulSoftLine, is read once more at kSmallerReading of its size
// instead of at its own: enlarged for soft type, the blurred, blocky strokes of small bold type run
// together where the engine reads a smaller copy apart. Both readings are kept; what they say is
// sorted out by whoever reads the lines, as with the engine's own doubtful lines. At most
// kMostSmallerReadings lines, from the top.
constexpr double kDoubtfulSoftLine = 0.7;
constexpr double kSmallerReading = 0.7;
constexpr int kMostSmallerReadings = 16;
// Rows the page layout left unread that hold a word whose letters ran together are read smaller
// in very soft type; at most kMostUnreadSmaller of them.
constexpr int kMostUnreadSmaller = 8;
// A row of short words far apart (weekday headers, one to a column) in which a word is none of
// the words expected is read again across the whole picture, as one line. At most kMostWholeRows
// rows, from the top; a word is short at up to kShortWord letters, and far from the next one more
// than kFarApart of its height away.
// The engine scales a line to a fixed height before reading it, so its work grows with the
// line's length over its height: a row is read whole only when its words are kLeastWholeRowHeight
// pixels tall or more and the row at most kLongestWholeRow times as long as it is high.
constexpr int kMostWholeRows = 2;
constexpr qsizetype kShortWord = 5;
constexpr double kFarApart = 3.0;
constexpr int kLeastWholeRowHeight = 10;
constexpr int kLongestWholeRow = 100;
// Grey bands (image_preparation.h) in which fewer than kKnownInBand expected words were read are
// read again alone on a white ground; at most kMostGreyBands of them, from the top.
constexpr int kKnownInBand = 2;
constexpr int kMostGreyBands = 2;
// Two lines of one row that stand side by side within kPiecesApart of the smaller one's height
// (or overlap by as much) are read again as one; at most kMostJoinedPieces pairs, from the top.
constexpr double kPiecesApart = 0.6;
constexpr int kMostJoinedPieces = 6;

struct Symbol {
    QString text;
    QRect box;
};
struct Word {
    QRect box;
    double confidence = 0;
    QList<Symbol> symbols;
};

QRectF normalised(const QRect& r, double width, double height)
{
    // Tesseract's boxes run from the top-left corner with y growing downwards.
    const double x = r.left() / width;
    const double w = (r.right() + 1 - r.left()) / width;
    const double h = (r.bottom() + 1 - r.top()) / height;
    const double y = 1.0 - (r.bottom() + 1) / height;
    return QRectF(x, y, w, h);
}

RecognizedTextLine makeLine(const QList<Word>& words, double width, double height)
{
    RecognizedTextLine line;
    QRect all;
    double confidence = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            line.text += u' ';
            line.characterBoxes.append(QRectF());
        }
        for (const Symbol& s : words[i].symbols) {
            line.text += s.text;
            for (qsizetype k = 0; k < s.text.size(); ++k)
                line.characterBoxes.append(normalised(s.box, width, height));
        }
        all = all.united(words[i].box);
        confidence += words[i].confidence;
    }
    line.boundingBox = normalised(all, width, height);
    line.confidence = words.isEmpty() ? 0 : std::clamp(confidence / words.size() / 100.0, 0.0, 1.0);
    return line;
}

// Splits one engine line where two neighbouring words stand far apart.
QList<QList<Word>> splitAtGaps(const QList<Word>& words)
{
    QList<QList<Word>> runs;
    if (words.isEmpty())
        return runs;
    std::vector<int> heights;
    for (const Word& w : words)
        heights.push_back(w.box.height());
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double lineHeight = std::max(1, heights[heights.size() / 2]);
    runs.append(QList<Word>{words.first()});
    for (qsizetype i = 1; i < words.size(); ++i) {
        const int gap = words[i].box.left() - words[i - 1].box.right();
        if (gap > kLineSplitGap * lineHeight)
            runs.append(QList<Word>());
        runs.last().append(words[i]);
    }
    return runs;
}

QString fromEngine(char* text)
{
    const QString s = text ? QString::fromUtf8(text) : QString();
    delete[] text;
    return s;
}

}  // namespace

std::optional<DecodedImage> decodeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return std::nullopt;
    // The header tells the size; a picture too large is refused before a pixel is decoded.
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxDecodedImageSide || size.height() > kMaxDecodedImageSide
            || qint64(size.width()) * size.height() > kMaxDecodedImagePixels))
        return std::nullopt;
    const int orientation = exifOrientationOf(reader.transformation());
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    if (image.width() > kMaxDecodedImageSide || image.height() > kMaxDecodedImageSide
        || qint64(image.width()) * image.height() > kMaxDecodedImagePixels)
        return std::nullopt;
    return DecodedImage{image, orientation};
}

QImage applyExifOrientation(const QImage& bitmap, int exifOrientation)
{
    switch (exifOrientation) {
    case 2: return bitmap.mirrored(true, false);
    case 3: return rotated(bitmap, 180);
    case 4: return bitmap.mirrored(false, true);
    case 5: return rotated(bitmap.mirrored(false, true), 90);
    case 6: return rotated(bitmap, 90);
    case 7: return rotated(bitmap.mirrored(true, false), 90);
    case 8: return rotated(bitmap, 270);
    default: return bitmap;
    }
}

std::optional<QRectF> RecognizedTextLine::rangeBoundingBox(qsizetype start, qsizetype length) const
{
    if (start < 0 || length <= 0 || start + length > characterBoxes.size())
        return std::nullopt;
    QRectF box;
    for (qsizetype i = start; i < start + length; ++i) {
        const QRectF& c = characterBoxes[i];
        if (c.isEmpty())
            continue;
        box = box.isNull() ? c : box.united(c);
    }
    if (box.isNull())
        return std::nullopt;
    return box;
}

namespace {

// Appends the engine's current results as lines, and the box of every word it read.
// `origin` and `scale` place what the engine read in a part of the picture (cut out at `origin`,
// resized by `scale`) back into the picture.
void readResults(tesseract::TessBaseAPI& api, int imageWidth, int imageHeight, QList<RecognizedTextLine>& lines,
                 QList<QRect>& wordBoxes, QPoint origin = {}, double scale = 1.0)
{
    const auto place = [&](int l, int t, int r, int b) {
        if (scale != 1.0)
            l = int(l / scale), t = int(t / scale), r = int(std::ceil(r / scale)), b = int(std::ceil(b / scale));
        return QRect(QPoint(l, t), QPoint(r - 1, b - 1)).translated(origin);
    };
    const double width = imageWidth;
    const double height = imageHeight;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return;
    QList<Word> lineWords;
    auto flushLine = [&] {
        // Grid rules and the coloured edges of blocks come back as "|" or "_" stuck to a word
        // ("_RELG 031H"); no screen text starts or ends with them, so they are dropped.
        for (Word& w : lineWords) {
            auto isRule = [](const Symbol& s) { return s.text == u"|" || s.text == u"_"; };
            while (!w.symbols.isEmpty() && isRule(w.symbols.first()))
                w.symbols.removeFirst();
            while (!w.symbols.isEmpty() && isRule(w.symbols.last()))
                w.symbols.removeLast();
            if (!w.symbols.isEmpty()) {
                QRect box;
                for (const Symbol& s : w.symbols)
                    box = box.united(s.box);
                w.box = box;
            }
        }
        lineWords.removeIf([](const Word& w) { return w.symbols.isEmpty(); });
        for (const Word& w : lineWords)
            wordBoxes.append(w.box);
        for (const QList<Word>& run : splitAtGaps(lineWords))
            lines.append(makeLine(run, width, height));
        lineWords.clear();
    };
    do {
        if (it->Empty(tesseract::RIL_SYMBOL))
            continue;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
            flushLine();
        if (it->IsAtBeginningOf(tesseract::RIL_WORD) || lineWords.isEmpty()) {
            Word w;
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b);
            w.box = place(l, t, r, b);
            w.confidence = it->Confidence(tesseract::RIL_WORD);
            lineWords.append(w);
        }
        Symbol s;
        s.text = fromEngine(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        int l = 0, t = 0, r = 0, b = 0;
        it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b);
        s.box = place(l, t, r, b);
        if (!s.text.isEmpty())
            lineWords.last().symbols.append(s);
    } while (it->Next(tesseract::RIL_SYMBOL));
    flushLine();
}

// The engine's reading of `part`, a piece of `image` cut out at `origin` and resized by `scale`,
// placed back into `image`; nothing when the engine failed.
std::optional<QList<RecognizedTextLine>> readPart(tesseract::TessBaseAPI& api, const QImage& part, int resolution,
                                                  const QImage& image, QPoint origin, double scale = 1.0)
{
    api.SetImage(part.constBits(), part.width(), part.height(), 1, int(part.bytesPerLine()));
    api.SetSourceResolution(resolution);
    if (api.Recognize(nullptr) != 0)
        return std::nullopt;
    QList<RecognizedTextLine> lines;
    QList<QRect> ignored;
    readResults(api, image.width(), image.height(), lines, ignored, origin, scale);
    return lines;
}

// The engine's reading of `rect` of the picture it holds (`image`), in its current page
// segmentation; nothing when the engine failed.
std::optional<QList<RecognizedTextLine>> readRect(tesseract::TessBaseAPI& api, const QImage& image, QRect rect)
{
    api.SetRectangle(rect.left(), rect.top(), rect.width(), rect.height());
    if (api.Recognize(nullptr) != 0)
        return std::nullopt;
    QList<RecognizedTextLine> lines;
    QList<QRect> ignored;
    readResults(api, image.width(), image.height(), lines, ignored);
    return lines;
}

// The engine's reading of `row` of `image` cut out and made smaller by kSmallerReading (soft type's
// letters part again), placed back into `image`; nothing when the row is too small to read so or
// the engine failed. `given` turns true when the engine was given the smaller part.
std::optional<QList<RecognizedTextLine>> readRowSmaller(tesseract::TessBaseAPI& api, const QImage& image,
                                                        double resolution, const QRect& row, bool* given = nullptr)
{
    const QSize size(int(row.width() * kSmallerReading), int(row.height() * kSmallerReading));
    if (size.width() < 8 || size.height() < 8)
        return std::nullopt;
    if (given)
        *given = true;
    const QImage part = image.copy(row).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return readPart(api, part, std::clamp(int(std::lround(resolution * kSmallerReading)), 48, 1200), image,
                    row.topLeft(), kSmallerReading);
}

// Drops from `again` the lines that stand across (share some width with) one of `kept`: a second
// reading keeps the words read right the first time.
void dropAcross(QList<RecognizedTextLine>& again, const QList<RecognizedTextLine>& kept)
{
    again.removeIf([&](const RecognizedTextLine& l) {
        return std::any_of(kept.cbegin(), kept.cend(), [&](const RecognizedTextLine& k) {
            return k.boundingBox.left() < l.boundingBox.right() && l.boundingBox.left() < k.boundingBox.right();
        });
    });
}

// The rectangle of a line in the prepared picture, with half its height around it.
QRect rowAround(const RecognizedTextLine& line, const QImage& image)
{
    const QRectF& b = line.boundingBox;
    const QRect r(int(b.left() * image.width()), int((1.0 - b.bottom()) * image.height()),
                  int(std::ceil(b.width() * image.width())), int(std::ceil(b.height() * image.height())));
    const int pad = std::max(4, r.height() / 2);
    return r.adjusted(-pad, -pad, pad, pad).intersected(image.rect());
}

// A line that may hold a course code: it starts with a letter and holds a figure.
bool codeLike(const RecognizedTextLine& line)
{
    return line.text.size() >= 4 && line.text.front().isLetter()
           && std::any_of(line.text.cbegin(), line.text.cend(), [](QChar c) { return c.isDigit(); });
}

// A code whose figures came out partly as look-alike letters ("RELG OF1H" for 031H): a subject of
// two to five capitals, then a letter among the three characters that should be its figures, and
// a figure after it.
bool figuresReadAsLetters(const RecognizedTextLine& line)
{
    const QString text = line.text.simplified();
    const qsizetype space = text.indexOf(u' ');
    if (space < 2 || space > 5 || !std::all_of(text.cbegin(), text.cbegin() + space, [](QChar c) { return c.isUpper(); }))
        return false;
    QString rest = text.mid(space + 1);
    rest.remove(u' ');
    const QStringView figures = QStringView(rest).left(3);
    return figures.size() == 3 && std::any_of(figures.cbegin(), figures.cend(), [](QChar c) { return c.isLetter(); })
           && std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); });
}

// A line of very soft type read smaller rather than again at its own size: a doubtful code.
bool readSmaller(const RecognizedTextLine& line)
{
    return line.confidence < kDoubtfulSoftLine && !line.secondReading && codeLike(line);
}

// The engine's page layout sometimes takes a line of a class block together with a rule, a
// block's edge or the line beside it, and reads little of it ("pane" for a code, with next to no
// confidence). Such lines are read again alone, each in its own rectangle as a little block of
// text (it may hold two lines run together); a surer second reading is put after the first,
// marked as such, and the first stays: a doubtful reading may still be the right one.
// In soft type the engine's confidence no longer tells the two readings apart: blurred strokes
// are read with the same middling confidence whether a letter came out right or turned into its
// look-alike, and a second reading less sure than the first is as often the right one. There a
// second reading that says something else is kept whatever its confidence; it stays a second
// reading, which whoever reads the lines takes as a guess, never as a certainty.
// In very soft type, the lines read smaller instead (the first kMostSmallerReadings for which
// readSmaller holds) are passed over.
void readDoubtfulLinesAgain(tesseract::TessBaseAPI& api, const QImage& image, QList<RecognizedTextLine>& lines,
                            bool soft, bool verySoft)
{
    int reread = 0, smaller = 0;
    api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    for (qsizetype i = 0; i < lines.size() && reread < kMostRereadLines; ++i) {
        const RecognizedTextLine& line = lines[i];
        if (verySoft && readSmaller(line) && smaller++ < kMostSmallerReadings)
            continue;
        if (line.secondReading || line.confidence >= (soft && figuresReadAsLetters(line) ? kDoubtfulSoftLine : kDoubtfulLine))
            continue;
        const QRect row = rowAround(line, image);
        if (row.width() < 2 || row.height() < 2)
            continue;
        ++reread;
        auto reading = readRect(api, image, row);
        if (!reading)
            continue;
        QList<RecognizedTextLine> again = std::move(*reading);
        again.removeIf([](const RecognizedTextLine& l) { return l.text.trimmed().isEmpty(); });
        if (again.isEmpty())
            continue;
        double confidence = 0, letters = 0;
        for (const RecognizedTextLine& l : again) {
            confidence += l.confidence * double(l.text.size());
            letters += double(l.text.size());
        }
        const bool surer = confidence / letters >= line.confidence + kSurerReading;
        const bool other = again.size() > 1 || again.first().text.simplified() != line.text.simplified();
        if (!(surer || (soft && other)))
            continue;
        for (RecognizedTextLine& l : again) {
            l.secondReading = true;
            lines.insert(++i, l);
        }
    }
}

// Reads the doubtful codes of very soft type once more, each cut out and made smaller, from the
// bottom up; every reading is put after its line, marked as a second reading. The engine is left
// on the last part cut out.
void readSoftLinesSmaller(tesseract::TessBaseAPI& api, const QImage& image, double resolution,
                          QList<RecognizedTextLine>& lines)
{
    std::vector<qsizetype> chosen;
    for (qsizetype i = 0; i < lines.size() && chosen.size() < std::size_t(kMostSmallerReadings); ++i)
        if (readSmaller(lines[i]))
            chosen.push_back(i);
    api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it) {
        const qsizetype i = *it;
        auto reading = readRowSmaller(api, image, resolution, rowAround(lines[i], image));
        if (!reading)
            continue;
        QList<RecognizedTextLine> again = std::move(*reading);
        qsizetype at = i;
        for (RecognizedTextLine& l : again) {
            if (l.text.trimmed().isEmpty())
                continue;
            l.secondReading = true;
            lines.insert(++at, l);
        }
    }
}

// A single short word of letters, as a weekday header is.
bool isShortWord(const RecognizedTextLine& line)
{
    const QString word = line.text.trimmed();
    return word.size() >= 2 && word.size() <= kShortWord
           && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); });
}

// Weekday headers stand one short word to a column. Read word by word, a small blurred header is a
// blob the engine's line recogniser cannot tell from noise ("we" for Tue); read across the whole
// row as one line, each word has its neighbours around it and comes out right far more often. So
// a row of short words far apart where one of them is not an expected word is read again whole.
// When that reading finds an expected word where the row had none, its short words take the place
// of the row's unexpected ones; the expected ones stay. At most kMostWholeRows rows, from the top.
// True when the engine was given another picture (the caller gives it the page again).
bool readHeaderRowsWhole(tesseract::TessBaseAPI& api, const QImage& image, int resolution,
                         QList<RecognizedTextLine>& lines, const QSet<QString>& expected)
{
    if (expected.isEmpty())
        return false;
    const auto isExpected = [&](const RecognizedTextLine& l) { return expected.contains(l.text.trimmed()); };
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    int rows = 0;
    QList<QRect> done;
    for (qsizetype i = 0; i < lines.size() && rows < kMostWholeRows; ++i) {
        if (lines[i].secondReading || !isShortWord(lines[i]))
            continue;
        const QRect first = rowAround(lines[i], image);
        if (std::any_of(done.cbegin(), done.cend(), [&](const QRect& r) { return r.contains(first.center()); }))
            continue;
        // The short words in this row, and whether two of them stand far apart.
        const QRectF box = lines[i].boundingBox;
        const double height = box.height() * image.height();
        std::vector<qsizetype> row;
        bool apart = false;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const RecognizedTextLine& l = lines[k];
            if (l.secondReading || !isShortWord(l) || std::abs(l.boundingBox.center().y() - box.center().y()) > box.height() / 2)
                continue;
            row.push_back(k);
            const double gap = std::max(l.boundingBox.left() - box.right(), box.left() - l.boundingBox.right()) * image.width();
            apart = apart || gap > kFarApart * height;
        }
        const auto known = std::count_if(row.cbegin(), row.cend(), [&](qsizetype k) { return isExpected(lines[k]); });
        if (!apart || known == qsizetype(row.size()) || height < kLeastWholeRowHeight)
            continue;
        const QRect strip(0, first.top(), image.width(), first.height());
        if (strip.width() > kLongestWholeRow * strip.height())
            continue;
        done.append(strip);
        ++rows;
        const QImage part = image.copy(strip);
        auto reading = readPart(api, part, resolution, image, strip.topLeft());
        if (!reading)
            continue;
        QList<RecognizedTextLine> again = std::move(*reading);
        QList<RecognizedTextLine> kept;
        for (const qsizetype k : row)
            if (isExpected(lines[k]))
                kept.append(lines[k]);
        again.removeIf([](const RecognizedTextLine& l) { return !isShortWord(l); });
        dropAcross(again, kept);
        if (std::none_of(again.cbegin(), again.cend(), isExpected))
            continue;
        // The new words go where the row's first one stood, before the words that stay.
        qsizetype at = std::min(i, row.front());
        for (auto k = row.crbegin(); k != row.crend(); ++k)
            if (!isExpected(lines[*k])) {
                lines.removeAt(*k);
                at -= *k < at;
            }
        for (qsizetype k = 0; k < again.size(); ++k)
            lines.insert(at + k, again[k]);
        i = at + again.size() - 1;
    }
    return rows > 0;
}

// Where a line whose top is `top` goes among `lines`, which run from the top down: before the first
// that lies wholly below it. (Boxes count up from the picture's foot.)
qsizetype placeFromTheTop(const QList<RecognizedTextLine>& lines, double top)
{
    return std::find_if(lines.cbegin(), lines.cend(), [&](const RecognizedTextLine& l) {
               return l.boundingBox.bottom() < top;
           }) - lines.cbegin();
}

// Puts `line` among `lines` where it stands from the top down.
void insertFromTheTop(QList<RecognizedTextLine>& lines, const RecognizedTextLine& line)
{
    lines.insert(placeFromTheTop(lines, line.boundingBox.bottom()), line);
}

// A header band of light grey whose fill lay too near the page's to be taken for a block keeps
// its grey ground, and on it the engine's page layout reads little or nothing of the weekday
// names. Such a band where fewer than kKnownInBand expected words were read is cut out, its
// ground made white, and read alone; when that reading finds more expected words, its lines take
// the place of the band's unexpected ones and the expected ones stay. At most kMostGreyBands
// bands, from the top. True when the engine was given another picture.
bool readGreyBandsAgain(tesseract::TessBaseAPI& api, const QImage& image, int resolution,
                        QList<RecognizedTextLine>& lines, const QSet<QString>& expected)
{
    if (expected.isEmpty())
        return false;
    const auto isExpected = [&](const RecognizedTextLine& l) { return expected.contains(l.text.trimmed()); };
    const double height = image.height();
    const auto inBand = [&](const RecognizedTextLine& l, const QRect& band) {
        const double y = (1.0 - l.boundingBox.center().y()) * height;
        return y >= band.top() && y <= band.bottom() + 1;
    };
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    int read = 0;
    for (const QRect& band : detail::greyBands(image)) {
        if (read >= kMostGreyBands)
            break;
        const auto known = std::count_if(lines.cbegin(), lines.cend(),
                                         [&](const RecognizedTextLine& l) { return inBand(l, band) && isExpected(l); });
        if (known >= kKnownInBand)
            continue;
        ++read;
        const QImage part = detail::onWhiteGround(image.copy(band));
        auto reading = readPart(api, part, resolution, image, band.topLeft());
        if (!reading)
            continue;
        QList<RecognizedTextLine> again = std::move(*reading);
        again.removeIf([](const RecognizedTextLine& l) { return l.text.trimmed().isEmpty(); });
        if (std::count_if(again.cbegin(), again.cend(), isExpected) <= known)
            continue;
        QList<RecognizedTextLine> kept;
        qsizetype at = -1;
        for (qsizetype k = 0; k < lines.size();) {
            if (!inBand(lines[k], band)) {
                ++k;
                continue;
            }
            if (at < 0)
                at = k;
            if (isExpected(lines[k])) {
                kept.append(lines[k]);
                ++k;
            } else {
                lines.removeAt(k);
            }
        }
        dropAcross(again, kept);
        if (again.isEmpty())
            continue;
        if (at < 0)
            at = placeFromTheTop(lines, again.first().boundingBox.bottom());
        for (qsizetype k = 0; k < again.size(); ++k)
            lines.insert(at + k, again[k]);
    }
    return read > 0;
}


// In very soft type, the bold capitals of a header (MONDAY) run together into one blob a word
// long; the engine's page layout passes over it, and read alone at its own size, the line
// recogniser often finds nothing in it. A smaller copy parts the letters again, as it does for the
// soft codes. So the unread rows holding such a blob are read cut out and made smaller, and not at
// their own size; at most kMostUnreadSmaller of them, from the top. True when the engine was
// given another picture.
bool readUnreadRowsSmaller(tesseract::TessBaseAPI& api, const QImage& image, double resolution,
                           const QList<QRect>& rows, QList<RecognizedTextLine>& lines)
{
    bool read = false;
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    for (qsizetype i = 0; i < rows.size() && i < kMostUnreadSmaller; ++i) {
        const auto reading = readRowSmaller(api, image, resolution, rows[i], &read);
        if (!reading)
            continue;
        for (const RecognizedTextLine& line : *reading)
            insertFromTheTop(lines, line);
    }
    return read;
}

// In soft type the engine's page layout can cut one line of a block in two where a blurred gap
// between two figures looks like the end of a line: "PHYS 06" and "3,01" come back as lines of
// their own, each read with confidence, and neither names the course. Two such pieces
// (image_preparation.h) are read again together, as one little block of text; the reading is
// put after the later piece, marked as a second reading, and both pieces stay. At most
// kMostJoinedPieces pairs, from the top. The engine is left on the whole picture.
void readPiecesTogether(tesseract::TessBaseAPI& api, const QImage& image, int resolution,
                        QList<RecognizedTextLine>& lines)
{
    const auto pairs = detail::piecesOfOneLine(lines, image.size(), kPiecesApart, kMostJoinedPieces);
    if (pairs.empty())
        return;
    api.SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    api.SetSourceResolution(resolution);
    api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    std::vector<std::pair<qsizetype, QList<RecognizedTextLine>>> readings;
    for (const auto& [i, j] : pairs) {
        RecognizedTextLine both = lines[i];
        both.boundingBox = lines[i].boundingBox.united(lines[j].boundingBox);
        const QRect row = rowAround(both, image);
        if (row.width() < 2 || row.height() < 2)
            continue;
        auto reading = readRect(api, image, row);
        if (!reading)
            continue;
        QList<RecognizedTextLine> again = std::move(*reading);
        again.removeIf([](const RecognizedTextLine& l) { return l.text.trimmed().isEmpty(); });
        for (RecognizedTextLine& l : again)
            l.secondReading = true;
        readings.emplace_back(std::max(i, j) + 1, again);
    }
    // From the bottom up, so the places of the readings above stay where they were found.
    std::stable_sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, again] : readings)
        for (qsizetype k = 0; k < again.size(); ++k)
            lines.insert(at + k, again[k]);
}

}  // namespace

std::variant<QList<RecognizedTextLine>, TextRecognitionFailure> recognizeText(
    const QImage& bitmap, int exifOrientation, const TextRecognitionOptions& options)
{
    if (bitmap.isNull())
        return QList<RecognizedTextLine>{};
    const detail::PreparedImage prepared = detail::prepareForRecognition(applyExifOrientation(bitmap, exifOrientation));
    const QImage& image = prepared.gray;

    detail::keepRecognitionOnCallingThread();
    // The image library under the engine reports boxes it clipped on stderr; the engine copes with
    // them, and the application logs nothing.
    setMsgSeverity(L_SEVERITY_NONE);
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // The engine writes its complaints (a missing data file, a guessed resolution) to stderr
    // unless told otherwise; the application logs nothing.
    std::vector<std::string> names{"debug_file"};
    std::vector<std::string> values{"/dev/null"};
    // The engine takes its extra words and patterns from files, one a line, read once as it
    // starts; an entry that is empty or holds a space could not be one word and is left out.
    QTemporaryFile wordsFile, patternsFile;
    const auto offer = [&](QTemporaryFile& file, const QStringList& entries, const char* name) {
        QByteArray text;
        for (const QString& entry : entries)
            if (!entry.isEmpty() && std::none_of(entry.cbegin(), entry.cend(), [](QChar c) { return c.isSpace(); }))
                text += entry.toUtf8() + '\n';
        if (text.isEmpty() || !file.open() || file.write(text) != text.size() || !file.flush())
            return;
        names.emplace_back(name);
        values.emplace_back(QFile::encodeName(file.fileName()).toStdString());
    };
    offer(wordsFile, options.words, "user_words_file");
    offer(patternsFile, options.patterns, "user_patterns_file");
    const QByteArray dataPath = options.dataPath.toUtf8();
    const QByteArray language = options.language.toUtf8();
    if (api->Init(dataPath.isEmpty() ? nullptr : dataPath.constData(), language.constData(),
                  tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
        != 0)
        return TextRecognitionFailure{
            QStringLiteral("Text recognition is unavailable: the English language data could not be loaded.")};
    // Sparse text: a timetable is scattered blocks, not paragraphs; the automatic layout merges
    // neighbouring columns and reads fewer of the blocks on the drawn fixtures.
    api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    // Sauvola's local threshold: it keeps thin and anti-aliased strokes of the prepared picture
    // that one global threshold loses on the drawn fixtures.
    api->SetVariable("thresholding_method", "2");
    // The prepared picture holds dark text on white only: words read poorly are not worth a
    // second reading as light text on dark, which the engine would otherwise try for each.
    api->SetVariable("tessedit_do_invert", "0");
    api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    // The engine's local threshold works over a window given in inches: the picture's resolution,
    // grown with its enlargement, keeps that window a few glyphs wide whatever the scale.
    const double resolution = 96 * prepared.scale;
    const int sourceResolution = std::clamp(int(std::lround(resolution)), 48, 1200);
    api->SetSourceResolution(sourceResolution);
    if (api->Recognize(nullptr) != 0)
        return TextRecognitionFailure{QStringLiteral("The text in this image could not be recognized.")};

    QList<RecognizedTextLine> lines;
    QList<QRect> wordBoxes;
    readResults(*api, image.width(), image.height(), lines, wordBoxes);

    // The page layout of the engine passes over some short words standing alone in a row of
    // boxes (weekday headers between rules, an hour label); what it left unread is read again,
    // one line at a time, and put in its place from the top down.
    QList<QRect> runTogether;
    const QList<QRect> unread = detail::unreadTextRows(image, wordBoxes, prepared.verySoft ? &runTogether : nullptr);
    if (!unread.isEmpty()) {
        api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        for (const QRect& row : unread) {
            if (row.width() < 2 || row.height() < 2)
                continue;
            if (const auto more = readRect(*api, image, row))
                for (const RecognizedTextLine& line : *more)
                    insertFromTheTop(lines, line);
        }
    }
    const bool unreadReadSmaller = readUnreadRowsSmaller(*api, image, resolution, runTogether, lines);
    lines.removeIf([](const RecognizedTextLine& l) { return l.text.trimmed().isEmpty(); });
    const QSet<QString> expected(options.words.cbegin(), options.words.cend());
    const bool bandsRead = readGreyBandsAgain(*api, image, sourceResolution, lines, expected);
    if (prepared.soft)
        readPiecesTogether(*api, image, sourceResolution, lines);
    if (readHeaderRowsWhole(*api, image, sourceResolution, lines, expected) || bandsRead || unreadReadSmaller) {
        api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
        api->SetSourceResolution(sourceResolution);
    }
    readDoubtfulLinesAgain(*api, image, lines, prepared.soft, prepared.verySoft);
    if (prepared.verySoft)
        readSoftLinesSmaller(*api, image, resolution, lines);
    return lines;
}

}  // namespace platform
