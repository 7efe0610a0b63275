#include "sync/model/sync_document.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <algorithm>

#include "platform/foundation/json_limits.h"
#include "platform/foundation/uuid.h"
#include "sync/model/sync_document_reader.h"
#include "sync/model/sync_schema.h"

bool operator<(const SyncStamp& a, const SyncStamp& b)
{
    if (a.tick != b.tick)
        return a.tick < b.tick;
    return compareCodePoints(a.device, b.device) < 0;
}

SyncJSON::Object SyncRecord::values() const
{
    SyncJSON::Object out;
    for (const auto& [name, field] : fields) {
        if (field.value)
            out.emplace_hint(out.end(), name, *field.value);
    }
    return out;
}

namespace {

// Whether `theirs` wins over `mine` for one field of a record merge.
bool otherFieldWins(const SyncField& mine, const SyncField& theirs)
{
    if (mine.stamp.tick != theirs.stamp.tick)
        return theirs.stamp.tick > mine.stamp.tick;
    if (const int c = compareCodePoints(mine.stamp.device, theirs.stamp.device); c != 0)
        return c < 0;
    if (!mine.value)
        return false;
    if (!theirs.value)
        return true;
    const QString mineText = mine.value->jsonString().value_or(QString());
    const QString theirText = theirs.value->jsonString().value_or(QString());
    return compareCodePoints(mineText, theirText) < 0;
}

qint64 millisecondsOf(const QDateTime& now)
{
    return now.toMSecsSinceEpoch();
}

}  // namespace

SyncRecord SyncRecord::merged(const SyncRecord& other) const
{
    SyncRecord result = *this;
    // Looked up without a copy of the shared fields: they are copied only when one changes.
    const SyncFields& fields = result.fields;
    for (const auto& [name, theirs] : other.fields) {
        const auto it = fields.find(name);
        if (it == fields.end())
            result.fields.emplace(name, theirs);
        else if (otherFieldWins(it->second, theirs))
            result.fields.at(name) = theirs;
    }
    if (other.created < created)
        result.created = other.created;
    if (modified < other.modified)
        result.modified = other.modified;
    if (other.deleted && (!deleted || *deleted < *other.deleted))
        result.deleted = other.deleted;
    return result;
}

// ---- writing -------------------------------------------------------------------------------

namespace {

void writeStamp(QString& out, const SyncStamp& stamp)
{
    out += QLatin1StringView("{\"device\":");
    writeSyncString(out, stamp.device);
    out += QLatin1StringView(",\"tick\":");
    writeSyncInteger(out, stamp.tick);
    out += u'}';
}

void writeDocumentStart(QString& out, const SyncDocument& document)
{
    out += QLatin1StringView("{\"formatVersion\":");
    writeSyncInteger(out, document.formatVersion);
    out += QLatin1StringView(",\"records\":{");
}

// One member of "records": the key and the record. The members of every fixed object are
// written in sorted order: created, deleted, fields, modified; stamp before value; device
// before tick.
bool writeRecord(QString& out, const QString& key, const SyncRecord& record)
{
    writeSyncString(out, key);
    out += QLatin1StringView(":{\"created\":");
    writeStamp(out, record.created);
    if (record.deleted) {
        out += QLatin1StringView(",\"deleted\":");
        writeStamp(out, *record.deleted);
    }
    out += QLatin1StringView(",\"fields\":{");
    bool firstField = true;
    for (const auto& [name, field] : record.fields) {
        if (!firstField)
            out += u',';
        firstField = false;
        writeSyncString(out, name);
        out += QLatin1StringView(":{\"stamp\":");
        writeStamp(out, field.stamp);
        if (field.value) {
            out += QLatin1StringView(",\"value\":");
            if (!field.value->writeTo(out))
                return false;
        }
        out += u'}';
    }
    out += QLatin1StringView("},\"modified\":");
    writeStamp(out, record.modified);
    out += u'}';
    return true;
}

bool writeDocument(QString& out, const SyncDocument& document)
{
    writeDocumentStart(out, document);
    bool firstRecord = true;
    for (const auto& [key, record] : document.records) {
        if (!firstRecord)
            out += u',';
        firstRecord = false;
        if (!writeRecord(out, key, record))
            return false;
    }
    out += QLatin1StringView("}}");
    return true;
}

SyncFailure notFiniteFailure()
{
    return SyncFailure::message(
        QCoreApplication::translate("SyncFailure", "The sync file could not be written: a number in the planner data is not finite."));
}

}  // namespace

