#pragma once
// The edits of the blocked-times page as pure list operations. Rows are found again by
// identifier at every edit, never by the position they had when they were built, so a list that
// changed underneath (a sync write-back, a delete still animating) never gets the wrong record.
// Two stored records may share an identifier; a row then also carries which of them it shows.
#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>
#include <optional>

#include "catalog/time_exclusion.h"

namespace BlockedTimes {

// Which record a row stands for: the `occurrence`-th (from 0) record with `id`, in list order.
struct RowKey {
    QUuid id;
    int occurrence = 0;
    friend bool operator==(const RowKey&, const RowKey&) = default;
};

// The keys of the rows for `list`, one per record, in list order.
QList<RowKey> rowKeys(const QList<TimeExclusion>& list);
// The record a key names now; none when it has gone.
std::optional<TimeExclusion> find(const QList<TimeExclusion>& list, const RowKey& key);

// Noon to 1 PM on every day, without a label.
TimeExclusion newBlockedTime(const QUuid& id = QUuid::createUuid());
// `list` with `added` at the end.
QList<TimeExclusion> adding(QList<TimeExclusion> list, const TimeExclusion& added);
// `list` without every record with `id` (the others keep their order).
QList<TimeExclusion> removing(QList<TimeExclusion> list, const QUuid& id);
// `list` with the record `key` names replaced by `edited`; none when that record has gone (the
// edit is dropped then). The identifier never changes.
std::optional<QList<TimeExclusion>> replacing(QList<TimeExclusion> list, const RowKey& key, TimeExclusion edited);

// The count in the header, a whole number in `locale`.
QString countText(qsizetype count, const QLocale& locale = QLocale());

}  // namespace BlockedTimes
