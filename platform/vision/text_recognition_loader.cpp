// The application's side of text recognition: each function of text_recognition.h loads the
// recognition module on first use and calls into it. Loading happens when a screenshot is first
// chosen, not at start; without the module, images cannot be read and recognition fails with a
// message that says why.
#include <QCoreApplication>

#include "platform/modules/feature_module.h"
#include "platform/vision/text_recognition_module.h"

namespace platform {

namespace {

std::variant<const TextRecognitionModule*, QString> engine()
{
    const auto symbol = featureModuleSymbol(QString::fromLatin1(TextRecognitionModule::kName),
                                            TextRecognitionModule::kEntry);
    if (const auto* failure = std::get_if<FeatureModuleFailure>(&symbol))
        return failure->message;
    const TextRecognitionModule* module = reinterpret_cast<TextRecognitionModuleEntry>(std::get<void*>(symbol))();
    if (!module || module->version != TextRecognitionModule::kVersion)
        return QStringLiteral("lib%1.so belongs to another version").arg(QString::fromLatin1(TextRecognitionModule::kName));
    return module;
}

const TextRecognitionModule* engineOrNull()
{
    const auto loaded = engine();
    return std::holds_alternative<QString>(loaded) ? nullptr : std::get<const TextRecognitionModule*>(loaded);
}

}  // namespace

std::optional<DecodedImage> decodeImage(const QByteArray& bytes)
{
    const TextRecognitionModule* module = engineOrNull();
    return module ? module->decodeImage(bytes) : std::nullopt;
}

QImage applyExifOrientation(const QImage& bitmap, int exifOrientation)
{
    const TextRecognitionModule* module = engineOrNull();
    return module ? module->applyExifOrientation(bitmap, exifOrientation) : bitmap;
}

std::optional<QRectF> RecognizedTextLine::rangeBoundingBox(qsizetype start, qsizetype length) const
{
    const TextRecognitionModule* module = engineOrNull();
    return module ? module->rangeBoundingBox(*this, start, length) : std::nullopt;
}

std::variant<QList<RecognizedTextLine>, TextRecognitionFailure> recognizeText(
    const QImage& bitmap, int exifOrientation, const TextRecognitionOptions& options)
{
    const auto loaded = engine();
    if (const auto* why = std::get_if<QString>(&loaded))
        return TextRecognitionFailure{
            QCoreApplication::translate("TextRecognition", "Text recognition is not available on this device (%1).")
                .arg(*why)};
    return std::get<const TextRecognitionModule*>(loaded)->recognizeText(bitmap, exifOrientation, options);
}

}  // namespace platform
