#pragma once
// Where the sync document meets the planner's settings, as pure work: the settings texts that a
// merged document stands for, checked with the planner's own readers; the values that reading
// a root's text gives; and, for an exchange, everything a write-back needs made ready on the
// thread pool (the texts, the journal and the local copy written beside their places, what the
// planner's readers make of the texts about to be replaced), so that the main thread only puts
// the files in place and writes the settings.
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "sync/model/sync_document.h"
#include "sync/sync_list_reading.h"
#include "sync/sync_local_store.h"

class PlannerSyncWriteBack {
public:
    using Texts = QHash<QString, QString>;
    // The canonical texts of the tasks of the last list written, by the task's value (which each
    // entry holds, so that its address stays its own): an unchanged task keeps its very value
    // from one snapshot to the next (SyncDocument::snapshot with record texts).
    struct TaskText {
        SyncJSON task;
        QString text;
        QByteArray escaped;  // the text escaped as the inside of a JSON string; made when asked for
    };
    using TaskTexts = QHash<const SyncJSON::Object*, TaskText>;

    // The settings texts of a snapshot, every synced root, each checked with its reader: a
    // failure (invalid data, or the catalog message) when one does not pass. `passedTasks`
    // holds the canonical texts of single tasks that passed before; it is brought up to date.
    // `taskSpans`, when given, receives where each task lies in the task list's text (none when
    // that text was not written task by task).
    // `taskTexts`, when given, holds the texts of the tasks written before; it is brought up to
    // date.
    static SyncResult<Texts> validatedSnapshot(const SyncJSON::Object& snapshot, QSet<QString>& passedTasks,
                                               SyncListReading::Spans* taskSpans = nullptr,
                                               TaskTexts* taskTexts = nullptr);
    // Whether the planner's own strict reader takes a root's text; an empty text means "no
    // data" for the timetable and the gradebooks.
    static bool rootDecodes(const QString& key, const QString& text);
    // The value a root's text stands for in a capture: blocked times take the fixed identifiers
    // of the default sleep periods.
    static SyncJSON capturedValue(const QString& key, const SyncJSON& value);
    // Whether a text holds "\u" anywhere (its reading may differ from the value it was written
    // from, so it is read again rather than remembered).
    static bool holdsUnicodeEscape(QStringView text);

    // The stored task list as last read: its text, Qt's reading of it when the whole text was
    // parsed, whether the text is known to be a JSON array, and where its elements lie in it
    // when that is known.
    struct StoredTasks {
        QString text;
        QJsonDocument parsed;
        bool isArray = false;
        std::optional<SyncListReading::Spans> spans;
    };
    // What the main thread hands over: copies of what the work reads and the caches it updates.
    struct Input {
        std::shared_ptr<const SyncDocument> merged;
        QSet<QString> passedTasks;
        QSet<QString> readableStoredTasks;
        std::shared_ptr<SyncRecordTexts> recordTexts;
        TaskTexts taskTexts;
        // The stored values of the synced roots (SyncSchema::keys() order), and the task list as
        // it was captured.
        QList<QVariant> stored;
        StoredTasks storedTasks;
        // Where the journal and the local copy are written: both are prepared beside their
        // places, for the main thread to put in place.
        QString journalPath;
        QString documentPath;
    };
    // A text that the write-back replaces, and whether its root's reader takes it.
    struct Verdict {
        QString text;
        bool readable = true;
    };
    struct Remembered {
        QString key;
        QString text;
        SyncJSON value;
        std::optional<SyncListReading> list;  // for a list root
    };
    struct Plan {
        SyncResult<Texts> texts = Texts();
        std::optional<SyncFailure> encodingFailure;
        QByteArray encoded;  // the document, as the local copy holds it
        SyncLocalStore::Prepared journal;
        SyncLocalStore::Prepared document;
        QHash<QString, Verdict> verdicts;
        // The values that reading the written texts gives, and whether capturing those texts
        // into the merged document would record nothing (it then need not be done).
        QList<Remembered> remembered;
        bool captureRecordsNothing = false;
        // The caches, brought up to date, for the main thread to take back.
        QSet<QString> passedTasks;
        QSet<QString> readableStoredTasks;
        std::shared_ptr<SyncRecordTexts> recordTexts;
        TaskTexts taskTexts;
        // The merged document's records with their texts.
        std::shared_ptr<const SyncKnownRecords> knownRecords;
    };
    static Plan prepare(Input input);

    // Whether the reader of `key` takes a stored `text`: the verdict made on the thread pool
    // when it judged this very text, else the reader, asked now. `readableStoredTasks`, when
    // given, holds the texts of single stored tasks that the strict reader took before; it is
    // brought up to date.
    static bool storedTextDecodes(const QString& key, const QString& text, const QHash<QString, Verdict>& verdicts,
                                  const StoredTasks& tasks, QSet<QString>* readableStoredTasks = nullptr);

private:
    // The canonical text of a task list, and where in it each task's text lies (start,
    // length); false on a number that JSON cannot hold.
    using TaskSpans = SyncListReading::Spans;
    static bool taskElementTexts(const SyncJSON& list, QString& text, TaskSpans& tasks, TaskTexts* taskTexts);
    // The task list's text escaped as the inside of a JSON string, joined from its tasks' escaped
    // texts (made for those that have none yet); nullopt unless every task is in `taskTexts`.
    static std::optional<QByteArray> escapedTaskList(const SyncJSON& list, TaskTexts& taskTexts);
    // Whether the planner's readers take a task list, read whole or task by task.
    static bool tasksPass(const QString& text);
    static bool tasksPass(const QString& text, const TaskSpans& tasks, QSet<QString>& passedTasks);
    // Whether the strict reader takes a stored task list that is known to be a JSON array,
    // judged task by task.
    // `spans`, when given, are the elements' places in it.
    static bool storedTasksDecode(QStringView text, const std::optional<SyncListReading::Spans>& spans,
                                  QSet<QString>& readableTasks);
    // Whether the strict reader takes every one of the tasks' texts, judged together; the texts
    // it took before (`readableTasks`, brought up to date) are not read again.
    static bool tasksDecode(const QList<QStringView>& tasks, QSet<QString>& readableTasks);
};
