#pragma once
// The quick reader of a stored task list. A planner keeps thousands of tasks, and building a JSON
// tree for them costs far more than reading them: this reader walks the text once and makes the
// tasks directly. It reads only the plain shape every writer of the list produces (an array of
// task objects with the known members and ordinary values) and gives up on anything else; the
// caller then reads the text with the general JSON reader. What it reads is exactly what the
// general reader would make of the same text.
#include <QByteArray>
#include <QHash>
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
// The instant storedDate(msecs) makes, in milliseconds since 1970-01-01 UTC, without making it;
// nothing exactly when storedDate gives nothing.
std::optional<qint64> storedInstantMSecs(qint64 msecs);

// The tasks of `text` as stored (blank titles included), or nullopt when the text is not in the
// plain shape (whatever the reason: the general reader decides then).
std::optional<QList<TodoItem>> readPlain(QStringView text, const FallbackID& fallbackID);

// What the quick pass notes of a task: where its object stands in the text, and what an index of
// open tasks by due day needs. The task itself is made only when asked for (readPlainTask).
struct PlainTask {
    qsizetype begin = 0;  // the task's object is the text's `length` characters from `begin`
    qsizetype length = 0;
    bool blankTitle = false;  // a title of white space only (the tolerant reader drops the task)
    bool isCompleted = false;
    // The due date as storedMSecs reads it (storedDate makes the instant): an index of thousands
    // of tasks needs only the number.
    std::optional<qint64> dueMSecs;
    std::optional<int> startMinutes;
    std::optional<int> endMinutes;
    QUuid id;  // for a task stored without one, the identifier made for it
    // Stored without an identifier and noted without a fallback maker: `id` is still to be made
    // (NotedFallbackIDs); `titleHash`, of its title, tells most such tasks apart without making
    // their JSON.
    bool idToMake = false;
    size_t titleHash = 0;
};

// The tasks of `text` checked exactly as readPlain reads them (nullopt exactly when it gives
// nullopt), but only noted: far less is made than the tasks themselves. Without `fallbackID`, a
// task stored without an identifier is noted with its identifier still to be made.
std::optional<QList<PlainTask>> scanPlain(QStringView text, const FallbackID& fallbackID);
// The task that `task` notes, as readPlain made it from the same `text`; nothing while its
// identifier is still to be made.
std::optional<TodoItem> readPlainTask(QStringView text, const PlainTask& task);

// The identifier of a task stored without one: from its content (QJsonDocument writes members
// sorted, so the name ignores key order and spacing) and how often the same content came before
// in the same text. One object per reading of a text, asked in list order.
class FallbackIDs {
public:
    QUuid next(const QJsonObject& object);

    // What the identifier is made of: the object's members, written compactly.
    static QByteArray content(const QJsonObject& object);
    // The identifier of the `occurrence`th task (from 0) of this content in a text.
    static QUuid make(const QByteArray& content, int occurrence);

private:
    QHash<QByteArray, int> m_occurrences;
};

// The identifiers a quick pass left to be made (PlainTask::idToMake), each what FallbackIDs gives
// the task when the whole text is read in order, made only for the tasks asked for: a planner with
// thousands of such tasks shows a few of them at first. One object per noted text.
class NotedFallbackIDs {
public:
    // Of `tasks[index]`, `tasks` being what scanPlain noted of `text` (in order; tasks with blank
    // titles may be left out, as none equals a task with a title); nothing when the object does
    // not read as JSON.
    std::optional<QUuid> of(QStringView text, const QList<PlainTask>& tasks, qsizetype index);

private:
    const QByteArray* content(QStringView text, const PlainTask& task, qsizetype index);

    bool m_grouped = false;
    QHash<size_t, QList<qsizetype>> m_byTitle;  // positions of the tasks to make, by title hash
    QHash<qsizetype, QByteArray> m_contents;    // made so far; empty for an object that did not read
};

}  // namespace todoitemreader
