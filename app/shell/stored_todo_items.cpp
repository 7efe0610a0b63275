#include "shell/stored_todo_items.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QWaitCondition>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/foundation/background_work.h"
#include "platform/foundation/local_days.h"
#include "platform/foundation/regular_file.h"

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
    // A list still held counts as followed: once someone decodes it, it is the same list, answered
    // as before.
    const bool held = m_heldMode && m_text.isNull();
    if (held || m_followed) {
        const QString known = currentText();
        if ((text.constData() == known.constData() && text.size() == known.size()) || text == known) {
            m_text = held ? known : text;
            return;
        }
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

QString StoredTodoItems::currentText() const
{
    return m_heldMode && m_text.isNull() ? m_held.value().toString() : m_text;
}

const QList<TodoItem>& StoredTodoItems::items() const
{
    if (!m_made) {
        m_made = true;
        m_items = TodoItem::decode(TodoItem::decodeStrict(currentText()));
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
    m_heldMode = false;
    m_held = {};
    m_heldTasks.clear();
}

void StoredTodoItems::buildIndex()
{
    if (m_indexed)
        return;
    m_indexed = true;
    platform::LocalDays days(m_zone);
    const auto noteDay = [&](qsizetype i, const std::optional<QDate>& day, std::optional<int> startMinutes,
                             std::optional<int> endMinutes) {
        const bool scheduled = TodoItem::isValidTimeBlock(startMinutes, endMinutes);
        if (scheduled)
            m_scheduledAt.append(i);
        if (!day)
            return;
        m_openByDay[*day].append(i);
        if (scheduled)
            m_scheduledByDay[*day].append(i);
    };
    const auto note = [&](qsizetype i, bool isCompleted, std::optional<qint64> dueAt, std::optional<int> startMinutes,
                          std::optional<int> endMinutes) {
        if (isCompleted)
            return;
        noteDay(i, dueAt ? std::optional<QDate>(days.of(*dueAt)) : std::nullopt, startMinutes, endMinutes);
    };
    if (!m_made && m_heldMode) {
        // The index holds the open tasks only, with their days worked out in this zone.
        for (const IndexedTask& task : std::as_const(m_heldTasks))
            noteDay(task.position, task.dueDay, task.startMinutes, task.endMinutes);
        return;
    }
    if (!m_made) {
        // The noted due dates are numbers: no instant is made for the index.
        for (qsizetype i = 0; i < m_noted.size(); ++i) {
            const todoitemreader::PlainTask& task = std::as_const(m_noted)[i];
            // Most stored tasks are done: the index has nothing of them, not even their instant.
            if (task.isCompleted)
                continue;
            note(i, task.isCompleted, task.dueMSecs ? todoitemreader::storedInstantMSecs(*task.dueMSecs) : std::nullopt,
                 task.startMinutes, task.endMinutes);
        }
        return;
    }
    // Read through a const view: the list is shared with the writer, and a mutable access would
    // copy every task.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TodoItem& item = std::as_const(m_items)[i];
        // Most stored tasks are done: their due instant is not worked out either.
        if (item.isCompleted)
            continue;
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
            if (known == m_picked.cend() && m_heldMode) {
                std::optional<TodoItem> item = pickHeld(i);
                if (!item)
                    break;
                known = m_picked.insert(i, std::move(*item));
            } else if (known == m_picked.cend()) {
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
    // Const views of the lists: the made list is shared with the writer, and a mutable access
    // would copy every task of it.
    const QList<todoitemreader::PlainTask>& noted = m_noted;
    const QList<TodoItem>& made = m_items;
    for (qsizetype i : indices) {
        if (!m_made && m_heldMode) {
            const IndexedTask* task = heldTask(i);
            totals.minutes += qint64(*task->endMinutes) - *task->startMinutes;
        } else if (!m_made)
            totals.minutes += qint64(*noted[i].endMinutes) - *noted[i].startMinutes;
        else
            totals.minutes += qint64(*made[i].endMinutes) - *made[i].startMinutes;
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

// ---- The start index

namespace {

// The file: a header, the open tasks as fixed records, and a hash of all that before it (a file
// cut short or changed reads as none). Native byte order: the cache stays on one machine.
constexpr char kIndexMagic[8] = {'T', 'P', 'S', 'T', 'I', 'D', 'X', '\n'};
constexpr quint32 kIndexVersion = 2;
constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();
constexpr qint64 kIndexMaxBytes = qint64(64) << 20;

struct IndexHeader {
    char magic[8];
    quint32 version;
    quint32 zoneIdLength;  // the zone's id follows the header
    qint64 valueLength;
    quint64 hash[2];
    qint64 count;
    // The zone's rules as the index's days were worked out with them (zoneRulesPrint()).
    qint64 zoneWrittenAt;  // ms since the epoch
    qint32 zoneFirstMonth;  // year * 12 + month - 1 of the first month sampled
    qint32 zoneMonths;
    quint64 zoneRules;
};

struct IndexRecord {
    qint64 position;
    qint64 begin;
    qint64 length;
    qint64 dueDay;  // a Julian day, or kNoDay
    qint32 startMinutes;  // -1: none
    qint32 endMinutes;
    unsigned char id[16];
};

// The same in every process (a seeded Qt hash is not).
quint64 indexChecksum(QByteArrayView bytes)
{
    const platform::inifile::ValueStamp stamp = platform::inifile::stampOf(bytes);
    return stamp.hash[0] ^ std::rotl(stamp.hash[1], 17);
}

// The zone's id names its rules but not their version: a new time-zone database can move a zone's
// offsets under the same id, and the days worked out before would then be wrong. So the index
// notes the zone's UTC offset at the first of every month its due dates span and at the moment it
// was written, and is used only where the zone gives the same offsets at those instants. Should the
// span be longer than eight years, the eight around the writing are checked: each offset costs a
// start about two thousand instructions, and it checks them twice.
constexpr qint32 kZoneMaxMonths = 96;

qint64 monthOf(qint64 msecs)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).date();
    return qint64(day.year()) * 12 + day.month() - 1;
}

quint64 zoneRulesPrint(const QTimeZone& zone, qint64 writtenAt, qint32 firstMonth, qint32 months)
{
    constexpr qint64 kEpochJulianDay = 2440588;
    QVarLengthArray<qint32, kZoneMaxMonths + 1> offsets;
    const auto offsetAt = [&](qint64 msecs) {
        offsets.append(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)));
    };
    offsetAt(writtenAt);
    for (qint32 k = 0; k < months; ++k) {
        const qint32 month = firstMonth + k;
        const QDate first(month / 12, month % 12 + 1, 1);
        if (!first.isValid())
            break;
        offsetAt((first.toJulianDay() - kEpochJulianDay) * 86'400'000);
    }
    return indexChecksum(QByteArrayView(reinterpret_cast<const char*>(offsets.constData()),
                                        offsets.size() * qsizetype(sizeof(qint32))));
}

platform::FileRules indexRules()
{
    platform::FileRules rules;
    rules.maxBytes = kIndexMaxBytes;
    rules.followLinks = false;
    rules.ownOnly = true;
    return rules;
}

struct StartIndex {
    QByteArray zoneId;
    platform::inifile::ValueStamp stamp;
    qint64 zoneWrittenAt = 0;
    qint32 zoneFirstMonth = 0;
    qint32 zoneMonths = 0;
    quint64 zoneRules = 0;
    QList<StoredTodoItems::IndexedTask> tasks;

    bool fits(const QTimeZone& zone) const
    {
        return zoneId == zone.id() && zoneRules == zoneRulesPrint(zone, zoneWrittenAt, zoneFirstMonth, zoneMonths);
    }
};

QMutex g_startMutex;
std::optional<StartIndex> g_start;
QString g_indexPath;
std::atomic<quint64> g_indexGeneration = 0;
// One write at a time, so that an older list never lands after a newer one; and how many are
// still to run, for waitForStartIndexWrites().
QMutex g_writeMutex;
QMutex g_pendingMutex;
QWaitCondition g_pendingDone;
int g_pendingWrites = 0;

// The index in `bytes`, when it is whole and sound.
std::optional<StartIndex> parseIndex(const QByteArray& bytes)
{
    IndexHeader header;
    if (bytes.size() < qsizetype(sizeof header + sizeof(quint64)))
        return std::nullopt;
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.magic, kIndexMagic, sizeof kIndexMagic) != 0 || header.version != kIndexVersion
        || header.count < 0 || header.valueLength < 2 || header.zoneIdLength > 256 || header.zoneMonths < 0
        || header.zoneMonths > kZoneMaxMonths)
        return std::nullopt;
    const qsizetype records = qsizetype(sizeof header) + qsizetype(header.zoneIdLength);
    if (header.count > (bytes.size() - records) / qsizetype(sizeof(IndexRecord))
        || bytes.size() != records + qsizetype(header.count) * qsizetype(sizeof(IndexRecord)) + qsizetype(sizeof(quint64)))
        return std::nullopt;
    quint64 checksum = 0;
    std::memcpy(&checksum, bytes.constData() + bytes.size() - sizeof checksum, sizeof checksum);
    if (checksum != indexChecksum(QByteArrayView(bytes).first(bytes.size() - qsizetype(sizeof checksum))))
        return std::nullopt;
    StartIndex index;
    index.zoneId = bytes.mid(sizeof header, header.zoneIdLength);
    index.stamp.length = header.valueLength;
    index.stamp.hash[0] = header.hash[0];
    index.stamp.hash[1] = header.hash[1];
    index.zoneWrittenAt = header.zoneWrittenAt;
    index.zoneFirstMonth = header.zoneFirstMonth;
    index.zoneMonths = header.zoneMonths;
    index.zoneRules = header.zoneRules;
    index.tasks.reserve(header.count);
    qint64 lastPosition = -1;
    qint64 lastEnd = 0;
    for (qint64 k = 0; k < header.count; ++k) {
        IndexRecord record;
        std::memcpy(&record, bytes.constData() + records + k * qsizetype(sizeof record), sizeof record);
        // In list order, each object within the value's quotes and after the one before.
        if (record.position <= lastPosition || record.begin < lastEnd + 1 || record.length < 2
            || record.begin + record.length > header.valueLength - 1)
            return std::nullopt;
        lastPosition = record.position;
        lastEnd = record.begin + record.length;
        StoredTodoItems::IndexedTask task;
        task.position = record.position;
        task.begin = record.begin;
        task.length = record.length;
        if (record.dueDay != kNoDay) {
            const QDate day = QDate::fromJulianDay(record.dueDay);
            if (!day.isValid())
                return std::nullopt;
            task.dueDay = day;
        }
        if (record.startMinutes >= 0)
            task.startMinutes = record.startMinutes;
        if (record.endMinutes >= 0)
            task.endMinutes = record.endMinutes;
        task.id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(record.id), 16));
        index.tasks.append(task);
    }
    return index;
}

}  // namespace

