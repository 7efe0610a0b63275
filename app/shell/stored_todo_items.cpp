#include "shell/stored_todo_items.h"

#include <algorithm>

StoredTodoItems::StoredTodoItems(QTimeZone zone) : m_zone(std::move(zone)) {}

void StoredTodoItems::follow(const QString& text)
{
    // The store hands out the text it holds, so an unchanged text is the very same one and is
    // recognised without reading it; an equal text read afresh from disk is compared.
    if (m_followed && ((text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text)) {
        m_text = text;
        return;
    }
    m_followed = true;
    m_text = text;
    std::optional<QList<TodoItem>> strict = TodoItem::decodeStrict(text);
    m_readable = strict.has_value();
    // Decoded once, with what the tolerant reader gives: blank titles dropped.
    m_items = TodoItem::decode(std::move(strict));
    ++m_revision;
    m_indexed = false;
    m_scheduled.clear();
    m_openByDay.clear();
    m_scheduledByDay.clear();
}

void StoredTodoItems::adopt(const QString& text, QList<TodoItem> items)
{
    if (m_followed && text == m_text)
        return;
    m_followed = true;
    m_text = text;
    m_readable = true;
    m_items = std::move(items);
    ++m_revision;
    m_indexed = false;
    m_scheduled.clear();
    m_openByDay.clear();
    m_scheduledByDay.clear();
}

void StoredTodoItems::buildIndex()
{
    if (m_indexed)
        return;
    m_indexed = true;
    // Tasks stored for the same moment (most are due at the start of their day) share one lookup
    // of the local day.
    QHash<qint64, QDate> dayAt;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TodoItem& item = m_items[i];
        if (item.isCompleted)
            continue;
        const bool scheduled = item.hasValidTimeBlock();
        if (scheduled)
            m_scheduled.append(item);
        if (!item.dueDate || !item.dueDate->isValid())
            continue;
        const qint64 at = item.dueDate->toMSecsSinceEpoch();
        auto known = dayAt.constFind(at);
        if (known == dayAt.cend())
            known = dayAt.insert(at, item.dueDate->toTimeZone(m_zone).date());
        m_openByDay[*known].append(i);
        if (scheduled)
            m_scheduledByDay[*known].append(i);
    }
}

QList<TodoItem> StoredTodoItems::pick(QList<qsizetype> indices) const
{
    std::sort(indices.begin(), indices.end());
    QList<TodoItem> out;
    out.reserve(indices.size());
    for (qsizetype i : std::as_const(indices))
        out.append(m_items[i]);
    return out;
}

const QList<TodoItem>& StoredTodoItems::scheduled()
{
    buildIndex();
    return m_scheduled;
}

QList<TodoItem> StoredTodoItems::scheduledDueOn(const QList<QDate>& days)
{
    buildIndex();
    QList<qsizetype> indices;
    QList<QDate> seen;
    for (const QDate& day : days) {
        if (seen.contains(day))
            continue;
        seen.append(day);
        indices.append(m_scheduledByDay.value(day));
    }
    return pick(std::move(indices));
}

QList<TodoItem> StoredTodoItems::openDueBetween(const QDate& first, const QDate& last)
{
    buildIndex();
    QList<qsizetype> indices;
    for (auto it = m_openByDay.lowerBound(first); it != m_openByDay.cend() && it.key() <= last; ++it)
        indices.append(it.value());
    return pick(std::move(indices));
}
