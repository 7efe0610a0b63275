#pragma once
// Base64 of the standard alphabet, byte for byte as QByteArray writes and reads it, a few times
// faster: Qt decodes one character at a time through a chain of comparisons, which made the
// text of a large file cost more than everything else done with it.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace platform {

// What QByteArray::toBase64() gives: padded with '='.
QByteArray toBase64(QByteArrayView bytes);
// What QByteArray::fromBase64Encoding(text, AbortOnBase64DecodingErrors) gives: the bytes, or
// nullopt where Qt reports an error (a character outside the alphabet, misplaced padding).
std::optional<QByteArray> fromBase64Strict(QByteArrayView text);

}  // namespace platform
