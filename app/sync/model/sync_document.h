#pragma once
// The replicated sync document: records of stamped fields, merged field by field between
// copies. Nothing is ever removed from it; a deletion is a tombstone.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>

#include "sync/model/sync_failure.h"
#include "sync/model/sync_json.h"

// Hybrid-clock time of a write and the device that made it. Ordered by tick, then by device.
struct SyncStamp {
    qint64 tick = 0;
    QString device;

    friend bool operator==(const SyncStamp& a, const SyncStamp& b)
    {
        return a.tick == b.tick && sameText(a.device, b.device);
    }
};
bool operator<(const SyncStamp& a, const SyncStamp& b);
inline bool operator>(const SyncStamp& a, const SyncStamp& b) { return b < a; }

struct SyncField {
    std::optional<SyncJSON> value;  // absent: the field was cleared
    SyncStamp stamp;

    friend bool operator==(const SyncField&, const SyncField&) = default;
};

// A record's fields, shared by the copies of the record until one of them is changed: a
// document is copied whole to record an edit or to merge, and nearly all of its records come out
// of either as they went in. Read through a const record, or std::as_const, to keep sharing; any
// non-const access first takes a copy of its own, and iterators got that way are not to be used
// after the record is copied.
class SyncFields {
public:
    using Map = SyncMap<SyncField>;
    using value_type = Map::value_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;
    using size_type = Map::size_type;

    SyncFields() = default;
    SyncFields(Map map) : m_map(std::make_shared<Map>(std::move(map))) {}
    SyncFields(std::initializer_list<value_type> fields) : SyncFields(Map(fields)) {}

    const Map& map() const { return m_map ? *m_map : emptyMap(); }
    operator const Map&() const { return map(); }
    // The fields to change, no longer shared with any copy.
    Map& edit()
    {
        if (!m_map)
            m_map = std::make_shared<Map>();
        else if (m_map.use_count() != 1)
            m_map = std::make_shared<Map>(*m_map);
        else  // the last other copy may have just let go on another thread: its reads come first
            std::atomic_thread_fence(std::memory_order_acquire);
        return *m_map;
    }

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator cbegin() const { return map().cbegin(); }
    const_iterator cend() const { return map().cend(); }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    const_iterator find(const QString& name) const { return map().find(name); }
    iterator find(const QString& name) { return edit().find(name); }
    const SyncField& at(const QString& name) const { return map().at(name); }
    SyncField& at(const QString& name) { return edit().at(name); }
    bool contains(const QString& name) const { return map().contains(name); }
    size_type size() const { return map().size(); }
    bool empty() const { return map().empty(); }
    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... args)
    {
        return edit().emplace(std::forward<Args>(args)...);
    }
    template <typename Value>
    std::pair<iterator, bool> insert_or_assign(const QString& name, Value&& value)
    {
        return edit().insert_or_assign(name, std::forward<Value>(value));
    }
    template <typename... Args>
    iterator emplace_hint(const_iterator hint, Args&&... args)
    {
        // A hint into shared (or not yet made) fields points into another map: placed without it.
        if (!m_map || m_map.use_count() != 1)
            return edit().emplace(std::forward<Args>(args)...).first;
        return edit().emplace_hint(hint, std::forward<Args>(args)...);
    }

    // Whether both are the very same fields (and so stay equal until either is changed).
    bool sharesWith(const SyncFields& other) const { return m_map && m_map == other.m_map; }

    // Shared fields are equal at once; others are compared name by name.
    friend bool operator==(const SyncFields& a, const SyncFields& b)
    {
        return a.m_map == b.m_map
               || std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const auto& x, const auto& y) {
                      return sameText(x.first, y.first) && x.second == y.second;
                  });
    }

private:
    static const Map& emptyMap()
    {
        static const Map empty;
        return empty;
    }
    std::shared_ptr<Map> m_map;
};

struct SyncRecord {
    SyncFields fields;
    SyncStamp created;
    SyncStamp modified;
    std::optional<SyncStamp> deleted;

    // Live unless deleted at or after its latest change.
    bool isLive() const { return !deleted || *deleted < modified; }
    // The fields that hold a value.
    SyncJSON::Object values() const;
    SyncRecord merged(const SyncRecord& other) const;

    friend bool operator==(const SyncRecord& a, const SyncRecord& b)
    {
        return a.created == b.created && a.modified == b.modified && a.deleted == b.deleted
               && a.fields == b.fields;
    }
};

// Records with the text the writer gives each ("key":{…} as UTF-8), in key order: a document
// read later takes these very records, their fields shared, wherever it holds the same text.
struct SyncKnownRecord {
    QString key;
    QByteArray text;
    SyncRecord record;
};
using SyncKnownRecords = QList<SyncKnownRecord>;

