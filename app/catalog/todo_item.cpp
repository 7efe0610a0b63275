/*
 * Converts the task list between memory and JSON text, and words and checks the time block of a
 * task. Reading tries the plain reader first and falls back to a JSON tree, where `readItem`
 * checks each task; `decode` then drops tasks with blank titles. Writing appends each task
 * straight into one buffer, and a date that cannot be written fails the whole list. `store`
 * therefore writes only a list that was encoded completely.
 */
#include "catalog/todo_item.h"

#include <QHash>
#include <QHashFunctions>
#include <algorithm>

#include "catalog/record_json.h"
#include "catalog/todo_item_reader.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/dates.h"

using namespace recordjson;

namespace {

Field<QDateTime> dateField(const QJsonObject& object, const QString& key)
{
    const auto seconds = doubleField(object, key);
    if (seconds.typeError)
        return Field<QDateTime>::error();
    if (!seconds.value)
        return Field<QDateTime>::absent();
    // A number that cannot be turned into a stored date reads as absent, not as a type error. Such
    // a number costs the task its date but does not make the whole list undecodable.
    const std::optional<qint64> msecs = todoitemreader::storedMSecs(*seconds.value);
    const std::optional<QDateTime> date = msecs ? todoitemreader::storedDate(*msecs) : std::nullopt;
    return date ? Field<QDateTime>::of(*date) : Field<QDateTime>::absent();
}

// One task object; `fallbackID` stands in for a missing or null "id".
std::optional<TodoItem> readItem(const QJsonObject& object, const QUuid& fallbackID)
{
    const auto id = uuidField(object, QStringLiteral("id"));
    const auto title = stringField(object, QStringLiteral("title"));
    const auto isCompleted = boolField(object, QStringLiteral("isCompleted"));
    const auto courseID = stringField(object, QStringLiteral("courseID"));
    const auto dueDate = dateField(object, QStringLiteral("dueDate"));
    const auto start = intField(object, QStringLiteral("startMinutes"));
    const auto end = intField(object, QStringLiteral("endMinutes"));
    const auto completedAt = dateField(object, QStringLiteral("completedAt"));
    const auto tags = arrayField(object, QStringLiteral("tags"));
    // Only the title is required. The other members may be missing or null, so they are tested for
    // a type error alone and get their defaults below.
    if (id.typeError || !title.value || isCompleted.typeError || courseID.typeError || dueDate.typeError
        || start.typeError || end.typeError || completedAt.typeError || tags.typeError)
        return std::nullopt;

    // Every member named: the identifier's default (a random one) is never drawn.
    TodoItem item{.id = id.value.value_or(fallbackID),
                  .title = *title.value,
                  .isCompleted = isCompleted.value.value_or(false),
                  .courseID = courseID.value,
                  .dueDate = dueDate.value,
                  .startMinutes = start.value,
                  .endMinutes = end.value,
                  .completedAt = completedAt.value,
                  .tags = {}};
    // Missing or null "tags" leaves the list empty, but a null inside the array is not a string
    // and refuses the task.
    if (tags.value) {
        for (const QJsonValue& tag : *tags.value) {
            if (!tag.isString())
                return std::nullopt;
            item.tags.append(tag.toString());
        }
    }
    return item;
}

}  // namespace

using todoitemreader::FallbackIDs;

std::optional<QList<TodoItem>> TodoItem::decodeStrict(const QString& json)
{
    // The common case, a list as the writers write it, is read without a JSON tree.
    FallbackIDs quickIDs;
    // An empty optional from the plain reader is no verdict on the text; it only sends the text on
    // to the tree. A list with no tasks is still a result and returns here. The tree pass makes
    // its own `FallbackIDs`, so identifiers drawn in an abandoned first pass do not influence it.
    if (auto items = todoitemreader::readPlain(json, [&](const QJsonObject& object) { return quickIDs.next(object); }))
        return items;
    const auto elements = parseArray(json);
    if (!elements)
        return std::nullopt;
    return decodeStrict(*elements);
}