SyncResult<QByteArray> SyncDocument::encodedUncapped() const
{
    QString text;
    // About what a record of a planner task takes, so the text grows a few times at most.
    text.reserve(qsizetype(records.size()) * 640 + 64);
    if (!writeDocument(text, *this))
        return notFiniteFailure();
    return text.toUtf8();
}

SyncResult<QByteArray> SyncDocument::encodedUncapped(SyncRecordTexts& texts) const
{
    return encodedUncapped(texts, nullptr);
}

SyncResult<QByteArray> SyncDocument::encodedUncapped(SyncRecordTexts& texts, QByteArray& escaped) const
{
    return encodedUncapped(texts, &escaped);
}

std::shared_ptr<const SyncKnownRecords> SyncRecordTexts::known() const
{
    auto known = std::make_shared<SyncKnownRecords>();
    known->reserve(qsizetype(m_entries.size()));
    for (const auto& [key, entry] : m_entries) {
        if (!entry.text.isEmpty())
            known->append(SyncKnownRecord{key, entry.text, entry.record});
    }
    return known;
}

void SyncRecordTexts::place(SyncMap<Entry>::iterator& at, const QString& key, const SyncRecord& record)
{
    if (at == m_entries.end() || at->first != key)
        at = m_entries.emplace_hint(at, key, Entry{record, {}, {}, {}, {}});
    else if (!(at->second.record == record))
        at->second = Entry{record, {}, {}, {}, {}};
    else if (!at->second.record.fields.sharesWith(record.fields))
        at->second.record = record;  // the same record: its fields are shared from now on
}

SyncResult<QByteArray> SyncDocument::encodedUncapped(SyncRecordTexts& texts, QByteArray* escaped) const
{
    // Record texts hold no lone surrogate (the writer escapes them), so their UTF-8 forms joined
    // are the UTF-8 form of the whole text; and as escaping goes byte by byte, their escaped
    // forms joined are the escaped form of the whole.
    QString start;
    writeDocumentStart(start, *this);
    QByteArray out;
    // Room for about what was written last time, so the text is not moved as it grows.
    out.reserve(texts.m_textSize + texts.m_textSize / 16 + 64);
    out += start.toUtf8();
    if (escaped) {
        escaped->clear();
        escaped->reserve(texts.m_escapedSize + texts.m_escapedSize / 16 + 64);
        appendQtJsonStringContent(*escaped, out);
    }
    auto& entries = texts.m_entries;
    const CodePointLess less;
    auto entry = entries.begin();
    QString written;
    bool firstRecord = true;
    for (const auto& [key, record] : records) {
        while (entry != entries.end() && less(entry->first, key))
            entry = entries.erase(entry);
        texts.place(entry, key, record);
        if (entry->second.text.isEmpty()) {
            written.clear();
            if (!writeRecord(written, key, record)) {
                entries.erase(entry);
                return notFiniteFailure();
            }
            entry->second.text = written.toUtf8();
            entry->second.escaped.clear();
        }
        if (!firstRecord) {
            out += ',';
            if (escaped)
                *escaped += ',';
        }
        firstRecord = false;
        out += entry->second.text;
        if (escaped) {
            if (entry->second.escaped.isEmpty())
                appendQtJsonStringContent(entry->second.escaped, entry->second.text);
            *escaped += entry->second.escaped;
        }
        ++entry;
    }
    entries.erase(entry, entries.end());
    out += "}}";
    texts.m_textSize = out.size();
    if (escaped) {
        *escaped += "}}";
        texts.m_escapedSize = escaped->size();
    }
    return out;
}

SyncResult<QByteArray> SyncDocument::encoded() const
{
    auto bytes = encodedUncapped();
    if (bytes && bytes.value().size() > kMaximumRemoteBytes)
        return SyncFailure::tooLarge();
    return bytes;
}

// ---- reading -------------------------------------------------------------------------------

namespace {

// A JSON integer as written (no fraction, no exponent) within signed 64 bits.
std::optional<qint64> integerOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return variant.toLongLong();
}

