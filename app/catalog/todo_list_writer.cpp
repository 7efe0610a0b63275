#include "catalog/todo_list_writer.h"

#include "platform/foundation/prefault.h"

#include <algorithm>

namespace {

// Reading a task's text on its own costs more per task than reading the whole list at once: with
// more tasks than this to read, the whole written text is read.
constexpr qsizetype kMostTasksReadOnTheirOwn = 64;

// A shorter text is written in memory the process has at hand anyway: no room is made for it.
constexpr qsizetype kLeastTextGivenRoom = 16384;

// Room for a text of `size` characters, or a list of `count` tasks, and the edits after it.
qsizetype roomFor(qsizetype size)
{
    return size + size / 32 + 1024;
}

using todofields::sameDate;
using todofields::sameDateData;
using todofields::sameText;

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

// Equal tasks (operator==) write the same text; this is that test, quicker on the shared texts
// and dates of a list that was read once and edited in one place.
bool sameTask(const TodoItem& a, const TodoItem& b)
{
    if (a.id != b.id || a.isCompleted != b.isCompleted || a.startMinutes != b.startMinutes
        || a.endMinutes != b.endMinutes || !sameDate(a.dueDate, b.dueDate) || !sameDate(a.completedAt, b.completedAt)
        || !sameText(a.title, b.title) || !same(a.courseID, b.courseID))
        return false;
    if (a.tags.constData() == b.tags.constData() && a.tags.size() == b.tags.size())
        return true;
    return a.tags == b.tags;
}

// The very task of the last list, or a copy of it: every text, list and date shares its data. Such
// a task writes the same text and reads back as the last one did.
bool copiedTask(const TodoItem& a, const TodoItem& b)
{
    const auto sameData = [](const auto& x, const auto& y) { return x.constData() == y.constData() && x.size() == y.size(); };
    return a.id == b.id && a.isCompleted == b.isCompleted && a.startMinutes == b.startMinutes
           && a.endMinutes == b.endMinutes && sameData(a.title, b.title) && a.courseID.has_value() == b.courseID.has_value()
           && (!a.courseID || sameData(*a.courseID, *b.courseID)) && sameData(a.tags, b.tags)
           && sameDateData(a.dueDate, b.dueDate) && sameDateData(a.completedAt, b.completedAt);
}

// Nothing a reader could tell apart: the same instants in the same zones.
bool identicalDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    if (sameDateData(*a, *b))
        return true;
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
    // Let go, not emptied: the list is shared with the lists handed out.
    m_items = {};
    m_text = {};
    m_spans.clear();
    m_readBack.clear();
    m_positions.clear();
    m_positioned = false;
}

TodoListWriter::Room TodoListWriter::makeRoom(RoomWanted wanted)
{
    Room room;
    // Reserved, and every page of it made the process's own, empty.
    if (wanted.textSize > 0) {
        room.text.reserve(wanted.textSize);
        platform::prefault(room.text.data(), size_t(room.text.capacity()) * sizeof(QChar));
    }
    if (wanted.count > 0) {
        room.items.reserve(wanted.count);
        platform::prefault(room.items.data(), size_t(room.items.capacity()) * sizeof(TodoItem));
    }
    return room;
}

TodoListWriter::RoomWanted TodoListWriter::roomWanted() const
{
    RoomWanted wanted;
    if (m_text.size() < kLeastTextGivenRoom)
        return wanted;
    if (m_room.text.capacity() <= m_text.size() + 256)
        wanted.textSize = roomFor(m_text.size());
    if (m_room.items.capacity() < m_items.size() + 8)
        wanted.count = roomFor(m_items.size());
    return wanted;
}

void TodoListWriter::give(Room room)
{
    if (room.text.capacity() > m_room.text.capacity())
        m_room.text = std::move(room.text);
    if (room.items.capacity() > m_room.items.capacity())
        m_room.items = std::move(room.items);
}

void TodoListWriter::seed(const QString& text, const QList<TodoItem>& items)
{
    take(prepare(text, items));
}

TodoListWriter::Seed TodoListWriter::prepare(const QString& text, const QList<TodoItem>& items, bool ahead)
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
    if (ahead && ours.size() >= kLeastTextGivenRoom) {
        seed.room = makeRoom({roomFor(ours.size()), roomFor(items.size())});
        seed.positions = positionsOf(items);
    }
    if (ours == text) {
        seed.text = text;
        seed.readBack = QList<ReadBack>(items.size(), ReadBack::item);
        seed.itemsAreGiven = true;
        return seed;
    }
    seed.readBack = QList<ReadBack>(items.size(), ReadBack::unknown);
    if (!readBack(seed.items, seed.text, seed.spans, seed.readBack))
        seed.readBack = QList<ReadBack>(items.size(), ReadBack::unknown);
    else
        seed.itemsAreGiven = seed.items.constData() == items.constData() && !seed.readBack.contains(ReadBack::dropped);
    return seed;
}

