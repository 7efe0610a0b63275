#include "sync/model/sync_schema.h"

#include <QSet>
#include <QVarLengthArray>

#include "platform/foundation/uuid.h"
#include "sync/model/sync_document.h"

namespace {

struct Pack {
    QString root;
    QString name;
    QStringList members;
};

const QList<Pack>& packs()
{
    static const QList<Pack> all{
        {QStringLiteral("todoItems"), QStringLiteral("_time"), {QStringLiteral("startMinutes"), QStringLiteral("endMinutes")}},
        {QStringLiteral("todoItems"), QStringLiteral("_completion"), {QStringLiteral("isCompleted"), QStringLiteral("completedAt")}},
        {QStringLiteral("classTimeExclusions"), QStringLiteral("_time"),
         {QStringLiteral("startMinutes"), QStringLiteral("endMinutes")}},
    };
    return all;
}

QString escapePart(QString part)
{
    part.replace(u'~', QLatin1StringView("~0"));
    part.replace(u'/', QLatin1StringView("~1"));
    return part;
}

// Appends the lower-case identifier of a list element to `out`; false when it has none that
// parses. A strictly parsed UUID is hex digits and hyphens, so lowering its ASCII letters is
// what QString::toLower gives.
bool appendElementIdentifier(QString& out, const SyncJSON& element)
{
    if (!element.isObject())
        return false;
    const auto& members = element.toObject();
    const auto id = members.find(QStringLiteral("id"));
    if (id == members.end() || !id->second.isString() || !platform::parseUuid(id->second.toString()))
        return false;
    const qsizetype at = out.size();
    out += id->second.toString();
    QChar* const text = out.data() + at;
    for (qsizetype i = 0; i < out.size() - at; ++i) {
        if (text[i] >= u'A' && text[i] <= u'F')
            text[i] = QChar(text[i].unicode() | 0x20);
    }
    return true;
}

// The packs of one root, in order; `full` when there may be more than the four kept here, for
// the callers to fall back on the general way.
struct RootPacks {
    const Pack* at[4] = {};
    int count = 0;
    bool full() const { return count == 4; }
    // The pack that takes the member `name`, or -1.
    int packOf(const QString& name) const
    {
        for (int p = 0; p < count; ++p) {
            for (const QString& member : at[p]->members) {
                if (member == name)
                    return p;
            }
        }
        return -1;
    }
};

RootPacks packsOf(const QString& root)
{
    RootPacks out;
    for (const Pack& pack : packs()) {
        if (pack.root == root && !out.full())
            out.at[out.count++] = &pack;
    }
    return out;
}

// SyncSchema::packed of a copy of `members`, made in one walk: the members that go into a pack
// are never put into the copy only to be taken out again.
SyncJSON::Object packedCopy(const SyncJSON::Object& members, const QString& root)
{
    const RootPacks rootPacks = packsOf(root);
    if (rootPacks.count == 0 || rootPacks.full())
        return SyncSchema::packed(members, root);
    SyncJSON::Object fields;
    SyncJSON::Object packed[4];
    for (const auto& [name, value] : members) {
        if (const int in = rootPacks.packOf(name); in < 0)
            fields.emplace_hint(fields.end(), name, value);
        else
            packed[in].emplace_hint(packed[in].end(), name, value);
    }
    for (int p = 0; p < rootPacks.count; ++p) {
        if (!packed[p].empty())
            fields.insert_or_assign(rootPacks.at[p]->name, SyncJSON::object(std::move(packed[p])));
    }
    return fields;
}

// Emits one record per element of `list` under root/list/<id>, by reference to the element;
// false on a bad or repeated id.
bool flattenList(SyncMap<SyncFlatRecord>& out, const QString& root, const QString& list, const SyncJSON& value,
                 bool pack)
{
    if (!value.isArray())
        return true;
    // The root and list names hold no character that needs escaping, nor does a UUID.
    const QString prefix = root + u'/' + list + u'/';
    for (const SyncJSON& element : value.toArray()) {
        QString key;
        key.reserve(prefix.size() + 36);
        key += prefix;
        if (!appendElementIdentifier(key, element))
            return false;
        // Keys under one root and list are unique unless two identifiers differ only in case.
        // A list is mostly in key order already (its elements made in one go): each then goes
        // after the last without a search.
        const size_t before = out.size();
        out.emplace_hint(out.end(), std::move(key), SyncFlatRecord{{}, &element.toObject(), pack ? &root : nullptr});
        if (out.size() == before)
            return false;
    }
    return true;
}

}  // namespace