std::optional<SyncStamp> stampOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue device = object.value(QLatin1StringView("device"));
    const auto tick = integerOf(object.value(QLatin1StringView("tick")));
    if (!device.isString() || !tick)
        return std::nullopt;
    return SyncStamp{*tick, device.toString()};
}

std::optional<SyncRecord> recordOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    SyncRecord record;
    const auto created = stampOf(object.value(QLatin1StringView("created")));
    const auto modified = stampOf(object.value(QLatin1StringView("modified")));
    if (!created || !modified)
        return std::nullopt;
    record.created = *created;
    record.modified = *modified;
    const QJsonValue deleted = object.value(QLatin1StringView("deleted"));
    if (!deleted.isUndefined() && !deleted.isNull()) {
        const auto stamp = stampOf(deleted);
        if (!stamp)
            return std::nullopt;
        record.deleted = *stamp;
    }
    const QJsonValue fields = object.value(QLatin1StringView("fields"));
    if (!fields.isObject())
        return std::nullopt;
    const QJsonObject fieldObject = fields.toObject();
    for (auto it = fieldObject.begin(); it != fieldObject.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        const QJsonObject fieldJson = it.value().toObject();
        const auto stamp = stampOf(fieldJson.value(QLatin1StringView("stamp")));
        if (!stamp)
            return std::nullopt;
        SyncField field{std::nullopt, *stamp};
        // A cleared field is written without "value"; "value": null is a field that holds the
        // null value, and reads back as one (else a planner value holding null would read as
        // cleared and be recorded again at every capture).
        const QJsonValue v = fieldJson.value(QLatin1StringView("value"));
        if (!v.isUndefined()) {
            bool finite = true;
            field.value = SyncJSON::fromQJsonValue(v, &finite);
            if (!finite)
                return std::nullopt;
        }
        record.fields.emplace(it.key(), std::move(field));
    }
    return record;
}

// The parts of a record key into `parts`: read in place, unless the key holds escapes; then
// unescaped into `unescaped`, which the parts point into.
void keyParts(const QString& key, QStringList& unescaped, QList<QStringView>& parts)
{
    if (key.contains(u'~')) {
        unescaped = SyncSchema::parts(key);
        parts.clear();
        for (const QString& part : std::as_const(unescaped))
            parts.append(part);
    } else {
        parts = QStringView(key).split(u'/');
    }
}

bool tickWithin(qint64 tick, qint64 upper)
{
    return tick >= 0 && tick <= upper;
}

bool identifierMatches(const SyncRecord& record, QStringView part)
{
    if (!platform::parseUuid(QString::fromRawData(part.data(), part.size())))
        return false;
    const auto id = record.fields.find(QStringLiteral("id"));
    if (id == record.fields.end() || !id->second.value || !id->second.value->isString())
        return false;
    // The identifier in lower case must be the part, which is ASCII: lowering never shortens a
    // text, and no character but an ASCII one lowers to a hexadecimal digit or a hyphen, so the
    // identifier must be as long and lower to it unit by unit.
    const QString& text = id->second.value->toString();
    if (text.size() != part.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        if (c >= u'A' && c <= u'Z')
            c |= 0x20;
        if (c != part[i].unicode())
            return false;
    }
    return true;
}

bool shapeIsValid(const QList<QStringView>& parts, const SyncRecord& record)
{
    const QStringView root = parts.first();
    if (root == QLatin1StringView("savedSchedule"))
        return parts.size() == 1;
    if (SyncSchema::listKeys().contains(root))
        return parts.size() == 3 && parts[1] == QLatin1StringView("items") && identifierMatches(record, parts[2]);
    // A gradebook root.
    if (parts.size() == 2)
        return parts[1] == QLatin1StringView("meta");
    if (parts.size() != 3)
        return false;
    if (SyncSchema::gradeLists().contains(parts[1]))
        return identifierMatches(record, parts[2]);
    return SyncSchema::gradeMaps().contains(parts[1]);
}

