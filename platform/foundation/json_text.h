#pragma once
// JSON string literals as our writers write them, so that the reader (QJsonDocument) gives back
// exactly the text that was written.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

// Whether "/" is written as "\/" (the stored records and the sync document) or as it is (the
// export file, the widget snapshot, everything written like Qt's writer).
enum class JsonSolidus { plain, escaped };

// Appends `text` as a JSON string literal, quotes included: the quotation mark, the reverse
// solidus and control characters escaped (\b \f \n \r \t, else \u00xx in lower case), "/" as
// `solidus` says, everything else as it is, but for two texts that Qt's reader would not give
// back as written: a surrogate without its other half (which has no UTF-8 form) is written as its
// \u escape, and a U+FEFF that starts the text as \ufeff (the reader drops one written raw at the
// start of a string, key or value).
void appendJsonString(QString& out, QStringView text, JsonSolidus solidus = JsonSolidus::plain);

// QJsonDocument::toJson writes U+FEFF raw wherever it stands, and QJsonDocument::fromJson drops it
// at the start of a string: each string of `json` (compact or indented output of Qt's writer) that
// starts with it starts with \ufeff instead. Nothing else changes.
QByteArray escapeLeadingByteOrderMarks(QByteArray json);

}  // namespace platform