void TodoListWriter::take(Seed seed)
{
    forget();
    m_items = std::move(seed.items);
    m_text = std::move(seed.text);
    m_spans = std::move(seed.spans);
    m_readBack = std::move(seed.readBack);
    give(std::move(seed.room));
    m_positioned = seed.positions.size() > 0;
    m_positions = std::move(seed.positions);
}

qsizetype TodoListWriter::find(const QUuid& id, qsizetype from)
{
    // Most tasks stand where they stood, or one place on when a task before them was removed.
    const QList<TodoItem>& last = std::as_const(m_items);
    for (qsizetype at = from; at < std::min(from + 2, last.size()); ++at) {
        if (last[at].id == id)
            return at;
    }
    if (!m_positioned) {
        m_positions = positionsOf(last);
        m_positioned = true;
    }
    return m_positions.value(id, -1);
}

QHash<QUuid, qsizetype> TodoListWriter::positionsOf(const QList<TodoItem>& items)
{
    QHash<QUuid, qsizetype> positions;
    positions.reserve(items.size());
    for (qsizetype at = items.size() - 1; at >= 0; --at)
        positions.insert(items.at(at).id, at);
    return positions;
}

bool TodoListWriter::readBack(TodoItem& item, QStringView text, ReadBack& state, bool& replaced)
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
        replaced = true;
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
        if (!identicalTask(read, items.at(i))) {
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
    // Read only: the last list is shared with the lists handed out, and a write to it would copy
    // all of it.
    const QList<TodoItem>& last = std::as_const(m_items);
    const qsizetype lastSize = last.size();
    const QList<Span>& lastSpans = std::as_const(m_spans);
    // Every task of the last list still stands in its place (changed or not), with any others after.
    bool samePlaces = items.size() >= lastSize;
    // The edits of a page (a task changed in its place, a few added after the rest) leave every other
    // task the very same: those are told apart with a glance at each, and the text is the last one
    // with the changed tasks written again in their places.
    std::vector<qsizetype> changed;
    bool inPlace = lastSize > 0 && items.size() >= lastSize && items.size() - lastSize <= kMostTasksReadOnTheirOwn;
    for (qsizetype i = 0; inPlace && i < lastSize; ++i) {
        if (copiedTask(last[i], items[i]))
            continue;
        if (last[i].id != items[i].id || qsizetype(changed.size()) >= kMostTasksReadOnTheirOwn)
            inPlace = false;
        else
            changed.push_back(i);
    }
    for (qsizetype i = lastSize; inPlace && i < items.size(); ++i)
        changed.push_back(i);

    Written written;
    QString& out = written.text;
    // What a read gives is mostly the caller's own tasks: the list is shared with the caller's and
    // only the tasks that read back otherwise are put in, in `readAs` (by position, in order).
    QList<TodoItem> nextItems = items;
    QList<std::pair<qsizetype, TodoItem>> readAs;
    QList<Span> nextSpans = std::exchange(m_spareSpans, {});
    QList<ReadBack> nextReadBack = std::exchange(m_spareReadBack, {});
    nextSpans.clear();
    nextReadBack.clear();
    nextSpans.reserve(items.size());
    nextReadBack.reserve(items.size());
    QList<qsizetype> unread;
    if (inPlace) {
        qsizetype size = m_text.size() + 2 * qsizetype(changed.size());
        for (qsizetype i : changed)
            size += 200 + items[i].title.size() - (i < lastSize ? lastSpans[i].size : 0);
        if (m_room.text.capacity() > size && m_room.text.isDetached())
            out = std::exchange(m_room.text, QString());
        out.reserve(size);
        nextSpans.append(lastSpans);
        nextReadBack.append(std::as_const(m_readBack));
        // The last text up to its closing bracket, each changed task's object written anew.
        qsizetype copied = 0;
        qsizetype shift = 0;
        qsizetype shiftedTo = 0;
        for (qsizetype i : changed) {
            if (i >= lastSize)
                break;
            out.append(QStringView(m_text).sliced(copied, lastSpans[i].at - copied));
            for (qsizetype k = shiftedTo; k < i; ++k)
                nextSpans[k].at += shift;
            const qsizetype start = out.size();
            if (!TodoItem::appendEncoded(out, items[i])) {
                forget();
                return std::nullopt;
            }
            nextSpans[i] = {start, out.size() - start};
            shift = out.size() - (lastSpans[i].at + lastSpans[i].size);
            copied = lastSpans[i].at + lastSpans[i].size;
            shiftedTo = i + 1;
            nextReadBack[i] = ReadBack::unknown;
        }
        out.append(QStringView(m_text).sliced(copied, m_text.size() - 1 - copied));
        for (qsizetype k = shiftedTo; k < lastSize; ++k)
            nextSpans[k].at += shift;
        for (qsizetype i = lastSize; i < items.size(); ++i) {
            out += u',';
            const qsizetype start = out.size();
            if (!TodoItem::appendEncoded(out, items[i])) {
                forget();
                return std::nullopt;
            }
            nextSpans.append({start, out.size() - start});
            nextReadBack.append(ReadBack::unknown);
        }
        out += u']';
        for (qsizetype i = 0; i < nextReadBack.size(); ++i) {
            if (nextReadBack[i] == ReadBack::unknown)
                unread.append(i);
        }
    } else {
        // Which task of the last list each task is, when it is unchanged.
        QList<qsizetype>& kept = m_kept;
        kept.clear();
        kept.reserve(items.size());
        qsizetype size = 2 + items.size();
        qsizetype cursor = 0;
        for (const TodoItem& item : items) {
            if (samePlaces && kept.size() < lastSize && last[kept.size()].id != item.id)
                samePlaces = false;
            qsizetype at = find(item.id, cursor);
            if (at >= 0)
                cursor = at + 1;
            if (at >= 0 && !sameTask(last[at], item))
                at = -1;
            kept.append(at);
            size += at >= 0 ? lastSpans[at].size : 200 + item.title.size();
        }

        if (m_room.text.capacity() > size && m_room.text.isDetached())
            out = std::exchange(m_room.text, QString());
        out.reserve(size);
        out += u'[';
        // Unchanged tasks that stood side by side are copied in one piece, the commas between them
        // included: the last text is this writer's own.
        qsizetype runFrom = -1;
        qsizetype runTo = -1;
        const auto copyRun = [&] {
            if (runFrom < 0)
                return;
            const qsizetype from = lastSpans[runFrom].at;
            const qsizetype to = lastSpans[runTo].at + lastSpans[runTo].size;
            const qsizetype shift = out.size() - from;
            out.append(QStringView(m_text).sliced(from, to - from));
            for (qsizetype k = runFrom; k <= runTo; ++k)
                nextSpans.append({lastSpans[k].at + shift, lastSpans[k].size});
            runFrom = -1;
        };
        for (qsizetype i = 0; i < items.size(); ++i) {
            const qsizetype at = kept[i];
            if (at >= 0) {
                // An equal task is the last one itself unless a date of it is in another zone: the
                // read gives the last one's.
                if (!identicalDate(last[at].dueDate, items[i].dueDate)
                    || !identicalDate(last[at].completedAt, items[i].completedAt))
                    readAs.append({i, last[at]});
                nextReadBack.append(std::as_const(m_readBack)[at]);
            } else {
                nextReadBack.append(ReadBack::unknown);
            }
            if (nextReadBack.back() == ReadBack::unknown)
                unread.append(i);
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
    }
    const auto putReadAs = [&] {
        if (readAs.isEmpty())
            return;
        // The list is copied for them: into the room, when there is some.
        if (!nextItems.isDetached() && m_room.items.capacity() >= nextItems.size()) {
            QList<TodoItem> copy = std::exchange(m_room.items, {});
            copy.append(std::as_const(nextItems));
            nextItems = std::move(copy);
        }
        for (auto& [i, item] : readAs)
            nextItems[i] = std::move(item);
        readAs.clear();
    };

    bool complete = true;
    if (unread.size() > kMostTasksReadOnTheirOwn) {
        putReadAs();
        complete = readBack(nextItems, out, nextSpans, nextReadBack);
    } else {
        // Each task read on its own, from what the read gives so far.
        qsizetype next = 0;
        for (qsizetype i : std::as_const(unread)) {
            while (next < readAs.size() && readAs[next].first < i)
                ++next;
            const bool taken = next < readAs.size() && readAs[next].first == i;
            TodoItem item = taken ? readAs[next].second : nextItems.at(i);
            bool replaced = false;
            if (!readBack(item, QStringView(out).sliced(nextSpans[i].at, nextSpans[i].size), nextReadBack[i],
                          replaced)) {
                complete = false;
                break;
            }
            if (!replaced)
                continue;
            if (taken)
                readAs[next].second = std::move(item);
            else
                readAs.insert(next, {i, std::move(item)});
        }
        putReadAs();
    }
    if (complete) {
        if (!nextReadBack.contains(ReadBack::dropped)) {
            written.readBack = nextItems;
        } else {
            QList<TodoItem> read;
            read.reserve(nextItems.size());
            for (qsizetype i = 0; i < nextItems.size(); ++i) {
                if (nextReadBack[i] == ReadBack::item)
                    read.append(nextItems.at(i));
            }
            written.readBack = std::move(read);
        }
        m_items = std::move(nextItems);
        m_spareReadBack = std::exchange(m_readBack, std::move(nextReadBack));
    } else {
        // Not known how the text reads: the next write learns it from the text read afresh.
        m_items = std::move(nextItems);
        m_spareReadBack = std::exchange(m_readBack, QList<ReadBack>(m_items.size(), ReadBack::unknown));
    }
    if (m_positioned && samePlaces) {
        for (qsizetype i = lastSize; i < items.size(); ++i) {
            if (!m_positions.contains(items.at(i).id))
                m_positions.insert(items.at(i).id, i);
        }
    } else {
        m_positions.clear();
        m_positioned = false;
    }
    written.replaced = std::exchange(m_text, out);
    m_spareSpans = std::exchange(m_spans, std::move(nextSpans));
    return written;
}
