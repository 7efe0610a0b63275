/*
 * Edits take a list by value and return the changed copy, so the caller's own list stays as it
 * was. rowKeys numbers the records that share an identifier, and indexOf repeats that count to
 * find a key's record, so both must walk the list in the same order.
 */
#include "settings/model/blocked_times.h"

namespace BlockedTimes {

QList<RowKey> rowKeys(const QList<TimeExclusion>& list)
{
    QList<RowKey> keys;
    keys.reserve(list.size());
    for (const TimeExclusion& e : list) {
        // Counts the earlier keys with this identifier: records A, B, A get occurrences 0, 0 and
        // 1.
        int seen = 0;
        for (const RowKey& k : keys)
            seen += k.id == e.id ? 1 : 0;
        keys.append({e.id, seen});
    }
    return keys;
}

namespace {

qsizetype indexOf(const QList<TimeExclusion>& list, const RowKey& key)
{
    int seen = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id != key.id)
            continue;
        // Tested before counting, so occurrence 0 matches the first record with the identifier.
        if (seen == key.occurrence)
            return i;
        ++seen;
    }
    return -1;
}

}  // namespace

std::optional<TimeExclusion> find(const QList<TimeExclusion>& list, const RowKey& key)
{
    const qsizetype i = indexOf(list, key);
    if (i < 0)
        return std::nullopt;
    return list[i];
}

TimeExclusion newBlockedTime(const QUuid& id)
{
    TimeExclusion e;
    e.id = id;
    e.label = std::nullopt;
    e.weekdays = {1, 2, 3, 4, 5, 6, 7};
    // Minutes from midnight: 12 × 60 = 720 and 13 × 60 = 780.
    e.startMinutes = 720;
    e.endMinutes = 780;
    return e;
}

QList<TimeExclusion> adding(QList<TimeExclusion> list, const TimeExclusion& added)
{
    list.append(added);
    return list;
}

QList<TimeExclusion> removing(QList<TimeExclusion> list, const QUuid& id)
{
    list.removeIf([&](const TimeExclusion& e) { return e.id == id; });
    return list;
}

std::optional<QList<TimeExclusion>> replacing(QList<TimeExclusion> list, const RowKey& key, TimeExclusion edited)
{
    const qsizetype i = indexOf(list, key);
    if (i < 0)
        return std::nullopt;
    // Overwrites whatever identifier the edit carries, so the row's key still finds the record
    // afterwards.
    edited.id = key.id;
    list[i] = std::move(edited);
    return list;
}

QString countText(qsizetype count, const QLocale& locale)
{
    return locale.toString(qint64(count));
}

}  // namespace BlockedTimes
