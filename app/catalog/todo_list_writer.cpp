#include "catalog/todo_list_writer.h"

#include <algorithm>

namespace {

// Reading a task's text on its own costs more per task than reading the whole list at once: with
// more tasks than this to read, the whole written text is read.
constexpr qsizetype kMostTasksReadOnTheirOwn = 64;

// The same text, told at once when both share it (as the tasks of one read do).
bool same(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Equal tasks (operator==) write the same text; this is that test, quicker on the shared texts
// of a list that was read once and edited in one place.
bool sameTask(const TodoItem& a, const TodoItem& b)
{
    if (a.id != b.id || a.isCompleted != b.isCompleted || a.startMinutes != b.startMinutes
        || a.endMinutes != b.endMinutes || a.dueDate != b.dueDate || a.completedAt != b.completedAt
        || !same(a.title, b.title) || !same(a.courseID, b.courseID))
        return false;
    if (a.tags.constData() == b.tags.constData() && a.tags.size() == b.tags.size())
        return true;
    return a.tags == b.tags;
}

// Nothing a reader could tell apart: the same instants in the same zones.
bool identicalDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    if (*a != *b || a->timeSpec() != b->timeSpec())
        return false;
    if (a->timeSpec() == Qt::OffsetFromUTC)
        return a->offsetFromUtc() == b->offsetFromUtc();
    if (a->timeSpec() == Qt::TimeZone)
        return a->timeZone() == b->timeZone();
    return true;
}

bool identicalTask(const TodoItem& a, const TodoItem& b)
{
    return a == b && identicalDate(a.dueDate, b.dueDate) && identicalDate(a.completedAt, b.completedAt);
}

// Whether the tolerant reader leaves the task out (a blank title), by its own rule.
bool dropped(const TodoItem& read)
{
    return TodoItem::decode(std::optional<QList<TodoItem>>(QList<TodoItem>{read})).isEmpty();
}

}  // namespace

void TodoListWriter::forget()
{
    m_items.clear();
    m_text.clear();
    m_spans.clear();
    m_readBack.clear();
    m_positions.clear();
    m_positioned = false;
}

void TodoListWriter::seed(const QString& text, const QList<TodoItem>& items)
{
    take(prepare(text, items));
}

TodoListWriter::Seed TodoListWriter::prepare(const QString& text, const QList<TodoItem>& items)
{
    Seed seed;
    QString& ours = seed.text;
    ours.reserve(text.size());
    seed.spans.reserve(items.size());
    ours += u'[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            ours += u',';
        const qsizetype at = ours.size();
        if (!TodoItem::appendEncoded(ours, items[i]))
            return {};
        seed.spans.append({at, ours.size() - at});
    }
    ours += u']';
    seed.items = items;
    // The text is exactly what this writer writes for the tasks read from it: each task was read
    // from its own object.
    if (ours == text) {
        seed.text = text;
        seed.readBack = QList<ReadBack>(items.size(), ReadBack::item);
        return seed;
    }
    seed.readBack = QList<ReadBack>(items.size(), ReadBack::unknown);
    if (!readBack(seed.items, seed.text, seed.spans, seed.readBack))
        seed.readBack = QList<ReadBack>(items.size(), ReadBack::unknown);
    return seed;
}

void TodoListWriter::take(Seed seed)
{
    forget();
    m_items = std::move(seed.items);
    m_text = std::move(seed.text);
    m_spans = std::move(seed.spans);
    m_readBack = std::move(seed.readBack);
}

qsizetype TodoListWriter::find(const QUuid& id, qsizetype from)
{
    // Most tasks stand where they stood, or one place on when a task before them was removed.
    for (qsizetype at = from; at < std::min(from + 2, m_items.size()); ++at) {
        if (m_items[at].id == id)
            return at;
    }
    if (!m_positioned) {
        m_positions.reserve(m_items.size());
        for (qsizetype at = m_items.size() - 1; at >= 0; --at)
            m_positions.insert(m_items[at].id, at);
        m_positioned = true;
    }
    return m_positions.value(id, -1);
}

bool TodoListWriter::readBack(TodoItem& item, QStringView text, ReadBack& state)
{
    QString list;
    list.reserve(text.size() + 2);
    list += u'[';
    list += text;
    list += u']';
    std::optional<QList<TodoItem>> strict = TodoItem::decodeStrict(list);
    if (!strict || strict->size() != 1)
        return false;
    const TodoItem& read = strict->first();
    if (dropped(read)) {
        state = ReadBack::dropped;
        return true;
    }
    if (!identicalTask(read, item)) {
        // A task the text keeps less of (a time's milliseconds in another zone, a date past the
        // stored range) is held as it reads back, when that writes the same text.
        QString again;
        if (!TodoItem::appendEncoded(again, read) || again != text)
            return false;
        item = read;
    }
    state = ReadBack::item;
    return true;
}

