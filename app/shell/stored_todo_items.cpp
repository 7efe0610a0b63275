#include "shell/stored_todo_items.h"

#include <QMutex>
#include <QThread>
#include <algorithm>

#include "platform/foundation/background_work.h"
#include "platform/foundation/local_days.h"

namespace {

using Noted = std::optional<QList<todoitemreader::PlainTask>>;

Noted scan(const QString& text)
{
    // Identifiers of tasks stored without one are made only for the tasks a page asks for.
    return todoitemreader::scanPlain(text, {});
}

// The quick pass started ahead, over `text`.
struct ScanAhead {
    QString text;
    platform::WorkAhead<Noted> noted;
};

QMutex g_aheadMutex;
std::optional<ScanAhead> g_ahead;

// The quick pass over `text` if one was started ahead and is done, else nothing: one still in
// progress is given up rather than waited for, and a pass over another text is dropped.
std::optional<Noted> takeScanAhead(const QString& text)
{
    std::optional<ScanAhead> ahead;
    {
        QMutexLocker lock(&g_aheadMutex);
        if (!g_ahead)
            return std::nullopt;
        ahead.swap(g_ahead);
    }
    std::optional<Noted> noted = ahead->noted.take();
    const bool same = (ahead->text.constData() == text.constData() && ahead->text.size() == text.size())
                      || ahead->text == text;
    return same ? noted : std::nullopt;
}

}  // namespace

StoredTodoItems::StoredTodoItems(QTimeZone zone) : m_zone(std::move(zone)) {}

void StoredTodoItems::scanAhead(const QString& text)
{
    // Below this the pass costs less than handing it over. With one core to run on, the pass would
    // only take turns with the main thread's work and add the hand-over to it.
    if (text.size() < 16384 || QThread::idealThreadCount() < 2)
        return;
    ScanAhead ahead{text, platform::WorkAhead<Noted>::start([text](const std::atomic<bool>&) { return scan(text); })};
    QMutexLocker lock(&g_aheadMutex);
    g_ahead = std::move(ahead);
}