bool recordIsValid(const QString& key, const SyncRecord& record)
{
    QStringList unescaped;
    QList<QStringView> parts;
    keyParts(key, unescaped, parts);
    if (parts.size() > 3 || !SyncSchema::keys().contains(parts.first()))
        return false;
    const qint64 modified = record.modified.tick;
    if (!tickWithin(modified, SyncDocument::kMaximumTick) || !tickWithin(record.created.tick, modified))
        return false;
    if (record.deleted && !tickWithin(record.deleted->tick, SyncDocument::kMaximumTick))
        return false;
    for (const auto& [name, field] : record.fields) {
        if (!tickWithin(field.stamp.tick, modified))
            return false;
    }
    return shapeIsValid(parts, record);
}

}  // namespace

namespace {

// Qt's reader keeps "1.0" as the integer 1, so whether a tick (or the format version) was
// written as an integer is checked on the text: a number at one of those places must be
// digits with an optional minus sign. One pass; brackets inside strings do not count.
bool integersWrittenAsIntegers(const QByteArray& data)
{
    struct Level {
        bool object;
        QByteArray key;
    };
    QList<Level> path;
    QByteArray lastString;
    bool lastWasString = false;
    auto keyAt = [&](qsizetype depth) -> const QByteArray& { return path[depth].key; };
    auto atIntegerPlace = [&]() {
        const qsizetype n = path.size();
        if (n == 0 || !path.last().object)
            return false;
        for (const Level& level : path) {
            if (!level.object)
                return false;
        }
        if (n == 1)
            return keyAt(0) == "formatVersion";
        if (keyAt(n - 1) != "tick" || keyAt(0) != "records")
            return false;
        if (n == 4)
            return keyAt(2) == "created" || keyAt(2) == "modified" || keyAt(2) == "deleted";
        return n == 6 && keyAt(2) == "fields" && keyAt(4) == "stamp";
    };
    const qsizetype size = data.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        switch (c) {
        case '"': {
            const qsizetype start = i + 1;
            for (++i; i < size && data[i] != '"'; ++i) {
                if (data[i] == '\\')
                    ++i;
            }
            lastString = data.mid(start, i - start);
            lastWasString = true;
            continue;
        }
        case ':':
            if (lastWasString && !path.isEmpty() && path.last().object)
                path.last().key = lastString;
            break;
        case '{':
            path.append(Level{true, {}});
            break;
        case '[':
            path.append(Level{false, {}});
            break;
        case '}':
        case ']':
            if (!path.isEmpty())
                path.removeLast();
            break;
        case ',':
            if (!path.isEmpty())
                path.last().key.clear();
            break;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                const bool checked = atIntegerPlace();
                for (; i < size; ++i) {
                    const char d = data[i];
                    if (d == '-' || (d >= '0' && d <= '9'))
                        continue;
                    if (d == '.' || d == 'e' || d == 'E' || d == '+') {
                        if (checked)
                            return false;
                        continue;
                    }
                    break;
                }
                --i;
            }
            break;
        }
        lastWasString = false;
    }
    return true;
}

}  // namespace

namespace {

// The checks of a document read in full: its format, then every record's key, shape and ticks.
SyncResult<SyncDocument> checkedDocument(SyncDocument document)
{
    if (document.formatVersion != 1)
        return SyncFailure::newerFormat();
    for (const auto& [key, record] : document.records) {
        if (!recordIsValid(key, record))
            return SyncFailure::invalidData();
    }
    return document;
}

}  // namespace

SyncResult<SyncDocument> SyncDocument::decode(const QByteArray& data, qint64 maximumBytes,
                                              const SyncKnownRecords* known)
{
    if (qint64(data.size()) > maximumBytes)
        return SyncFailure::tooLarge();
    // What a device wrote is read in one pass (its nesting checked on the way); any other text by
    // Qt's reader.
    if (auto canonical = sync_reader::readCanonical(data, known))
        return checkedDocument(std::move(*canonical));
    // Deep nesting is refused before the parser recurses into it.
    if (!platform::jsonNestingWithin(data))
        return SyncFailure::invalidData();
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject() || !integersWrittenAsIntegers(data))
        return SyncFailure::invalidData();
    const QJsonObject root = json.object();
    const auto version = integerOf(root.value(QLatin1StringView("formatVersion")));
    const QJsonValue records = root.value(QLatin1StringView("records"));
    if (!version || !records.isObject())
        return SyncFailure::invalidData();
    SyncDocument document;
    document.formatVersion = *version;
    const QJsonObject recordObject = records.toObject();
    for (auto it = recordObject.begin(); it != recordObject.end(); ++it) {
        auto record = recordOf(it.value());
        if (!record)
            return SyncFailure::invalidData();
        document.records.emplace(it.key(), std::move(*record));
    }
    return checkedDocument(std::move(document));
}

