#pragma once
// The quick reader of a stored task list. A planner keeps thousands of tasks, and building a JSON
// tree for them costs far more than reading them: this reader walks the text once and makes the
// tasks directly. It reads only the plain shape every writer of the list produces (an array of
// task objects with the known members and ordinary values) and gives up on anything else; the
// caller then reads the text with the general JSON reader. What it reads is exactly what the
// general reader would make of the same text.
#include <QJsonObject>
#include <QList>
#include <QStringView>
#include <functional>
#include <optional>

#include "catalog/todo_item.h"

namespace todoitemreader {

// The identifier for a task stored without one, from its members; called in list order (the caller
// counts repeated tasks).
using FallbackID = std::function<QUuid(const QJsonObject& object)>;

// A stored date (seconds since 2001) in milliseconds: any finite number reads, clamped to the
// stored range; nothing for NaN and infinities.
std::optional<qint64> storedMSecs(double seconds);
// The instant `msecs` after the reference epoch, as platform::dateFromReferenceSeconds makes it;
// nothing when no date can be made of it.
std::optional<QDateTime> storedDate(qint64 msecs);

// The tasks of `text` as stored (blank titles included), or nullopt when the text is not in the
// plain shape (whatever the reason: the general reader decides then).
std::optional<QList<TodoItem>> readPlain(QStringView text, const FallbackID& fallbackID);

}  // namespace todoitemreader
