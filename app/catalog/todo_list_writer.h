#pragma once
// Writes the stored task list again after an edit. An edit changes one task of thousands, so the
// writer keeps each task's text with the task: a write encodes only the tasks that changed and
// joins the texts of the rest, and it tells what a read of the written text gives back (reading
// only the tasks it encoded), so the text need not be read again.
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "catalog/todo_item.h"

class TodoListWriter {
public:
    struct Written {
        // Exactly TodoItem::encodeStrict of the tasks.
        QString text;
        // What TodoItem::decode reads from `text`, or nullopt when a task's text does not read
        // back strictly on its own (the caller then reads the whole text, as before).
        std::optional<QList<TodoItem>> readBack;
        // The text this writer kept from before, handed out for the caller to let go where it
        // suits: it may be the last copy of megabytes, and freeing those here can cost more than
        // the write itself.
        QString replaced;
    };

    // What the writer learns from a stored text: made by prepare (on any thread), taken by take.
    struct Seed;

    // Memory for the next write's text and list, made ready on another thread. A write makes a
    // text of megabytes (and, when a task reads back otherwise than it was given, a copy of the
    // list): memory the process has not used yet costs far more to touch, page by page, than the
    // copying itself, so the writer takes room made (and touched) beforehand when it has some.
    struct Room {
        QString text;            // empty, with its capacity touched
        QList<TodoItem> items;   // empty, with its capacity touched
    };
    // How much room the next write wants: characters of text and tasks; 0 for what it has.
    struct RoomWanted {
        qsizetype textSize = 0;
        qsizetype count = 0;
        bool isEmpty() const { return textSize == 0 && count == 0; }
    };
    // The room wanted, made (on any thread).
    static Room makeRoom(RoomWanted wanted);
    RoomWanted roomWanted() const;
    // Takes what the writer wants of `room`.
    void give(Room room);

    // Takes a stored text and what TodoItem::decode read from it. When the text is exactly what
    // this writer writes for those tasks, each of them is known to read back as itself; else the
    // writer's own text for them is read once, whole.
    void seed(const QString& text, const QList<TodoItem>& items);
    // seed in two halves: the work, which touches nothing of the writer's, and taking its result.
    // `ahead`: made on another thread ahead of the writes, with room for the first one (see Room)
    // and where each task stands.
    static Seed prepare(const QString& text, const QList<TodoItem>& items, bool ahead = false);
    void take(Seed seed);
    // nullopt when the list cannot be written (TodoItem::encodeStrict gives nullopt). An edit is
    // mostly a copy of the list last written or seeded (or handed out as read back) with a few
    // tasks changed: its unchanged tasks share their texts and dates with the writer's, which
    // tells them apart quickly, and the list read back is the one given unless a task reads back
    // otherwise.
    std::optional<Written> write(const QList<TodoItem>& items);

private:
    // What a read of a task's text gives: the task as held in m_items (exactly, date zones
    // included), nothing (the reader drops a blank title), or not known yet.
    enum class ReadBack : quint8 { unknown, item, dropped };
    struct Span {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    // Where the last list's task `id` stands, from `from` on; -1 when it is not there.
    qsizetype find(const QUuid& id, qsizetype from);
    // Learns what a read of `text` gives, taking the read task for `item` (and saying so in
    // `replaced`) when it differs but writes the same text; false when the text does not read back
    // on its own.
    static bool readBack(TodoItem& item, QStringView text, ReadBack& state, bool& replaced);
    // The same for every task of a whole written list at once.
    static bool readBack(QList<TodoItem>& items, const QString& text, const QList<Span>& spans,
                         QList<ReadBack>& states);
    void forget();

    // The last list seeded or written, in its order: the tasks (shared with the list handed out),
    // the text this writer writes for them, where each task's object stands in it, and what a read
    // of that object gives.
    QList<TodoItem> m_items;
    QString m_text;
    QList<Span> m_spans;
    QList<ReadBack> m_readBack;
    // The first position of each identifier in m_items, made when a write finds a task out of its
    // place (or by prepare), and kept while tasks only change in their places or are added after.
    QHash<QUuid, qsizetype> m_positions;
    bool m_positioned = false;
    static QHash<QUuid, qsizetype> positionsOf(const QList<TodoItem>& items);
    // The next write's room (see Room), and the last write's working lists, kept for their memory.
    Room m_room;
    QList<qsizetype> m_kept;
    QList<Span> m_spareSpans;
    QList<ReadBack> m_spareReadBack;
};

struct TodoListWriter::Seed {
    QList<TodoItem> items;
    QString text;
    QList<Span> spans;
    QList<ReadBack> readBack;
    // `items` are the very tasks prepare was handed, each known to read back as itself: any list
    // identical to those (another reading of the same text) may stand in for them before take.
    bool itemsAreGiven = false;
    // Room for the first write, and where each task stands (as find needs it).
    Room room;
    QHash<QUuid, qsizetype> positions;
};