// ---- capture, merge, promotion ----------------------------------------------------------

qint64 SyncDocument::latestTick() const
{
    qint64 latest = 0;
    for (const auto& [key, record] : records) {
        latest = std::max(latest, record.modified.tick);
        if (record.deleted)
            latest = std::max(latest, record.deleted->tick);
        for (const auto& [name, field] : record.fields)
            latest = std::max(latest, field.stamp.tick);
    }
    return latest;
}

namespace {

// The tick of a new stamp: later than everything in the document and not before `now`. Fails
// when it would pass the largest tick that a reader accepts, so that no device ever writes a
// document that it cannot read back.
SyncResult<qint64> nextTick(qint64 latest, const QDateTime& now)
{
    if (latest >= SyncDocument::kMaximumTick)
        return SyncFailure::invalidData();
    const qint64 tick = std::max(millisecondsOf(now), latest + 1);
    if (tick > SyncDocument::kMaximumTick)
        return SyncFailure::invalidData();
    return tick;
}

}  // namespace

SyncResult<bool> SyncDocument::capture(const SyncJSON::Object& values, const QString& device, bool baseline,
                                       const QDateTime& now)
{
    const auto changes = changesFrom(values);
    if (!changes)
        return changes.failure();
    return record(changes.value(), device, baseline, now);
}

SyncResult<SyncDocument::CapturedChanges> SyncDocument::changesFrom(const SyncJSON::Object& values,
                                                                    SyncRecordTexts* texts) const
{
    // List elements are compared where they are; only the records that changed get their
    // fields built.
    const auto flat = SyncSchema::flattenByReference(values);
    if (!flat)
        return flat.failure();

    // Changed keys: flattened ones whose fields differ from the live record, and live records
    // that the roots no longer hold.
    // Both maps are in key order, so one walk over the two finds every difference.
    CapturedChanges out;
    QStringList& changedKeys = out.changedKeys;
    QStringList& removedKeys = out.removedKeys;
    const SyncMap<SyncFlatRecord>& wanted = flat.value();
    const CodePointLess less;
    // The entry of `key` in `texts` when it holds this very element for these very fields.
    // Entries come in key order, as the wanted records do.
    SyncMap<SyncRecordTexts::Entry>::iterator entry;
    if (texts)
        entry = texts->m_entries.begin();
    const auto knownEntry = [&](const QString& key, const SyncFlatRecord& flat,
                                const SyncFields& fields) -> SyncRecordTexts::Entry* {
        if (!texts || !flat.element)
            return nullptr;
        auto& entries = texts->m_entries;
        while (entry != entries.end() && less(entry->first, key))
            ++entry;
        if (entry == entries.end() || !sameText(entry->first, key))
            return nullptr;
        SyncRecordTexts::Entry& known = entry->second;
        const bool same = known.element.isObject() && &known.element.toObject() == flat.element
                          && known.record.fields.sharesWith(fields);
        return same ? &known : nullptr;
    };
    const auto holds = [&](const QString& key, const SyncFlatRecord& flat, const SyncFields& fields) {
        SyncRecordTexts::Entry* const known = knownEntry(key, flat, fields);
        if (known && known->elementHoldsFields)
            return *known->elementHoldsFields;
        const bool result = flat.holdsValues(fields);
        if (known)
            known->elementHoldsFields = result;
        return result;
    };
    auto have = records.cbegin();
    for (auto want = wanted.cbegin(); want != wanted.cend(); ++want) {
        for (; have != records.cend() && less(have->first, want->first); ++have) {
            if (have->second.isLive())
                removedKeys.append(have->first);
        }
        const bool found = have != records.cend() && sameText(have->first, want->first);
        if (!found || !have->second.isLive() || !holds(want->first, want->second, have->second.fields)) {
            changedKeys.append(want->first);
            out.flattened.emplace_hint(out.flattened.end(), want->first, want->second.materialized());
        }
        if (found)
            ++have;
    }
    for (; have != records.cend(); ++have) {
        if (have->second.isLive())
            removedKeys.append(have->first);
    }
    return out;
}