QString StoredTodoItems::startIndexPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/start-index");
}

void StoredTodoItems::prepareStart(const QString& path, const QString& key)
{
    prepareStart(path, key, QTimeZone::systemTimeZone());
}

void StoredTodoItems::prepareStart(const QString& path, const QString& key, const QTimeZone& zone)
{
    std::optional<StartIndex> index;
    if (const platform::FileRead file = platform::readFile(path, indexRules()); file.ok()) {
        index = parseIndex(file.bytes);
        if (index && !index->fits(zone))
            index.reset();
    }
    platform::inifile::holdValue(key, index ? index->stamp : platform::inifile::ValueStamp{});
    const QMutexLocker lock(&g_startMutex);
    g_start = std::move(index);
    g_indexPath = path;
}

bool StoredTodoItems::startIndexWanted()
{
    const QMutexLocker lock(&g_startMutex);
    return !g_indexPath.isEmpty();
}

void StoredTodoItems::refreshStartIndex(const QString& text, const QTimeZone& zone)
{
    QString path;
    {
        const QMutexLocker lock(&g_startMutex);
        path = g_indexPath;
    }
    if (path.isEmpty())
        return;
    const quint64 generation = ++g_indexGeneration;
    {
        const QMutexLocker lock(&g_pendingMutex);
        ++g_pendingWrites;
    }
    platform::backgroundWorkPool()->start([path, text, zone, generation] {
        {
            const QMutexLocker lock(&g_writeMutex);
            if (g_indexGeneration == generation)
                writeStartIndex(path, text, zone);
        }
        const QMutexLocker lock(&g_pendingMutex);
        if (--g_pendingWrites == 0)
            g_pendingDone.wakeAll();
    });
}