const QStringList& SyncSchema::keys()
{
    static const QStringList all{QStringLiteral("savedSchedule"),   QStringLiteral("todoItems"),
                                 QStringLiteral("todoTags"),        QStringLiteral("classTimeExclusions"),
                                 QStringLiteral("cs35Gradebook"),   QStringLiteral("math27Gradebook"),
                                 QStringLiteral("econ001Gradebook"), QStringLiteral("philosophy001TGradebook")};
    return all;
}

const QStringList& SyncSchema::listKeys()
{
    static const QStringList all{QStringLiteral("todoItems"), QStringLiteral("todoTags"),
                                 QStringLiteral("classTimeExclusions")};
    return all;
}

const QStringList& SyncSchema::gradeKeys()
{
    static const QStringList all{QStringLiteral("cs35Gradebook"), QStringLiteral("math27Gradebook"),
                                 QStringLiteral("econ001Gradebook"), QStringLiteral("philosophy001TGradebook")};
    return all;
}

const QStringList& SyncSchema::gradeLists()
{
    static const QStringList all{QStringLiteral("labScores"), QStringLiteral("homeworkScores"),
                                 QStringLiteral("problemSetScores")};
    return all;
}

const QStringList& SyncSchema::gradeMaps()
{
    static const QStringList all{QStringLiteral("standardStates"), QStringLiteral("assessmentScores")};
    return all;
}

QStringList SyncSchema::parts(const QString& key)
{
    QStringList result = key.split(u'/', Qt::KeepEmptyParts);
    for (QString& part : result) {
        if (!part.contains(u'~'))
            continue;
        part.replace(QLatin1StringView("~1"), QLatin1StringView("/"));
        part.replace(QLatin1StringView("~0"), QLatin1StringView("~"));
    }
    return result;
}

QString SyncSchema::key(const QStringList& parts)
{
    QStringList escaped;
    escaped.reserve(parts.size());
    for (const QString& part : parts)
        escaped.append(escapePart(part));
    return escaped.join(u'/');
}

SyncResult<SyncMap<SyncFlatRecord>> SyncSchema::flattenByReference(const SyncJSON::Object& values)
{
    SyncMap<SyncFlatRecord> out;
    const QString schedule = QStringLiteral("savedSchedule");
    if (const auto it = values.find(schedule); it != values.end())
        out.emplace(schedule, SyncFlatRecord{SyncJSON::Object{{QStringLiteral("value"), it->second}}});

    const QString items = QStringLiteral("items");
    for (const QString& root : listKeys()) {
        const auto it = values.find(root);
        if (it != values.end() && !flattenList(out, root, items, it->second, true))
            return SyncFailure::invalidData();
    }

    for (const QString& book : gradeKeys()) {
        const auto it = values.find(book);
        if (it == values.end() || !it->second.isObject())
            continue;
        SyncJSON::Object meta = it->second.toObject();
        for (const QString& list : gradeLists()) {
            const auto member = meta.find(list);
            if (member == meta.end())
                continue;
            if (!flattenList(out, book, list, member->second, false))
                return SyncFailure::invalidData();
            meta.erase(member);
        }
        for (const QString& map : gradeMaps()) {
            const auto member = meta.find(map);
            if (member == meta.end())
                continue;
            if (member->second.isObject()) {
                for (const auto& [name, value] : member->second.toObject())
                    out.emplace(key({book, map, name}), SyncFlatRecord{SyncJSON::Object{{QStringLiteral("value"), value}}});
            }
            meta.erase(member);
        }
        meta.insert_or_assign(QStringLiteral("_exists"), SyncJSON::boolean(true));
        out.emplace(key({book, QStringLiteral("meta")}), SyncFlatRecord{std::move(meta)});
    }
    return out;
}

SyncResult<SyncMap<SyncJSON::Object>> SyncSchema::flatten(const SyncJSON::Object& values)
{
    auto flat = flattenByReference(values);
    if (!flat)
        return flat.failure();
    SyncMap<SyncJSON::Object> out;
    for (auto& [key, record] : flat.value())
        out.emplace_hint(out.end(), key, record.materialized());
    return out;
}