SyncResult<bool> SyncDocument::record(const CapturedChanges& changes, const QString& device, bool baseline,
                                      const QDateTime& now)
{
    if (changes.isEmpty())
        return false;

    SyncStamp stamp{0, device};
    if (baseline) {
        if (latestTick() > kMaximumTick)
            return SyncFailure::invalidData();
    } else {
        const auto tick = nextTick(latestTick(), now);
        if (!tick)
            return tick.failure();
        stamp.tick = tick.value();
    }

    for (const QString& key : changes.changedKeys) {
        const SyncJSON::Object& flatFields = changes.flattened.at(key);
        auto it = records.find(key);
        if (it == records.end())
            it = records.emplace(key, SyncRecord{{}, stamp, stamp, std::nullopt}).first;
        SyncRecord& record = it->second;
        for (auto& [name, field] : record.fields) {
            if (!flatFields.contains(name) && field.value)
                field = SyncField{std::nullopt, stamp};
        }
        for (const auto& [name, value] : flatFields) {
            auto field = record.fields.find(name);
            if (field == record.fields.end())
                record.fields.emplace(name, SyncField{value, stamp});
            else if (field->second.value != value)
                field->second = SyncField{value, stamp};
        }
        record.modified = stamp;
    }
    for (const QString& key : changes.removedKeys)
        records.at(key).deleted = stamp;
    return true;
}

SyncResult<SyncDocument> SyncDocument::merged(const SyncDocument& other) const
{
    if (formatVersion != 1 || other.formatVersion != 1)
        return SyncFailure::newerFormat();
    SyncDocument result = *this;
    result.formatVersion = 1;
    // Both record maps are in key order: one walk pairs them up.
    const CodePointLess less;
    auto mine = result.records.begin();
    for (const auto& [key, theirs] : other.records) {
        while (mine != result.records.end() && less(mine->first, key))
            ++mine;
        if (mine != result.records.end() && mine->first == key) {
            if (!(mine->second == theirs))
                mine->second = mine->second.merged(theirs);
            ++mine;
        } else {
            mine = std::next(result.records.emplace_hint(mine, key, theirs));
        }
    }
    return result;
}

SyncResult<void> SyncDocument::promoteBaseline(const QString& device, const QDateTime& now)
{
    QList<SyncRecord*> collected;
    for (auto& [key, record] : records) {
        if (!record.isLive())
            continue;
        const bool hasBaseline = std::any_of(record.fields.cbegin(), record.fields.cend(),
                                             [](const auto& entry) { return entry.second.stamp.tick == 0; });
        if (hasBaseline)
            collected.append(&record);
    }
    if (collected.isEmpty())
        return {};
    const auto tick = nextTick(latestTick(), now);
    if (!tick)
        return tick.failure();
    const SyncStamp stamp{tick.value(), device};
    for (SyncRecord* record : collected) {
        for (auto& [name, field] : record->fields) {
            if (field.stamp.tick == 0)
                field.stamp = stamp;
        }
        if (record->modified < stamp)
            record->modified = stamp;
    }
    return {};
}

// ---- snapshot --------------------------------------------------------------------------------

namespace {

struct Item {
    const QString* key;
    const SyncRecord* record;
    const SyncJSON* element;  // made before, or null
};

SyncJSON elementOf(const SyncRecord& record)
{
    return SyncJSON::object(SyncSchema::unpacked(record.values()));
}

// Items come in key order (the records' own order), so ordering them by creation with a stable
// sort leaves equal creations in key order: the order by creation, then key, without comparing
// long keys. A list made on one device in one go is mostly in order already.
SyncJSON itemsOf(QList<Item> items)
{
    const auto byCreation = [](const Item& a, const Item& b) {
        const SyncStamp& x = a.record->created;
        const SyncStamp& y = b.record->created;
        if (x.tick != y.tick)
            return x.tick < y.tick;
        // A document's devices are mostly one text shared by its stamps.
        const bool same = x.device.constData() == y.device.constData() && x.device.size() == y.device.size();
        return !same && compareCodePoints(x.device, y.device) < 0;
    };
    if (!std::is_sorted(items.cbegin(), items.cend(), byCreation))
        std::stable_sort(items.begin(), items.end(), byCreation);
    SyncJSON::Array out;
    out.reserve(items.size());
    for (const Item& item : items)
        out.append(item.element ? *item.element : elementOf(*item.record));
    return SyncJSON::array(std::move(out));
}

struct Gradebook {
    bool present = false;
    const SyncRecord* meta = nullptr;
    QHash<QString, QList<Item>> lists;
    QHash<QString, SyncJSON::Object> maps;
};

}  // namespace

