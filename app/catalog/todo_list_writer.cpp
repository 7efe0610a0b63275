#include "catalog/todo_list_writer.h"

namespace {

// Reading a task's text on its own costs more per task than reading the whole list at once: with
// more tasks than this to read, the caller reads the written text instead.
constexpr qsizetype kMostTasksReadBack = 64;

}  // namespace

void TodoListWriter::seed(const QString& text, const QList<TodoItem>& items)
{
    forget();
    QList<QString> texts;
    texts.reserve(items.size());
    const QStringView stored(text);
    // Whether the text so far is this writer's "[" and the texts of the tasks before, comma-separated.
    bool ours = stored.startsWith(u'[');
    qsizetype at = 1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        std::optional<QString> element = TodoItem::encodeElement(items[i]);
        if (!element)
            return;
        if (ours && i > 0)
            ours = at < stored.size() && stored[at++] == u',';
        if (ours) {
            ours = stored.mid(at, element->size()) == *element;
            at += element->size();
        }
        texts.append(std::move(*element));
    }
    ours = ours && at + 1 == stored.size() && stored[at] == u']';
    m_items = items;
    m_texts = std::move(texts);
    // The text is the tasks' own texts joined: each task was read from its own text.
    m_readBack = QList<ReadBack>(items.size(), ours ? ReadBack::item : ReadBack::unknown);
}

void TodoListWriter::forget()
{
    m_items.clear();
    m_texts.clear();
    m_readBack.clear();
    m_positions.clear();
    m_positioned = false;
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

namespace {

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

}  // namespace

bool TodoListWriter::readBack(TodoItem& item, const QString& text, ReadBack& state)
{
    std::optional<QList<TodoItem>> strict = TodoItem::decodeStrict(u'[' + text + u']');
    if (!strict || strict->size() != 1)
        return false;
    const QList<TodoItem> read = TodoItem::decode(std::move(strict));
    if (read.isEmpty()) {
        state = ReadBack::dropped;
        return true;
    }
    const TodoItem& readItem = read.first();
    if (readItem == item && identicalDate(readItem.dueDate, item.dueDate)
        && identicalDate(readItem.completedAt, item.completedAt)) {
        state = ReadBack::item;
        return true;
    }
    // A task the text keeps less of (a time's milliseconds past the stored range, another zone):
    // kept as it reads back, when that writes the same text.
    if (TodoItem::encodeElement(readItem) != text)
        return false;
    item = readItem;
    state = ReadBack::item;
    return true;
}

std::optional<TodoListWriter::Written> TodoListWriter::write(const QList<TodoItem>& items)
{
    QList<TodoItem> nextItems;
    QList<QString> nextTexts;
    QList<ReadBack> nextReadBack;
    nextItems.reserve(items.size());
    nextTexts.reserve(items.size());
    nextReadBack.reserve(items.size());
    qsizetype size = 2 + items.size();
    qsizetype unread = 0;
    qsizetype cursor = 0;
    for (const TodoItem& item : items) {
        const qsizetype at = find(item.id, cursor);
        if (at >= 0)
            cursor = at + 1;
        // A text is taken over, not copied; its place keeps a null text (no task's text is empty).
        if (at >= 0 && !m_texts[at].isNull() && sameTask(m_items[at], item)) {
            nextItems.append(m_items[at]);
            nextTexts.append(std::move(m_texts[at]));
            m_texts[at] = QString();
            nextReadBack.append(m_readBack[at]);
        } else {
            std::optional<QString> element = TodoItem::encodeElement(item);
            if (!element) {
                forget();
                return std::nullopt;
            }
            nextItems.append(item);
            nextTexts.append(std::move(*element));
            nextReadBack.append(ReadBack::unknown);
        }
        unread += nextReadBack.back() == ReadBack::unknown ? 1 : 0;
        size += nextTexts.back().size();
    }

    Written written;
    written.text.reserve(size);
    written.text += u'[';
    for (qsizetype i = 0; i < nextTexts.size(); ++i) {
        if (i > 0)
            written.text += u',';
        written.text += nextTexts[i];
    }
    written.text += u']';

    bool complete = unread <= kMostTasksReadBack;
    bool dropped = false;
    for (qsizetype i = 0; complete && i < nextItems.size(); ++i) {
        if (nextReadBack[i] == ReadBack::unknown)
            complete = readBack(nextItems[i], nextTexts[i], nextReadBack[i]);
        dropped = dropped || nextReadBack[i] == ReadBack::dropped;
    }
    if (complete && !dropped) {
        written.readBack = nextItems;
    } else if (complete) {
        QList<TodoItem> read;
        read.reserve(nextItems.size());
        for (qsizetype i = 0; i < nextItems.size(); ++i) {
            if (nextReadBack[i] == ReadBack::item)
                read.append(nextItems[i]);
        }
        written.readBack = std::move(read);
    }

    m_items = std::move(nextItems);
    m_texts = std::move(nextTexts);
    m_readBack = std::move(nextReadBack);
    m_positions.clear();
    m_positioned = false;
    return written;
}
