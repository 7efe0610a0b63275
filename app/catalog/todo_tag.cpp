/*
 * Turns task labels into JSON text and back. Both readers share one strict pass that accepts the
 * whole array or nothing; the tolerant one then filters the result by name. Colours are written as
 * words, and the same words feed their hash. Storing encodes the new list and hands the strict
 * reader along as the test for the text already stored.
 */
#include "catalog/todo_tag.h"

#include <QHashFunctions>
#include <QSet>

#include "catalog/raw_value.h"
#include "catalog/record_json.h"
#include "platform/defaults/user_defaults.h"

using namespace recordjson;

QString rawValue(TodoTagColor color)
{
    switch (color) {
    case TodoTagColor::coral:
        return QStringLiteral("coral");
    case TodoTagColor::blue:
        return QStringLiteral("blue");
    case TodoTagColor::green:
        return QStringLiteral("green");
    case TodoTagColor::gold:
        return QStringLiteral("gold");
    case TodoTagColor::plum:
        return QStringLiteral("plum");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("coral");
}

std::optional<TodoTagColor> todoTagColorFromRawValue(const QString& raw)
{
    return caseWithText(kAllTodoTagColors, raw, [](auto value) { return rawValue(value); });
}

TodoTagColor suggestedTodoTagColor(int count)
{
    // A negative count (never passed on purpose) still lands on a colour instead of outside
    // the table.
    const int n = int(kAllTodoTagColors.size());
    // The inner remainder keeps the sign of count, so n is added before the second one: -1 gives
    // -1, then 4, plum; 7 gives 2, then 7 % 5 = 2, green.
    return kAllTodoTagColors[size_t(((count % n) + n) % n)];
}

size_t qHash(TodoTagColor color, size_t seed)
{
    return qHash(rawValue(color), seed);
}

std::optional<QList<TodoTag>> TodoTag::decodeStrict(const QString& json)
{
    const auto elements = parseArray(json);
    if (!elements)
        return std::nullopt;
    QList<TodoTag> tags;
    tags.reserve(elements->size());
    for (const QJsonValue& element : *elements) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const auto id = uuidField(object, QStringLiteral("id"));
        const auto name = stringField(object, QStringLiteral("name"));
        const auto colorName = stringField(object, QStringLiteral("color"));
        // One incomplete element rejects the whole list, so decode then returns no tags at all.
        if (!id.value || !name.value || !colorName.value)
            return std::nullopt;
        const auto color = todoTagColorFromRawValue(*colorName.value);
        if (!color)
            return std::nullopt;
        tags.append({*id.value, *name.value, *color});
    }
    return tags;
}

QList<TodoTag> TodoTag::decode(const QString& json)
{
    QList<TodoTag> result;
    QSet<QString> seen;
    for (const TodoTag& tag : decodeStrict(json).value_or(QList<TodoTag>{})) {
        // QString::toLower is the locale-independent Unicode mapping.
        const QString key = tag.name.trimmed().toLower();
        // "Home " and "home" share the key "home", so only the earlier one stays.
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        result.append(tag);
    }
    return result;
}

QString TodoTag::encode(const QList<TodoTag>& tags)
{
    QStringList written;
    written.reserve(tags.size());
    for (const TodoTag& tag : tags) {
        written.append(ObjectWriter()
                           .member(QStringLiteral("id"), uuid(tag.id))
                           .member(QStringLiteral("name"), quoted(tag.name))
                           .member(QStringLiteral("color"), quoted(rawValue(tag.color)))
                           .text());
    }
    return array(written);
}

void TodoTag::store(platform::UserDefaults& defaults, const QString& key, const QList<TodoTag>& tags)
{
    const QString text = encode(tags);
    // The check uses decodeStrict because decode returns an empty list both for "[]" and for text
    // it cannot read.
    defaults.storeRecordText(key, text, [](const QString& stored) { return decodeStrict(stored).has_value(); });
}

size_t qHash(const TodoTag& tag, size_t seed)
{
    // Covers the same three fields as the defaulted ==, so equal tags hash alike.
    return qHashMulti(seed, tag.id, tag.name, tag.color);
}
