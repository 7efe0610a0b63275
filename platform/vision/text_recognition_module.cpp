// The entry point of the text-recognition module (built with text_recognition.cpp and the engine).
#include "platform/vision/text_recognition_module.h"

namespace {

const platform::TextRecognitionModule kModule{
    platform::TextRecognitionModule::kVersion,
    &platform::decodeImage,
    &platform::applyExifOrientation,
    [](const platform::RecognizedTextLine& line, qsizetype start, qsizetype length) {
        return line.rangeBoundingBox(start, length);
    },
    &platform::recognizeText,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::TextRecognitionModule* tamberplanTextRecognitionModule()
{
    return &kModule;
}
