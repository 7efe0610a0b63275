#pragma once
// The mapping of the eight synced planner settings ("roots") onto records of the sync document
// and back, and the record keys: paths of parts, each escaped ("~" → "~0", "/" → "~1") and
// joined with "/".
#include <QString>
#include <QStringList>

#include "sync/model/sync_failure.h"
#include "sync/model/sync_json.h"

struct SyncField;

// One record that the roots make, as a capture compares it with the document: a list element is
// kept by reference (packed when `root` is set) and its fields are only built when needed.
struct SyncFlatRecord {
    SyncJSON::Object fields;                    // the fields, unless `element` is set
    const SyncJSON::Object* element = nullptr;  // a list element, alive as long as the roots
    const QString* root = nullptr;              // the element's root when its members are packed

    SyncJSON::Object materialized() const;
    // Whether the record fields that hold a value are exactly these fields.
    bool holdsValues(const SyncMap<SyncField>& recordFields) const;
};

class SyncSchema {
public:
    static const QStringList& keys();        // every root, in order
    static const QStringList& listKeys();    // the three list roots
    static const QStringList& gradeKeys();   // the four gradebook roots
    static const QStringList& gradeLists();  // grade lists inside a gradebook
    static const QStringList& gradeMaps();   // grade maps inside a gradebook

    // The unescaped parts of a record key; empty parts are kept ("" gives one empty part).
    static QStringList parts(const QString& key);
    // The record key of a list of parts.
    static QString key(const QStringList& parts);

    // Field maps of every record the roots make, by record key. Fails with invalidData for a
    // list element or grade-list entry without a usable, unique identifier.
    static SyncResult<SyncMap<SyncJSON::Object>> flatten(const SyncJSON::Object& values);
    // The same records, list elements by reference to `values` (which must outlive the result).
    static SyncResult<SyncMap<SyncFlatRecord>> flattenByReference(const SyncJSON::Object& values);
    // Moves members that must merge together into one object field ("_time", "_completion").
    static SyncJSON::Object packed(SyncJSON::Object fields, const QString& root);
    // Opens the pack fields again; a pack that is not an object is dropped.
    static SyncJSON::Object unpacked(SyncJSON::Object fields);
};
