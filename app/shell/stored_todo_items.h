#pragma once
// The stored task list as the planner reads it: decoded once for each stored text and shared by
// every reader, with its open tasks indexed by the local day they are due, so that a page showing
// one week or one month reads only the tasks of those days however many are stored.
//
// A text in the writers' plain shape is first only checked and noted (todoitemreader::scanPlain):
// the index needs no more, and the tasks of the days a page shows are made one by one. The whole
// list is made when it is first asked for, unless the task writer's background reading of the
// same text hands it over first. (The window's first frame, which shows one week, then
// waits for no list of thousands of tasks.)
//
// A start need not even check the list: a small start index, kept in the cache folder and written
// whenever the list is known whole, holds of the open tasks what the first pages ask (due day,
// time block, where the task stands in the settings file's bytes). While the settings file holds
// exactly the bytes it was made of (their length and hash, the time zone with the offsets it had
// then, and the index's format agree), the settings' reader keeps the list's value undecoded and
// the answers come from the index, each task the pages show made from its own bytes. Anything
// else takes the usual way.
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <optional>

#include "catalog/todo_item.h"
#include "catalog/todo_item_reader.h"
#include "platform/defaults/ini_file.h"

class StoredTodoItems {
public:
    // Days are the local days of `zone`.
    explicit StoredTodoItems(QTimeZone zone);

    // Takes `text` as the stored text; it is decoded (tolerantly, as TodoItem::decode) only when it
    // differs from the text taken last.
    void follow(const QString& text);
    // Starts the quick pass over a long `text` on the background pool, for the next follow() of
    // the same text (by any object) to take instead of making it: a start reads the stored list
    // while the window's fonts load (where a second core can take the pass; with one, nothing is
    // started). A pass not done by then is given up, not waited for. A later text replaces the one
    // waiting.
    static void scanAhead(const QString& text);
    // Takes `text`, just written by this process, with the tasks TodoItem::decode reads from it
    // (which the writer knows), instead of decoding it.
    void adopt(const QString& text, QList<TodoItem> items);
    // Takes `items`, what TodoItem::decode reads from the text taken last, made elsewhere (on the
    // background pool), unless the list is made already; whether it was taken.
    bool provide(const QList<TodoItem>& items);
    // Whether the list of the text is made (items() costs nothing more).
    bool hasItems() const { return m_made; }
    // The tasks of the text, as TodoItem::decode gives them.
    const QList<TodoItem>& items() const;
    // The text decodes strictly (TodoItem::decodeStrict): a write may replace it without keeping it.
    bool isReadable() const { return m_readable; }
    // Raised for every new text.
    quint64 revision() const { return m_revision; }

    // The start index's file in the application's cache folder.
    static QString startIndexPath();
    // Reads the start index at `path`, made for the list stored under `key`; when it is sound and
    // made for the system's time zone, the settings' reader is told to hold that value undecoded
    // should its bytes be the indexed ones. Called before the settings are opened; a later call
    // replaces it. `path` is also where refreshStartIndex() writes.
    static void prepareStart(const QString& path, const QString& key);
    // The same for days in `zone` (the system's above): an index made with other rules for the
    // zone (another id, or the same id with other offsets) is not used.
    static void prepareStart(const QString& path, const QString& key, const QTimeZone& zone);
    // Writes the start index of `text` (the stored list, known whole) for days in `zone` on the
    // background pool, to the path prepareStart was given (nothing without one). A later text
    // supersedes one not written yet.
    static void refreshStartIndex(const QString& text, const QTimeZone& zone);
    // Returns once every write refreshStartIndex started has ended (for the end of the process).
    static void waitForStartIndexWrites();
    // Whether prepareStart was given a path to write to.
    static bool startIndexWanted();
    // Writes the start index of the stored `text` for days in `zone` to `path`, atomically (a
    // link there is replaced, never written through; a FIFO or anything else that is no regular
    // file stays, and nothing is written). False when the text is not in the shape both fast
    // readers take, or the write failed. Pure work: any thread.
    static bool writeStartIndex(const QString& path, const QString& text, const QTimeZone& zone);
    // Takes the stored list held undecoded in the settings (`held`), answering from the index
    // prepareStart read; true when this follows `held` (already, or now), false when the index
    // does not fit it (the caller then follows the decoded text).
    bool followHeld(const platform::inifile::HeldValue& held);
    // Whether the list taken last was answered from the start index.
    bool followsHeld() const { return m_heldMode; }

