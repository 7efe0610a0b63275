#pragma once
// On-device text recognition: image bytes are decoded with their recorded orientation, and the
// upright picture is read by Tesseract (LSTM, English, dictionary correction on). The result is
// a list of text lines, each with its best reading, a confidence, and rectangles for the whole
// line and for any range of its characters, in normalised coordinates (fractions of the upright
// image, origin at the lower-left corner, y growing upwards).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace platform {

// A decoded image file: its bitmap as stored and the EXIF orientation recorded with it
// (1 = upright; 2–8 as EXIF numbers them).
struct DecodedImage {
    QImage bitmap;
    int exifOrientation = 1;
};

// The largest image that is decoded at all; bigger ones are refused from their header alone, so
// a hostile file cannot make us allocate gigabytes.
inline constexpr int kMaxDecodedImageSide = 16384;
inline constexpr qint64 kMaxDecodedImagePixels = 50'000'000;

// None for bytes that are no image we can read, for a truncated file that yields nothing, and
// for an image above the limits above.
std::optional<DecodedImage> decodeImage(const QByteArray& bytes);

// The bitmap turned upright for an EXIF orientation; values outside 1–8 count as 1.
QImage applyExifOrientation(const QImage& bitmap, int exifOrientation);

struct RecognizedTextLine {
    QString text;
    double confidence = 0;  // 0…1
    QRectF boundingBox;     // normalised, origin at the lower left
    // One rectangle per UTF-16 unit of `text`, normalised like boundingBox; an empty rectangle
    // where the engine placed nothing (the spaces between words).
    QList<QRectF> characterBoxes;
    // Read a second time, alone, where the first reading of the page was doubtful; it stands
    // beside that first reading (the line before it), which may tell something else.
    bool secondReading = false;

    // The rectangle around the characters [start, start + length): none for a range outside the
    // text or one that holds no placed character.
    std::optional<QRectF> rangeBoundingBox(qsizetype start, qsizetype length) const;
};

struct TextRecognitionFailure {
    QString message;
    friend bool operator==(const TextRecognitionFailure&, const TextRecognitionFailure&) = default;
};

struct TextRecognitionOptions {
    // Folder of the language data; empty means the system's Tesseract data.
    QString dataPath;
    QString language = QStringLiteral("eng");
    // Words the pictures are expected to hold beyond the language's own (course subjects, weekday
    // names), and patterns of the others (\d a digit, \a a lower-case letter, \A an upper-case
    // one; one word each, no spaces): the engine favours readings that fit them.
    QStringList words;
    QStringList patterns;
};

// Reads the text of `bitmap` after turning it upright. Runs synchronously on the calling thread
// (each call starts its own engine, so calls may run in parallel). Lines come top to bottom, and
// a row of words far apart (weekday headers above columns) is split into one line per run.
// Rectangles are fractions of the page as read: of a photo of a screen, the screen alone, and a
// page that leant, turned level (image_preparation.h); of any other picture, the whole of it.
std::variant<QList<RecognizedTextLine>, TextRecognitionFailure> recognizeText(
    const QImage& bitmap, int exifOrientation, const TextRecognitionOptions& options = {});

}  // namespace platform