bool TodoListWriter::readBack(QList<TodoItem>& items, const QString& text, const QList<Span>& spans,
                              QList<ReadBack>& states)
{
    // Every object of the list has its identifier, so each reads as it would on its own.
    const std::optional<QList<TodoItem>> strict = TodoItem::decodeStrict(text);
    if (!strict || strict->size() != items.size())
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (states[i] != ReadBack::unknown)
            continue;
        const TodoItem& read = (*strict)[i];
        if (dropped(read)) {
            states[i] = ReadBack::dropped;
            continue;
        }
        if (!identicalTask(read, items[i])) {
            QString again;
            if (!TodoItem::appendEncoded(again, read) || again != QStringView(text).sliced(spans[i].at, spans[i].size))
                return false;
            items[i] = read;
        }
        states[i] = ReadBack::item;
    }
    return true;
}

std::optional<TodoListWriter::Written> TodoListWriter::write(const QList<TodoItem>& items)
{
    // Which task of the last list each task is, when it is unchanged.
    QList<qsizetype> kept;
    kept.reserve(items.size());
    qsizetype size = 2 + items.size();
    qsizetype cursor = 0;
    for (const TodoItem& item : items) {
        qsizetype at = find(item.id, cursor);
        if (at >= 0)
            cursor = at + 1;
        if (at >= 0 && !sameTask(m_items[at], item))
            at = -1;
        kept.append(at);
        size += at >= 0 ? m_spans[at].size : 200 + item.title.size();
    }

    Written written;
    QString& out = written.text;
    out.reserve(size);
    out += u'[';
    QList<TodoItem> nextItems;
    QList<Span> nextSpans;
    QList<ReadBack> nextReadBack;
    nextItems.reserve(items.size());
    nextSpans.reserve(items.size());
    nextReadBack.reserve(items.size());
    qsizetype unread = 0;
    // Unchanged tasks that stood side by side are copied in one piece, the commas between them
    // included: the last text is this writer's own.
    qsizetype runFrom = -1;
    qsizetype runTo = -1;
    const auto copyRun = [&] {
        if (runFrom < 0)
            return;
        const qsizetype from = m_spans[runFrom].at;
        const qsizetype to = m_spans[runTo].at + m_spans[runTo].size;
        const qsizetype shift = out.size() - from;
        out.append(QStringView(m_text).sliced(from, to - from));
        for (qsizetype k = runFrom; k <= runTo; ++k)
            nextSpans.append({m_spans[k].at + shift, m_spans[k].size});
        runFrom = -1;
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype at = kept[i];
        if (at >= 0) {
            nextItems.append(m_items[at]);
            nextReadBack.append(m_readBack[at]);
        } else {
            nextItems.append(items[i]);
            nextReadBack.append(ReadBack::unknown);
        }
        unread += nextReadBack.back() == ReadBack::unknown ? 1 : 0;
        if (at >= 0 && runFrom >= 0 && at == runTo + 1) {
            runTo = at;
            continue;
        }
        copyRun();
        if (i > 0)
            out += u',';
        if (at >= 0) {
            runFrom = runTo = at;
            continue;
        }
        const qsizetype start = out.size();
        if (!TodoItem::appendEncoded(out, items[i])) {
            forget();
            return std::nullopt;
        }
        nextSpans.append({start, out.size() - start});
    }
    copyRun();
    out += u']';

    bool complete = true;
    if (unread > kMostTasksReadOnTheirOwn) {
        complete = readBack(nextItems, out, nextSpans, nextReadBack);
    } else {
        for (qsizetype i = 0; complete && i < nextItems.size(); ++i) {
            if (nextReadBack[i] == ReadBack::unknown)
                complete = readBack(nextItems[i], QStringView(out).sliced(nextSpans[i].at, nextSpans[i].size),
                                    nextReadBack[i]);
        }
    }
    if (complete) {
        if (!nextReadBack.contains(ReadBack::dropped)) {
            written.readBack = nextItems;
        } else {
            QList<TodoItem> read;
            read.reserve(nextItems.size());
            for (qsizetype i = 0; i < nextItems.size(); ++i) {
                if (nextReadBack[i] == ReadBack::item)
                    read.append(nextItems[i]);
            }
            written.readBack = std::move(read);
        }
        m_items = std::move(nextItems);
        m_readBack = std::move(nextReadBack);
    } else {
        // Not known how the text reads: the next write learns it from the text read afresh.
        m_items = std::move(nextItems);
        m_readBack = QList<ReadBack>(m_items.size(), ReadBack::unknown);
    }
    m_text = out;
    m_spans = std::move(nextSpans);
    m_positions.clear();
    m_positioned = false;
    return written;
}