SyncJSON::Object SyncDocument::snapshot() const
{
    return snapshot(nullptr);
}

SyncJSON::Object SyncDocument::snapshot(SyncRecordTexts& texts) const
{
    return snapshot(&texts);
}

SyncJSON::Object SyncDocument::snapshot(SyncRecordTexts* texts) const
{
    // The element of a list item from `texts`, kept or made there. Asked for in key order, so
    // one walk over the entries finds them; entries of other records are left to the encoder.
    SyncMap<SyncRecordTexts::Entry>::iterator entry;
    if (texts)
        entry = texts->m_entries.begin();
    const CodePointLess less;
    const auto element = [&](const QString& key, const SyncRecord& record) -> const SyncJSON* {
        if (!texts)
            return nullptr;
        auto& entries = texts->m_entries;
        while (entry != entries.end() && less(entry->first, key))
            ++entry;
        texts->place(entry, key, record);
        if (!entry->second.element.isObject())
            entry->second.element = elementOf(record);
        return &(entry++)->second.element;
    };

    SyncJSON::Object out;
    QHash<QString, QList<Item>> lists;
    QHash<QString, Gradebook> books;
    const QString valueName = QStringLiteral("value");

    QStringList unescaped;
    QList<QStringView> parts;
    for (const auto& [key, record] : records) {
        if (!record.isLive())
            continue;
        keyParts(key, unescaped, parts);
        const QStringView root = parts.first();
        if (root == QLatin1StringView("savedSchedule")) {
            const auto value = record.fields.find(valueName);
            if (parts.size() == 1 && value != record.fields.end() && value->second.value)
                out.insert_or_assign(root.toString(), *value->second.value);
        } else if (const auto list = std::find(SyncSchema::listKeys().cbegin(), SyncSchema::listKeys().cend(), root);
                   list != SyncSchema::listKeys().cend()) {
            if (parts.size() >= 2 && parts[1] == QLatin1StringView("items"))
                lists[*list].append(Item{&key, &record, element(key, record)});
        } else if (SyncSchema::gradeKeys().contains(root)) {
            Gradebook& book = books[root.toString()];
            book.present = true;
            if (parts.size() < 2)
                continue;
            if (parts[1] == QLatin1StringView("meta")) {
                book.meta = &record;
            } else if (SyncSchema::gradeLists().contains(parts[1])) {
                book.lists[parts[1].toString()].append(Item{&key, &record, element(key, record)});
            } else if (parts.size() == 3 && SyncSchema::gradeMaps().contains(parts[1])) {
                const auto value = record.fields.find(valueName);
                if (value != record.fields.end() && value->second.value)
                    book.maps[parts[1].toString()].insert_or_assign(parts[2].toString(), *value->second.value);
            }
        }
    }

    for (const QString& root : SyncSchema::listKeys())
        out.insert_or_assign(root, itemsOf(lists.value(root)));
    for (const QString& root : SyncSchema::gradeKeys()) {
        const auto it = books.constFind(root);
        if (it == books.constEnd() || !it->present)
            continue;
        SyncJSON::Object book = it->meta ? it->meta->values() : SyncJSON::Object{};
        book.erase(QStringLiteral("_exists"));
        for (const QString& list : SyncSchema::gradeLists())
            book.insert_or_assign(list, itemsOf(it->lists.value(list)));
        for (const QString& map : SyncSchema::gradeMaps())
            book.insert_or_assign(map, SyncJSON::object(it->maps.value(map)));
        out.insert_or_assign(root, SyncJSON::object(std::move(book)));
    }
    return out;
}
