#include "sync/model/sync_schema.h"

#include <QSet>

#include "platform/foundation/uuid.h"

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

// SyncSchema::packed of a copy of `members`, made in one walk: the members that go into a pack
// are never put into the copy only to be taken out again.
SyncJSON::Object packedCopy(const SyncJSON::Object& members, const QString& root)
{
    const Pack* rootPacks[4];
    int count = 0;
    for (const Pack& pack : packs()) {
        if (pack.root == root && count < 4)
            rootPacks[count++] = &pack;
    }
    if (count == 0 || count == 4)
        return SyncSchema::packed(members, root);
    SyncJSON::Object fields;
    SyncJSON::Object packed[4];
    for (const auto& [name, value] : members) {
        int in = -1;
        for (int p = 0; p < count && in < 0; ++p) {
            for (const QString& member : rootPacks[p]->members) {
                if (member == name) {
                    in = p;
                    break;
                }
            }
        }
        if (in < 0)
            fields.emplace_hint(fields.end(), name, value);
        else
            packed[in].emplace_hint(packed[in].end(), name, value);
    }
    for (int p = 0; p < count; ++p) {
        if (!packed[p].empty())
            fields.insert_or_assign(rootPacks[p]->name, SyncJSON::object(std::move(packed[p])));
    }
    return fields;
}

// Emits one record per element of `list` under root/list/<id>; false on a bad or repeated id.
bool flattenList(SyncMap<SyncJSON::Object>& out, const QString& root, const QString& list, const SyncJSON& value,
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
        SyncJSON::Object fields = pack ? packedCopy(element.toObject(), root) : element.toObject();
        // Keys under one root and list are unique unless two identifiers differ only in case.
        if (!out.emplace(std::move(key), std::move(fields)).second)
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

SyncResult<SyncMap<SyncJSON::Object>> SyncSchema::flatten(const SyncJSON::Object& values)
{
    SyncMap<SyncJSON::Object> out;
    const QString schedule = QStringLiteral("savedSchedule");
    if (const auto it = values.find(schedule); it != values.end())
        out.emplace(schedule, SyncJSON::Object{{QStringLiteral("value"), it->second}});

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
                    out.emplace(key({book, map, name}), SyncJSON::Object{{QStringLiteral("value"), value}});
            }
            meta.erase(member);
        }
        meta.insert_or_assign(QStringLiteral("_exists"), SyncJSON::boolean(true));
        out.emplace(key({book, QStringLiteral("meta")}), std::move(meta));
    }
    return out;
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