    // What the start index notes of an open task.
    struct IndexedTask {
        qsizetype position = 0;  // in items()
        qsizetype begin = 0;     // its object's bytes within the settings value's
        qsizetype length = 0;
        std::optional<QDate> dueDay;
        std::optional<int> startMinutes;
        std::optional<int> endMinutes;
        QUuid id;  // the identifier made for it when it is stored without one, else null
    };

    // Open tasks with a valid time block (start in 0…1439, end in 1…1440, start before end), in
    // stored order.
    const QList<TodoItem>& scheduled();
    // Those of them due on one of `days`, in stored order.
    QList<TodoItem> scheduledDueOn(const QList<QDate>& days);
    // How many scheduledDueOn(days) gives, without making them.
    qsizetype scheduledCountDueOn(const QList<QDate>& days);
    // How many scheduledDueOn(days) gives and the sum of their lengths (end minus start minutes),
    // without making them: a week's summary needs no more than these two numbers.
    struct ScheduledTotals {
        qsizetype count = 0;
        qint64 minutes = 0;
        friend bool operator==(const ScheduledTotals&, const ScheduledTotals&) = default;
    };
    ScheduledTotals scheduledTotalsDueOn(const QList<QDate>& days);
    // Open tasks with a due date on a day from `first` through `last`, in stored order.
    QList<TodoItem> openDueBetween(const QDate& first, const QDate& last);
    // Open tasks with a due date on `first` or any later day, in stored order.
    QList<TodoItem> openDueFrom(const QDate& first);

private:
    // A new text: its revision, and nothing indexed of it yet.
    void takeText(const QString& text);
    void buildIndex();
    QList<qsizetype> scheduledIndicesDueOn(const QList<QDate>& days);
    QList<TodoItem> pick(QList<qsizetype> indices) const;
    // The text taken last: the held list's, decoded, while it is held.
    QString currentText() const;
    std::optional<TodoItem> pickHeld(qsizetype position) const;
    const IndexedTask* heldTask(qsizetype position) const;
    QList<TodoItem> openDue(const QDate& first, const std::optional<QDate>& last);

    QTimeZone m_zone;
    QString m_text;
    bool m_followed = false;
    bool m_readable = true;
    quint64 m_revision = 0;
    // The tasks as the quick pass noted them (blank titles left out, so positions are those of
    // items()); empty once the list is made, or when the text is not in the plain shape.
    mutable QList<todoitemreader::PlainTask> m_noted;
    // The noted tasks made so far, by position: the pages of one start ask for the same week's
    // tasks several times (summary, day strip, rows), and each is read from the text once.
    mutable QHash<qsizetype, TodoItem> m_picked;
    mutable todoitemreader::NotedFallbackIDs m_fallbackIDs;  // of the noted tasks stored without one
    mutable bool m_made = true;
    mutable QList<TodoItem> m_items;
    // Answering from the start index: the held value and the index's open tasks (by position).
    bool m_heldMode = false;
    platform::inifile::HeldValue m_held;
    QList<IndexedTask> m_heldTasks;

    // Built on the first question after a new text.
    bool m_indexed = false;
    bool m_scheduledMade = false;
    QList<qsizetype> m_scheduledAt;                   // positions in items()
    QList<TodoItem> m_scheduled;
    QMap<QDate, QList<qsizetype>> m_openByDay;       // positions in items()
    QHash<QDate, QList<qsizetype>> m_scheduledByDay;  // positions in items()
};
