#pragma once
// The boundary between the application and the text-recognition module: the module holds the
// recognition engine and its image libraries, and hands the functions of text_recognition.h out
// through one table. Both sides are built from the same sources in one build, so the table
// carries C++ types as they are; the version guards against a stale module file.
#include "platform/vision/text_recognition.h"

namespace platform {

struct TextRecognitionModule {
    static constexpr int kVersion = 1;
    static constexpr const char* kName = "tamberplan_text_recognition";
    static constexpr const char* kEntry = "tamberplanTextRecognitionModule";

    int version = kVersion;
    std::optional<DecodedImage> (*decodeImage)(const QByteArray& bytes) = nullptr;
    QImage (*applyExifOrientation)(const QImage& bitmap, int exifOrientation) = nullptr;
    std::optional<QRectF> (*rangeBoundingBox)(const RecognizedTextLine& line, qsizetype start, qsizetype length) = nullptr;
    std::variant<QList<RecognizedTextLine>, TextRecognitionFailure> (*recognizeText)(
        const QImage& bitmap, int exifOrientation, const TextRecognitionOptions& options) = nullptr;
};

using TextRecognitionModuleEntry = const TextRecognitionModule* (*)();

}  // namespace platform