void StoredTodoItems::waitForStartIndexWrites()
{
    const QMutexLocker lock(&g_pendingMutex);
    while (g_pendingWrites > 0)
        g_pendingDone.wait(&g_pendingMutex);
}

bool StoredTodoItems::writeStartIndex(const QString& path, const QString& text, const QTimeZone& zone)
{
    // Only bytes that the settings' fast reader reads back as this very text may be held.
    const QByteArray valueBytes = platform::inifile::textValueBytes(text);
    const std::optional<QVariant> readBack = platform::inifile::readValueBytes(valueBytes);
    if (!readBack || readBack->typeId() != QMetaType::QString || readBack->toString() != text)
        return false;
    std::optional<QList<todoitemreader::PlainTask>> noted = todoitemreader::scanPlain(text, {});
    if (!noted)
        return false;
    noted->removeIf([](const todoitemreader::PlainTask& task) { return task.blankTitle; });
    platform::LocalDays days(zone);
    todoitemreader::NotedFallbackIDs fallbackIDs;
    QList<IndexRecord> records;
    QList<qsizetype> textPositions;
    std::optional<qint64> earliestDue, latestDue;
    for (qsizetype i = 0; i < noted->size(); ++i) {
        const todoitemreader::PlainTask& task = (*noted)[i];
        if (task.isCompleted)
            continue;
        const std::optional<qint64> dueAt =
            task.dueMSecs ? todoitemreader::storedInstantMSecs(*task.dueMSecs) : std::nullopt;
        if (!dueAt && !TodoItem::isValidTimeBlock(task.startMinutes, task.endMinutes))
            continue;
        QUuid id = task.id;
        if (task.idToMake) {
            const std::optional<QUuid> made = fallbackIDs.of(text, *noted, i);
            if (!made)
                return false;
            id = *made;
        }
        if (dueAt) {
            earliestDue = earliestDue ? std::min(*earliestDue, *dueAt) : *dueAt;
            latestDue = latestDue ? std::max(*latestDue, *dueAt) : *dueAt;
        }
        IndexRecord record{};
        record.position = i;
        record.dueDay = dueAt ? days.of(*dueAt).toJulianDay() : kNoDay;
        record.startMinutes = task.startMinutes ? *task.startMinutes : -1;
        record.endMinutes = task.endMinutes ? *task.endMinutes : -1;
        const QByteArray rfc = id.toRfc4122();
        std::memcpy(record.id, rfc.constData(), 16);
        records.append(record);
        textPositions << task.begin << task.begin + task.length;
    }
    const QList<qsizetype> offsets = platform::inifile::byteOffsetsOf(valueBytes, textPositions);
    for (qsizetype k = 0; k < records.size(); ++k) {
        records[k].begin = offsets[2 * k];
        records[k].length = offsets[2 * k + 1] - offsets[2 * k];
    }
    const platform::inifile::ValueStamp stamp = platform::inifile::stampOf(valueBytes);
    const QByteArray zoneId = zone.id();
    IndexHeader header{};
    std::memcpy(header.magic, kIndexMagic, sizeof kIndexMagic);
    header.version = kIndexVersion;
    header.zoneIdLength = quint32(zoneId.size());
    header.valueLength = stamp.length;
    header.hash[0] = stamp.hash[0];
    header.hash[1] = stamp.hash[1];
    header.count = records.size();
    header.zoneWrittenAt = QDateTime::currentMSecsSinceEpoch();
    if (earliestDue) {
        // (Stored in 32 bits: whatever months they name, the check samples the very same ones.)
        qint64 first = monthOf(*earliestDue);
        const qint64 last = monthOf(*latestDue);
        if (last - first + 1 > kZoneMaxMonths) {
            const qint64 now = std::clamp(monthOf(header.zoneWrittenAt), first, last);
            first = std::clamp(now - kZoneMaxMonths / 2, first, last - kZoneMaxMonths + 1);
        }
        header.zoneFirstMonth = qint32(first);
        header.zoneMonths = qint32(std::min<qint64>(last - first + 1, kZoneMaxMonths));
    }
    header.zoneRules = zoneRulesPrint(zone, header.zoneWrittenAt, header.zoneFirstMonth, header.zoneMonths);
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeof header) + zoneId.size() + records.size() * qsizetype(sizeof(IndexRecord)) + 8);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(zoneId);
    bytes.append(reinterpret_cast<const char*>(records.constData()), records.size() * qsizetype(sizeof(IndexRecord)));
    const quint64 checksum = indexChecksum(bytes);
    bytes.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::replaceFile(path, bytes, indexRules()).ok();
}