// The encoded text of each record last written, kept by a device that writes its document
// often: a record that has not changed since is not written again.
class SyncRecordTexts {
public:
    // The records whose texts are known, for reading a copy of the document that holds them.
    std::shared_ptr<const SyncKnownRecords> known() const;

private:
    friend class SyncDocument;
    struct Entry {
        SyncRecord record;
        QByteArray text;     // "key":{…} as UTF-8
        QByteArray escaped;  // the text escaped as the inside of a JSON string; made when asked for
        SyncJSON element;    // a list item's element in the snapshot (an object); made when asked for
        // Whether that element, captured again, holds exactly the record's fields; found out by
        // the first capture that compares them.
        std::optional<bool> elementHoldsFields;
    };
    // Makes `at`, the first entry not before `key`, the entry of `key` for `record`: placed there
    // when there is none, and emptied when it was kept for another version of the record.
    void place(SyncMap<Entry>::iterator& at, const QString& key, const SyncRecord& record);
    SyncMap<Entry> m_entries;
    qsizetype m_textSize = 0;     // of the last whole text, to reserve room for the next
    qsizetype m_escapedSize = 0;  // of the last escaped text
};

class SyncDocument {
public:
    // The largest tick a valid document holds; stamping past it would write an unreadable file.
    static constexpr qint64 kMaximumTick = std::numeric_limits<qint64>::max() - 2;
    // The cap of the remote copy, in bytes of encoded text.
    static constexpr qint64 kMaximumRemoteBytes = 900000;

    qint64 formatVersion = 1;
    SyncMap<SyncRecord> records;

    // Compact JSON with every object's members sorted; tooLarge past 900000 bytes, and a
    // message failure for a number that JSON cannot hold.
    SyncResult<QByteArray> encoded() const;
    // The same text without the size cap (the device's own copy).
    SyncResult<QByteArray> encodedUncapped() const;
    // The same text, reusing the texts of records unchanged since `texts` was last used, which
    // then holds this document's.
    SyncResult<QByteArray> encodedUncapped(SyncRecordTexts& texts) const;
    // The same, and in `escaped` that text escaped as the inside of a JSON string
    // (appendQtJsonStringContent), as the write-back journal holds it; unchanged records reuse
    // their escaped text too.
    SyncResult<QByteArray> encodedUncapped(SyncRecordTexts& texts, QByteArray& escaped) const;
    // Reads and validates a document: size first, then JSON shape, format, keys, ticks, record
    // shapes. Fails with tooLarge, invalidData or newerFormat.
    // With `known`, the records found there are taken where the text holds the same record text.
    static SyncResult<SyncDocument> decode(const QByteArray& data, qint64 maximumBytes,
                                           const SyncKnownRecords* known = nullptr);

    qint64 latestTick() const;

    // Records the planner roots' changes under one new stamp; true when anything changed.
    SyncResult<bool> capture(const SyncJSON::Object& values, const QString& device, bool baseline,
                             const QDateTime& now);
    // The same in two steps, so that a caller can find out without a copy of the document
    // whether there is anything to record: the changes the roots make to this document, then
    // recording them (into this document or an equal copy of it).
    struct CapturedChanges {
        SyncMap<SyncJSON::Object> flattened;  // the fields of the changed records
        QStringList changedKeys;  // flattened records that differ from the live ones
        QStringList removedKeys;  // live records that the roots no longer hold
        bool isEmpty() const { return changedKeys.isEmpty() && removedKeys.isEmpty(); }
    };
    // With `texts`, a list element that is the very element `texts` keeps for a record whose
    // fields this document shares is judged as it was before, and judged once otherwise: the
    // roots captured after a write-back hold, for every task that did not change, the element
    // made from its record.
    SyncResult<CapturedChanges> changesFrom(const SyncJSON::Object& values, SyncRecordTexts* texts = nullptr) const;
    SyncResult<bool> record(const CapturedChanges& changes, const QString& device, bool baseline, const QDateTime& now);
    // Field-by-field merge; the receiver is the local copy. Fails with newerFormat.
    SyncResult<SyncDocument> merged(const SyncDocument& other) const;
    // Gives live fields still stamped as baseline data (tick 0) one fresh stamp of `device`.
    SyncResult<void> promoteBaseline(const QString& device, const QDateTime& now);

    // The planner roots rebuilt from the live records.
    SyncJSON::Object snapshot() const;
    // The same, reusing the list elements of records unchanged since `texts` was last used
    // (they are then the very same values), and keeping those of this document's in `texts`.
    SyncJSON::Object snapshot(SyncRecordTexts& texts) const;

    friend bool operator==(const SyncDocument&, const SyncDocument&) = default;

private:
    SyncResult<QByteArray> encodedUncapped(SyncRecordTexts& texts, QByteArray* escaped) const;
    SyncJSON::Object snapshot(SyncRecordTexts* texts) const;
};