std::optional<QList<TodoItem>> TodoItem::decodeStrict(const QJsonArray& elements)
{
    QList<TodoItem> items;
    items.reserve(elements.size());
    // Identical id-less tasks still get distinct identifiers, and inserting other tasks does not
    // change them.
    FallbackIDs fallbackIDs;
    for (const QJsonValue& element : elements) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        QUuid fallbackID;
        const QJsonValue storedID = object.value(QStringLiteral("id"));
        // A fallback is drawn only for a task without an id. For a malformed id `fallbackID` stays
        // null, but `readItem` then refuses the task, so the null never ends up in an item.
        if (storedID.isUndefined() || storedID.isNull())
            fallbackID = fallbackIDs.next(object);
        auto item = readItem(object, fallbackID);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

QList<TodoItem> TodoItem::decode(const QString& json)
{
    return decode(decodeStrict(json));
}

QList<TodoItem> TodoItem::decode(std::optional<QList<TodoItem>> strict)
{
    QList<TodoItem> items = std::move(strict).value_or(QList<TodoItem>{});
    // A title of white space only is blank (what trimming would leave empty), found without a copy.
    items.removeIf([](const TodoItem& item) {
        // An empty title counts as blank too, since `all_of` holds for an empty range. A title
        // such as " a " stays, with its spaces untouched.
        return std::all_of(item.title.cbegin(), item.title.cend(), [](QChar c) { return c.isSpace(); });
    });
    return items;
}

namespace {

using recordjson::appendInteger;
using recordjson::appendQuoted;
using recordjson::appendUuid;

// Seconds since the reference epoch (platform::referenceSeconds, with the epoch's instant taken
// once), kept within the stored range: a date past it is written as the range's end, which every
// reader reads back. False for a date that cannot be written.
bool appendDate(QString& out, const QDateTime& date)
{
    static const qint64 epoch = platform::referenceEpoch().toMSecsSinceEpoch();
    if (!date.isValid())
        return false;
    // Dividing by 1000.0 keeps the milliseconds: a date 1500 ms after the epoch is written as 1.5.
    const auto seconds = platform::storableReferenceSeconds(double(date.toMSecsSinceEpoch() - epoch) / 1000.0);
    return seconds && recordjson::appendNumber(out, *seconds);
}

// One task as a JSON object: keys in field order, absent optionals left out.
bool appendItem(QString& out, const TodoItem& item)
{
    // The identifier always comes first, so each later member can carry its own leading comma, and
    // leaving out an optional one never leaves a stray comma. The keys are plain literals that
    // need no escaping; title, course and tags are free text and go through `appendQuoted`.
    out.append(QLatin1StringView("{\"id\":"));
    appendUuid(out, item.id);
    out.append(QLatin1StringView(",\"title\":"));
    appendQuoted(out, item.title);
    out.append(item.isCompleted ? QLatin1StringView(",\"isCompleted\":true") : QLatin1StringView(",\"isCompleted\":false"));
    if (item.courseID) {
        out.append(QLatin1StringView(",\"courseID\":"));
        appendQuoted(out, *item.courseID);
    }
    if (item.dueDate) {
        out.append(QLatin1StringView(",\"dueDate\":"));
        // Returning here leaves the text written so far in `out`, ending in an unfinished member.
        // Whoever owns the buffer must discard it or cut it back.
        if (!appendDate(out, *item.dueDate))
            return false;
    }
    if (item.startMinutes) {
        out.append(QLatin1StringView(",\"startMinutes\":"));
        appendInteger(out, *item.startMinutes);
    }
    if (item.endMinutes) {
        out.append(QLatin1StringView(",\"endMinutes\":"));
        appendInteger(out, *item.endMinutes);
    }
    if (item.completedAt) {
        out.append(QLatin1StringView(",\"completedAt\":"));
        if (!appendDate(out, *item.completedAt))
            return false;
    }
    // Tags are written even when there are none, as "tags":[], unlike the optional members above.
    out.append(QLatin1StringView(",\"tags\":["));
    for (qsizetype i = 0; i < item.tags.size(); ++i) {
        if (i > 0)
            out += u',';
        appendQuoted(out, item.tags[i]);
    }
    out.append(QLatin1StringView("]}"));
    return true;
}

}  // namespace

std::optional<QString> TodoItem::encodeStrict(const QList<TodoItem>& items)
{
    QString out;
    // About what a task with a course, a date and two tags takes.
    out.reserve(2 + items.size() * 200);
    out += u'[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u',';
        // One unwritable date gives up the whole list, and the half-written local buffer goes with
        // it.
        if (!appendItem(out, items[i]))
            return std::nullopt;
    }
    out += u']';
    return out;
}