bool StoredTodoItems::followHeld(const platform::inifile::HeldValue& held)
{
    if (m_heldMode && m_held.isSameHold(held))
        return true;
    std::optional<StartIndex> index;
    {
        const QMutexLocker lock(&g_startMutex);
        if (!g_start || g_start->stamp != held.stamp())
            return false;
        index = g_start;
    }
    // Checked outside the lock: the zone's offsets are worked out here.
    if (!index->fits(m_zone))
        return false;
    takeText(QString());
    m_heldMode = true;
    m_held = held;
    m_heldTasks = std::move(index->tasks);
    m_readable = true;  // indexed only when it reads through the plain reader, so strictly too
    m_noted.clear();
    m_items.clear();
    m_made = false;
    return true;
}

const StoredTodoItems::IndexedTask* StoredTodoItems::heldTask(qsizetype position) const
{
    const auto it = std::lower_bound(m_heldTasks.cbegin(), m_heldTasks.cend(), position,
                                     [](const IndexedTask& task, qsizetype p) { return task.position < p; });
    return it != m_heldTasks.cend() && it->position == position ? &*it : nullptr;
}

std::optional<TodoItem> StoredTodoItems::pickHeld(qsizetype position) const
{
    const IndexedTask* task = heldTask(position);
    if (!task)
        return std::nullopt;
    const std::optional<QString> object = platform::inifile::quotedPieceText(m_held.bytes().sliced(task->begin, task->length));
    if (!object)
        return std::nullopt;
    todoitemreader::PlainTask noted;
    noted.begin = 0;
    noted.length = object->size();
    noted.id = task->id;
    return todoitemreader::readPlainTask(*object, noted);
}
