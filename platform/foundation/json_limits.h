#pragma once
// Limits for JSON that comes from outside the application (sync documents, import files, the
// widget snapshot): checked on the raw bytes before anything is parsed or built from them.
#include <QByteArray>

namespace platform {

// Deepest nesting of arrays and objects accepted. Every format of ours needs far less (an
// import file is three deep); the limit keeps hostile input from driving the parser's recursion.
inline constexpr int kMaxJsonNestingDepth = 64;

// True when no array or object in `json` is nested deeper than `maxDepth` levels. Brackets
// inside string literals do not count. The text need not be valid JSON: this is a cheap scan
// run before the real parser.
bool jsonNestingWithin(const QByteArray& json, int maxDepth = kMaxJsonNestingDepth);

}  // namespace platform
