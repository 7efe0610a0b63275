#pragma once
// Reading a list root's text again after an edit. A stored task list of thousands of tasks is
// rewritten whole for every change of one task, and parsing it whole again was most of the time
// a capture took; the edited text shares its beginning and its end with the text read before,
// so only the elements in between are parsed, by the same reader, and the others are taken from
// the reading before. The result is exactly what parsing the whole text gives.
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "sync/model/sync_json.h"

struct SyncListReading {
    // Where each element's text lies in the text read (start, length), blanks around it left
    // out; one span per element of `value`.
    using Spans = QList<std::pair<qsizetype, qsizetype>>;

    SyncJSON value;  // an array
    Spans spans;

    // The element spans of `text`, which JSON's reader takes as an array: the pieces between the
    // commas outside strings at the array's level, blanks around them left out (an empty piece
    // where two commas meet). Nullopt when the text is not an array with nothing but blanks
    // around it.
    static std::optional<Spans> elementSpans(QStringView text);

    // The reading of `text`, from the reading `previous` of `previousText`: the elements that
    // the edit touched (everything between the longest shared beginning and end) are parsed with
    // SyncJSON::parse, the others are kept. Nullopt when the edit reaches beyond the elements or
    // what lies between is not a list of elements; the caller then parses the whole text, which
    // also says what is wrong with it.
    static std::optional<SyncListReading> reread(QStringView previousText, const SyncListReading& previous,
                                                 QStringView text);
};
