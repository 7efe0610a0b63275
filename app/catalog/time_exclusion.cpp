/*
 * Reads, checks and writes the list of blocked weekly time ranges. Reading has two levels:
 * `decodeStrict` checks only the shape of the JSON and fails as a whole on one bad element, while
 * `decode` builds on it and then drops entries whose values `isValid` refuses. Writing does no
 * checking, so an out-of-range entry survives a strict round trip.
 */
#include "catalog/time_exclusion.h"

#include <QHashFunctions>
#include <algorithm>

#include "catalog/record_json.h"
#include "platform/defaults/user_defaults.h"

using namespace recordjson;

bool TimeExclusion::isValid() const
{
    if (weekdays.isEmpty())
        return false;
    for (int weekday : weekdays) {
        if (weekday < 1 || weekday >= 8)
            return false;
    }
    if (startMinutes < 0 || startMinutes > 1439)
        return false;
    if (startMinutes >= endMinutes)
        return false;
    // With start at least 0 and below end, only the upper bound can still fail here. 1320 to 1440
    // passes; 1380 to 420, a range across midnight, has already failed the order test.
    return endMinutes >= 1 && endMinutes <= 1440;
}

namespace {

std::optional<TimeExclusion> readEntry(const QJsonValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const auto id = uuidField(object, QStringLiteral("id"));
    const auto label = stringField(object, QStringLiteral("label"));
    const auto weekdays = arrayField(object, QStringLiteral("weekdays"));
    const auto start = intField(object, QStringLiteral("startMinutes"));
    const auto end = intField(object, QStringLiteral("endMinutes"));
    // Only the label may be absent, so it is tested for a type error alone. The others need a
    // value, which refuses missing, null and mistyped members together.
    if (!id.value || label.typeError || !weekdays.value || !start.value || !end.value)
        return std::nullopt;
    TimeExclusion entry;
    entry.id = *id.value;
    entry.label = label.value;
    // The set folds repeated days: [2, 2, 3] becomes {2, 3}. A day such as 9 is kept here and
    // refused later by `isValid`.
    for (const QJsonValue& day : *weekdays.value) {
        const auto number = wholeNumber(day);
        if (!number)
            return std::nullopt;
        entry.weekdays.insert(*number);
    }
    entry.startMinutes = *start.value;
    entry.endMinutes = *end.value;
    return entry;
}

}  // namespace

std::optional<QList<TimeExclusion>> TimeExclusion::decodeStrict(const QString& text)
{
    const auto elements = parseArray(text);
    if (!elements)
        return std::nullopt;
    QList<TimeExclusion> list;
    list.reserve(elements->size());
    for (const QJsonValue& element : *elements) {
        auto entry = readEntry(element);
        if (!entry)
            return std::nullopt;
        list.append(std::move(*entry));
    }
    return list;
}

QList<TimeExclusion> TimeExclusion::decode(const QString& text)
{
    // Text that does not decode and a stored "[]" both end as the empty list; a caller that must
    // tell them apart needs `decodeStrict`.
    QList<TimeExclusion> list = decodeStrict(text).value_or(QList<TimeExclusion>{});
    list.removeIf([](const TimeExclusion& entry) { return !entry.isValid(); });
    return list;
}

QString TimeExclusion::encode(const QList<TimeExclusion>& list)
{
    QStringList written;
    written.reserve(list.size());
    for (const TimeExclusion& entry : list) {
        // A set has no fixed iteration order, so the days are sorted to make equal sets give equal
        // text.
        QList<int> days(entry.weekdays.cbegin(), entry.weekdays.cend());
        std::sort(days.begin(), days.end());
        QStringList dayTexts;
        for (int day : days)
            dayTexts.append(integer(day));
        ObjectWriter object;
        object.member(QStringLiteral("id"), uuid(entry.id));
        if (entry.label)
            object.member(QStringLiteral("label"), quoted(*entry.label));
        object.member(QStringLiteral("weekdays"), array(dayTexts))
            .member(QStringLiteral("startMinutes"), integer(entry.startMinutes))
            .member(QStringLiteral("endMinutes"), integer(entry.endMinutes));
        written.append(object.text());
    }
    return array(written);
}

void TimeExclusion::store(platform::UserDefaults& defaults, const QString& key,
                          const QList<TimeExclusion>& list)
{
    const QString text = encode(list);
    // The strict test is used so that a list with out-of-range entries still counts as readable.
    defaults.storeRecordText(key, text, [](const QString& stored) { return decodeStrict(stored).has_value(); });
}

QList<TimeExclusion> TimeExclusion::defaultSleepPeriods()
{
    // Sleep from 22:00 to 08:00 crosses midnight, which one entry cannot express because start
    // must be below end, hence 0 to 480 and 1320 to 1440.
    const QSet<int> everyDay{1, 2, 3, 4, 5, 6, 7};
    const QString sleep = QStringLiteral("Sleep");
    return {
        TimeExclusion{QUuid::fromString(QStringLiteral("AF682C4A-A0F3-4F86-BFD4-C07028F08000")), sleep,
                      everyDay, 0, 480},
        TimeExclusion{QUuid::fromString(QStringLiteral("AF682C4A-A0F3-4F86-BFD4-C07028F22000")), sleep,
                      everyDay, 1320, 1440},
    };
}

size_t qHash(const TimeExclusion& e, size_t seed)
{
    // Presence is hashed along with the text, so an absent label and an empty one normally hash
    // apart, as they compare unequal.
    const size_t labelHash = e.label ? qHashMulti(seed, true, *e.label) : qHash(false, seed);
    return qHashMulti(seed, e.id, labelHash, e.weekdays, e.startMinutes, e.endMinutes);
}