void StoredTodoItems::follow(const QString& text)
{
    // The store hands out the text it holds, so an unchanged text is the very same one and is
    // recognised without reading it; an equal text read afresh from disk is compared.
    if (m_followed && ((text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text)) {
        m_text = text;
        return;
    }
    takeText(text);
    m_items.clear();
    std::optional<Noted> ahead = takeScanAhead(text);
    if (Noted noted = ahead ? std::move(*ahead) : scan(text)) {
        // It reads as the plain reader reads it: strictly, without blank titles once tolerant.
        m_readable = true;
        noted->removeIf([](const todoitemreader::PlainTask& task) { return task.blankTitle; });
        m_noted = std::move(*noted);
        m_made = false;
        return;
    }
    m_noted.clear();
    m_made = true;
    std::optional<QList<TodoItem>> strict = TodoItem::decodeStrict(text);
    m_readable = strict.has_value();
    // Decoded once, with what the tolerant reader gives: blank titles dropped.
    m_items = TodoItem::decode(std::move(strict));
}

const QList<TodoItem>& StoredTodoItems::items() const
{
    if (!m_made) {
        m_made = true;
        m_items = TodoItem::decode(TodoItem::decodeStrict(m_text));
        m_noted.clear();
        m_picked.clear();
    }
    return m_items;
}

bool StoredTodoItems::provide(const QList<TodoItem>& items)
{
    if (m_made)
        return false;
    // The index made from the notes stands: they note exactly these tasks, in this order.
    m_made = true;
    m_items = items;
    m_noted.clear();
    m_picked.clear();
    return true;
}

void StoredTodoItems::adopt(const QString& text, QList<TodoItem> items)
{
    if (m_followed && text == m_text)
        return;
    takeText(text);
    m_readable = true;
    m_noted.clear();
    m_picked.clear();
    m_made = true;
    m_items = std::move(items);
}

void StoredTodoItems::takeText(const QString& text)
{
    m_followed = true;
    m_text = text;
    ++m_revision;
    m_picked.clear();
    m_fallbackIDs = {};
    m_indexed = false;
    m_scheduledMade = false;
    m_scheduledAt.clear();
    m_scheduled.clear();
    m_openByDay.clear();
    m_scheduledByDay.clear();
}

void StoredTodoItems::buildIndex()
{
    if (m_indexed)
        return;
    m_indexed = true;
    platform::LocalDays days(m_zone);
    const auto note = [&](qsizetype i, bool isCompleted, std::optional<qint64> dueAt, std::optional<int> startMinutes,
                          std::optional<int> endMinutes) {
        if (isCompleted)
            return;
        const bool scheduled = TodoItem::isValidTimeBlock(startMinutes, endMinutes);
        if (scheduled)
            m_scheduledAt.append(i);
        if (!dueAt)
            return;
        const QDate day = days.of(*dueAt);
        m_openByDay[day].append(i);
        if (scheduled)
            m_scheduledByDay[day].append(i);
    };
    if (!m_made) {
        // The noted due dates are numbers: no instant is made for the index.
        for (qsizetype i = 0; i < m_noted.size(); ++i) {
            const todoitemreader::PlainTask& task = m_noted[i];
            // Most stored tasks are done: the index has nothing of them, not even their instant.
            if (task.isCompleted)
                continue;
            note(i, task.isCompleted, task.dueMSecs ? todoitemreader::storedInstantMSecs(*task.dueMSecs) : std::nullopt,
                 task.startMinutes, task.endMinutes);
        }
        return;
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TodoItem& item = m_items[i];
        const bool due = item.dueDate && item.dueDate->isValid();
        note(i, item.isCompleted, due ? std::optional<qint64>(item.dueDate->toMSecsSinceEpoch()) : std::nullopt,
             item.startMinutes, item.endMinutes);
    }
}

QList<TodoItem> StoredTodoItems::pick(QList<qsizetype> indices) const
{
    std::sort(indices.begin(), indices.end());
    QList<TodoItem> out;
    out.reserve(indices.size());
    if (!m_made) {
        // Made one by one from the text; the whole list only should one not read as it did.
        for (qsizetype i : std::as_const(indices)) {
            auto known = m_picked.constFind(i);
            if (known == m_picked.cend()) {
                todoitemreader::PlainTask& task = m_noted[i];
                if (task.idToMake) {
                    const std::optional<QUuid> id = m_fallbackIDs.of(m_text, m_noted, i);
                    if (!id)
                        break;
                    task.id = *id;
                    task.idToMake = false;
                }
                std::optional<TodoItem> item = todoitemreader::readPlainTask(m_text, task);
                if (!item)
                    break;
                known = m_picked.insert(i, std::move(*item));
            }
            out.append(*known);
        }
        if (out.size() == indices.size())
            return out;
        out.clear();
    }
    const QList<TodoItem>& all = items();
    for (qsizetype i : std::as_const(indices))
        out.append(all[i]);
    return out;
}

const QList<TodoItem>& StoredTodoItems::scheduled()
{
    buildIndex();
    if (!m_scheduledMade) {
        m_scheduledMade = true;
        m_scheduled = pick(m_scheduledAt);
    }
    return m_scheduled;
}

QList<qsizetype> StoredTodoItems::scheduledIndicesDueOn(const QList<QDate>& days)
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
    return indices;
}

QList<TodoItem> StoredTodoItems::scheduledDueOn(const QList<QDate>& days)
{
    return pick(scheduledIndicesDueOn(days));
}

qsizetype StoredTodoItems::scheduledCountDueOn(const QList<QDate>& days)
{
    return scheduledIndicesDueOn(days).size();
}

StoredTodoItems::ScheduledTotals StoredTodoItems::scheduledTotalsDueOn(const QList<QDate>& days)
{
    const QList<qsizetype> indices = scheduledIndicesDueOn(days);
    ScheduledTotals totals;
    totals.count = indices.size();
    // The noted minutes are those the task is made with (the index took its time block from them);
    // every task indexed as scheduled has both.
    for (qsizetype i : indices) {
        if (!m_made)
            totals.minutes += qint64(*m_noted[i].endMinutes) - *m_noted[i].startMinutes;
        else
            totals.minutes += qint64(*m_items[i].endMinutes) - *m_items[i].startMinutes;
    }
    return totals;
}

QList<TodoItem> StoredTodoItems::openDueBetween(const QDate& first, const QDate& last)
{
    return openDue(first, last);
}

QList<TodoItem> StoredTodoItems::openDueFrom(const QDate& first)
{
    return openDue(first, std::nullopt);
}

QList<TodoItem> StoredTodoItems::openDue(const QDate& first, const std::optional<QDate>& last)
{
    buildIndex();
    QList<qsizetype> indices;
    for (auto it = m_openByDay.lowerBound(first); it != m_openByDay.cend() && (!last || it.key() <= *last); ++it)
        indices.append(it.value());
    return pick(std::move(indices));
}