SyncJSON::Object SyncFlatRecord::materialized() const
{
    if (!element)
        return fields;
    return root ? packedCopy(*element, *root) : *element;
}

bool SyncFlatRecord::holdsValues(const SyncMap<SyncField>& recordFields) const
{
    // The fields that hold a value, in order, against the wanted fields in order.
    const auto matches = [&recordFields](auto&& wanted, qsizetype count) {
        auto field = recordFields.cbegin();
        qsizetype i = 0;
        for (; field != recordFields.cend(); ++field) {
            if (!field->second.value)
                continue;
            if (i == count || !wanted(i, field->first, *field->second.value))
                return false;
            ++i;
        }
        return i == count;
    };
    if (!element || !root) {
        // Fields as they stand: the wanted ones are these members in order.
        const SyncJSON::Object& plain = element ? *element : fields;
        auto member = plain.cbegin();
        return matches(
            [&member](qsizetype, const QString& name, const SyncJSON& value) {
                const bool same = sameText(member->first, name) && member->second == value;
                ++member;
                return same;
            },
            qsizetype(plain.size()));
    }

    // The packed fields without building them: the members outside every pack (less those a
    // pack of the same name replaces), and each pack that holds a member, in key order.
    const RootPacks rootPacks = packsOf(*root);
    if (rootPacks.full())
        return SyncFlatRecord{materialized()}.holdsValues(recordFields);
    const int count = rootPacks.count;
    using Member = const std::pair<const QString, SyncJSON>*;
    QVarLengthArray<Member, 4> packMembers[4];
    struct Wanted {
        const QString* name;
        Member member;  // null for a pack
        int pack;
    };
    QVarLengthArray<Wanted, 16> wanted;
    for (const auto& entry : *element) {
        if (const int p = rootPacks.packOf(entry.first); p >= 0)
            packMembers[p].append(&entry);
    }
    for (const auto& entry : *element) {
        if (rootPacks.packOf(entry.first) >= 0)
            continue;
        bool replaced = false;
        for (int p = 0; p < count && !replaced; ++p)
            replaced = !packMembers[p].isEmpty() && rootPacks.at[p]->name == entry.first;
        if (!replaced)
            wanted.append({&entry.first, &entry, -1});
    }
    const CodePointLess less;
    for (int p = 0; p < count; ++p) {
        if (packMembers[p].isEmpty())
            continue;
        const Wanted pack{&rootPacks.at[p]->name, nullptr, p};
        auto at = wanted.begin();
        while (at != wanted.end() && less(*at->name, *pack.name))
            ++at;
        wanted.insert(at, pack);
    }
    return matches(
        [&](qsizetype i, const QString& name, const SyncJSON& value) {
            const Wanted& w = wanted[i];
            if (!sameText(*w.name, name))
                return false;
            if (w.member)
                return w.member->second == value;
            // A pack: an object of exactly the pack's members that the element holds.
            if (!value.isObject())
                return false;
            const SyncJSON::Object& object = value.toObject();
            if (qsizetype(object.size()) != packMembers[w.pack].size())
                return false;
            auto member = object.cbegin();
            for (const Member m : packMembers[w.pack]) {
                if (!sameText(member->first, m->first) || !(member->second == m->second))
                    return false;
                ++member;
            }
            return true;
        },
        wanted.size());
}

SyncJSON::Object SyncSchema::packed(SyncJSON::Object fields, const QString& root)
{
    for (const Pack& pack : packs()) {
        if (pack.root != root)
            continue;
        SyncJSON::Object members;
        for (const QString& name : pack.members) {
            const auto it = fields.find(name);
            if (it == fields.end())
                continue;
            members.emplace(name, std::move(it->second));
            fields.erase(it);
        }
        if (!members.empty())
            fields.insert_or_assign(pack.name, SyncJSON::object(std::move(members)));
    }
    return fields;
}

SyncJSON::Object SyncSchema::unpacked(SyncJSON::Object fields)
{
    for (const QString& name : {QStringLiteral("_time"), QStringLiteral("_completion")}) {
        const auto it = fields.find(name);
        if (it == fields.end())
            continue;
        const SyncJSON pack = std::move(it->second);
        fields.erase(it);
        if (pack.isObject()) {
            for (const auto& [member, value] : pack.toObject())
                fields.insert_or_assign(member, value);
        }
    }
    return fields;
}
