#pragma once
// A one-pass reader of the sync document in the exact form the canonical writer gives it:
// compact, members in the writer's order, keys in code-point order. Qt's JSON reader builds
// every value twice (its own tree, then ours) and takes most of a large document's reading
// time; almost every document read is one a device wrote, which this reads straight into
// records. It only ever accepts: anything it is not sure of (another layout, whitespace, a
// key out of order or twice, null, a number it might round differently, an unusual escape or
// character, nesting deeper than outside JSON may) makes it give up, and the nesting check and
// Qt's reader then decide as before. The document it returns still goes through the same format
// and record checks.
#include <QByteArrayView>
#include <optional>

#include "sync/model/sync_document.h"

namespace sync_reader {

// `known`, when given, are records whose text the reader need not read: a record whose text is
// byte for byte one of theirs is taken from there.
std::optional<SyncDocument> readCanonical(QByteArrayView data, const SyncKnownRecords* known = nullptr);

}  // namespace sync_reader