bool TodoItem::appendEncoded(QString& out, const TodoItem& item)
{
    // Adds neither brackets nor a comma between tasks; the caller supplies them. On false, `out`
    // still holds the partial task.
    return appendItem(out, item);
}

QString TodoItem::encode(const QList<TodoItem>& items)
{
    // A failed encoding looks the same as an empty list here, so `store` uses `encodeStrict`
    // instead.
    return encodeStrict(items).value_or(QStringLiteral("[]"));
}

void TodoItem::store(platform::UserDefaults& defaults, const QString& key, const QList<TodoItem>& items,
                     const std::function<bool(const QString&)>& decodes)
{
    const auto text = encodeStrict(items);
    // When a date cannot be written, the text already stored is left as it was.
    if (!text)
        return;
    // An empty `decodes` function selects the strict decoder as the test of whether the old text
    // is readable.
    defaults.storeRecordText(key, *text,
                             decodes ? decodes : [](const QString& stored) { return decodeStrict(stored).has_value(); });
}

QString TodoItem::timeLabel(int minutes)
{
    // The end of the day is handled first: hour 24 would otherwise come out below as "12 PM".
    if (minutes == 1440)
        return QStringLiteral("midnight");
    const int hour = minutes / 60;
    const int minute = minutes % 60;
    // Hours 0 and 12 both leave 0 and are shown as 12. So 805 is hour 13, minute 25, and reads
    // "1:25 PM".
    int clockHour = hour % 12;
    if (clockHour == 0)
        clockHour = 12;
    const QString suffix = minutes < 720 ? QStringLiteral("AM") : QStringLiteral("PM");
    if (minute == 0)
        return QStringLiteral("%1 %2").arg(clockHour).arg(suffix);
    // The minute is padded to two digits: 545 reads "9:05 AM".
    return QStringLiteral("%1:%2 %3").arg(clockHour).arg(minute, 2, 10, QLatin1Char('0')).arg(suffix);
}

bool TodoItem::hasValidTimeBlock() const
{
    return isValidTimeBlock(startMinutes, endMinutes);
}

bool TodoItem::isValidTimeBlock(std::optional<int> startMinutes, std::optional<int> endMinutes)
{
    if (!startMinutes || !endMinutes)
        return false;
    const int start = *startMinutes;
    const int end = *endMinutes;
    // The last possible block is 1439 to 1440. Equal ends, such as 540 and 540, are refused.
    return start >= 0 && start <= 1439 && end >= 1 && end <= 1440 && start < end;
}

std::optional<QString> TodoItem::timeRangeText() const
{
    if (!hasValidTimeBlock())
        return std::nullopt;
    // Both optionals hold a value once the block has proved valid, so they can be dereferenced.
    // 540 and 1440 give "9 AM–midnight".
    return timeLabel(*startMinutes) + QChar(0x2013) + timeLabel(*endMinutes);
}

size_t qHash(const TodoItem& item, size_t seed)
{
    // Hashing presence together with the value normally keeps a start at minute 0 apart from no
    // start at all.
    const auto optionalHash = [seed](const auto& value) -> size_t {
        return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
    };
    return qHashMulti(seed, item.id, item.title, item.isCompleted, optionalHash(item.courseID),
                      optionalHash(item.dueDate), optionalHash(item.startMinutes),
                      optionalHash(item.endMinutes), optionalHash(item.completedAt), item.tags);
}
