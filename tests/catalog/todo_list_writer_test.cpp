#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimeZone>
#include <limits>

#include "catalog/record_json.h"
#include "catalog/todo_item.h"
#include "catalog/todo_list_writer.h"
#include "platform/foundation/dates.h"

namespace {

// The list writer as the general JSON pieces write it, member by member: what the quick writer
// must write byte for byte.
std::optional<QString> writtenByPieces(const QList<TodoItem>& items)
{
    using namespace recordjson;
    const auto date = [](const QDateTime& d) -> std::optional<QString> {
        if (!d.isValid())
            return std::nullopt;
        const auto seconds = platform::storableReferenceSeconds(platform::referenceSeconds(d));
        return seconds ? number(*seconds) : std::nullopt;
    };
    QStringList written;
    for (const TodoItem& item : items) {
        ObjectWriter object;
        object.member(QStringLiteral("id"), uuid(item.id))
            .member(QStringLiteral("title"), quoted(item.title))
            .member(QStringLiteral("isCompleted"), boolean(item.isCompleted));
        if (item.courseID)
            object.member(QStringLiteral("courseID"), quoted(*item.courseID));
        if (item.dueDate) {
            const auto text = date(*item.dueDate);
            if (!text)
                return std::nullopt;
            object.member(QStringLiteral("dueDate"), *text);
        }
        if (item.startMinutes)
            object.member(QStringLiteral("startMinutes"), integer(*item.startMinutes));
        if (item.endMinutes)
            object.member(QStringLiteral("endMinutes"), integer(*item.endMinutes));
        if (item.completedAt) {
            const auto text = date(*item.completedAt);
            if (!text)
                return std::nullopt;
            object.member(QStringLiteral("completedAt"), *text);
        }
        QStringList tags;
        for (const QString& tag : item.tags)
            tags.append(quoted(tag));
        object.member(QStringLiteral("tags"), array(tags));
        written.append(object.text());
    }
    return array(written);
}

// Texts that JSON writers and readers treat specially.
QString oddText(QRandomGenerator& random)
{
    static const QStringList pieces = {
        QStringLiteral("Read"),
        QStringLiteral("a \"quoted\" word"),
        QStringLiteral("back\\slash and p/2"),
        QStringLiteral("line\nbreak\ttab") + QChar(0x01) + QChar(0x1F),
        QString(QChar(0xFEFF)) + QStringLiteral("leading mark"),
        QStringLiteral("inner") + QChar(0xFEFF) + QStringLiteral("mark"),
        QStringLiteral("lone ") + QChar(0xD83D),
        QString(QChar(0xDE00)) + QStringLiteral(" lone low"),
        QString::fromUtf8("pair 😀 é 日本"),
        QStringLiteral("non") + QChar(0xFFFF) + QChar(0xFDD0),
        QStringLiteral(""),
        QStringLiteral("   "),
        QStringLiteral("Lab 3|Data Structures"),
    };
    QString text = pieces[random.bounded(pieces.size())];
    if (random.bounded(3) == 0)
        text += pieces[random.bounded(pieces.size())];
    return text;
}

// Moments in every form a task may carry: the reader's own zone, local time, a fixed offset,
// milliseconds, and far beyond the stored range.
QDateTime oddDate(QRandomGenerator& random)
{
    const qint64 msecs = 978307200000 + qint64(random.bounded(1000000000)) * 1000 + random.bounded(1000);
    switch (random.bounded(6)) {
    case 0: return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    case 1: return QDateTime::fromMSecsSinceEpoch(msecs);
    case 2: return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, -5 * 3600 - 1800);
    case 3: return QDateTime::fromMSecsSinceEpoch(msecs - msecs % 1000, QTimeZone::utc());
    case 4: return QDateTime::fromMSecsSinceEpoch(qint64(5e16), QTimeZone::utc());
    default: return QDateTime::fromMSecsSinceEpoch(-qint64(5e16), QTimeZone::utc());
    }
}

TodoItem oddTask(QRandomGenerator& random)
{
    TodoItem item;
    item.id = random.bounded(20) == 0 ? QUuid() : QUuid::createUuid();
    item.title = oddText(random);
    item.isCompleted = random.bounded(2) == 0;
    if (random.bounded(2) == 0)
        item.courseID = oddText(random);
    if (random.bounded(3) != 0)
        item.dueDate = oddDate(random);
    const int minutes[] = {0, 540, 1439, 1440, -7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    if (random.bounded(2) == 0)
        item.startMinutes = minutes[random.bounded(7)];
    if (random.bounded(2) == 0)
        item.endMinutes = minutes[random.bounded(7)];
    if (random.bounded(3) == 0)
        item.completedAt = oddDate(random);
    for (int n = random.bounded(3); n > 0; --n)
        item.tags.append(oddText(random));
    return item;
}

QList<TodoItem> oddTasks(QRandomGenerator& random, int count)
{
    QList<TodoItem> items;
    for (int i = 0; i < count; ++i)
        items.append(oddTask(random));
    return items;
}

// Tasks as a planner holds them after a read: a due day each (some with milliseconds), a tag.
QList<TodoItem> ordinaryTasks(int count)
{
    QList<TodoItem> items;
    for (int i = 0; i < count; ++i) {
        TodoItem item;
        item.title = QStringLiteral("Task %1").arg(i);
        item.dueDate = QDateTime(QDate(2026, 9, 1).addDays(i), QTime(0, 0, 0, i * 37), QTimeZone::utc());
        item.tags = {QStringLiteral("Lab")};
        items.append(item);
    }
    return items;
}

// Nothing a reader could tell apart: equal tasks whose dates are in the same zones too.
void expectIdentical(const QList<TodoItem>& actual, const QList<TodoItem>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i], expected[i]);
        for (const auto member : {&TodoItem::dueDate, &TodoItem::completedAt}) {
            const auto& a = actual[i].*member;
            const auto& e = expected[i].*member;
            ASSERT_EQ(a.has_value(), e.has_value());
            if (a) {
                EXPECT_EQ(a->timeSpec(), e->timeSpec());
                EXPECT_EQ(a->offsetFromUtc(), e->offsetFromUtc());
            }
        }
    }
}

// A write gives the full writer's text and, when it says what the text reads back as, exactly
// what the reader reads from that text.
std::optional<TodoListWriter::Written> checkedWrite(TodoListWriter& writer, const QList<TodoItem>& items)
{
    std::optional<TodoListWriter::Written> written = writer.write(items);
    const std::optional<QString> full = TodoItem::encodeStrict(items);
    EXPECT_EQ(written.has_value(), full.has_value());
    if (!written || !full)
        return written;
    EXPECT_EQ(written->text, *full);
    if (written->readBack)
        expectIdentical(*written->readBack, TodoItem::decode(written->text));
    return written;
}

}  // namespace

TEST(TodoItemWriterTest, WritesWhatTheGeneralPiecesWrite)
{
    QRandomGenerator random(43);
    for (int round = 0; round < 40; ++round) {
        const QList<TodoItem> items = oddTasks(random, round);
        EXPECT_EQ(TodoItem::encodeStrict(items), writtenByPieces(items));
        for (const TodoItem& item : items) {
            QString element = QStringLiteral("[");
            EXPECT_TRUE(TodoItem::appendEncoded(element, item));
            EXPECT_EQ(element + u']', writtenByPieces({item}));
        }
    }
    TodoItem broken = oddTask(random);
    broken.completedAt = QDateTime();
    QString element;
    EXPECT_FALSE(TodoItem::appendEncoded(element, broken));
    EXPECT_FALSE(TodoItem::encodeStrict({oddTask(random), broken}).has_value());
    EXPECT_FALSE(writtenByPieces({broken}).has_value());
}

// Edits as the app makes them, each written from what the last write handed the readers.
TEST(TodoListWriterTest, EditsWriteTheFullTextAndReadBackAsTheReaderReads)
{
    QRandomGenerator random(7);
    // Ordinary tasks as a planner holds them after a read: each edit below is a fast write.
    const QList<TodoItem> plain = ordinaryTasks(30);
    const QString stored = TodoItem::encode(plain);
    QList<TodoItem> items = TodoItem::decode(stored);
    TodoListWriter writer;
    writer.seed(stored, items);

    const QDateTime localWithMSecs(QDate(2026, 9, 16), QTime(10, 0, 5, 123));
    const auto edit = [&](const std::function<void(QList<TodoItem>&)>& change, bool readsBack) {
        change(items);
        const auto written = checkedWrite(writer, items);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->readBack.has_value(), readsBack);
        if (written->readBack)
            items = *written->readBack;
    };
    edit([](QList<TodoItem>&) {}, true);
    edit([&](QList<TodoItem>& l) {
        l[3].isCompleted = true;
        l[3].completedAt = localWithMSecs;
    }, true);
    edit([&](QList<TodoItem>& l) {
        TodoItem added;
        added.title = QString(QChar(0xFEFF)) + QStringLiteral("Read chapter four");
        added.dueDate = localWithMSecs.addDays(2);
        added.startMinutes = 540;
        added.endMinutes = 600;
        l.append(added);
    }, true);
    edit([](QList<TodoItem>& l) {
        l.removeAt(0);
        l.move(l.size() - 1, 0);
        l.move(10, 20);
    }, true);
    edit([](QList<TodoItem>& l) { l[4].title = QStringLiteral("   "); }, true);  // the reader drops it
    edit([](QList<TodoItem>& l) {
        l.append(l[6]);
        l.last().title = QStringLiteral("Same id, another title");
    }, true);
    edit([](QList<TodoItem>& l) { l[7].dueDate = QDateTime::fromMSecsSinceEpoch(qint64(5e16), QTimeZone::utc()); }, true);
    edit([](QList<TodoItem>& l) { l.clear(); }, true);

    // Odd tasks: whatever the writer can say of them is what the reader reads.
    items = oddTasks(random, 50);
    for (int round = 0; round < 30; ++round) {
        const qsizetype at = random.bounded(qsizetype(items.size()));
        switch (random.bounded(4)) {
        case 0: items[at] = oddTask(random); break;
        case 1: items.insert(at, oddTask(random)); break;
        case 2: items.removeAt(at); break;
        default: items.move(at, random.bounded(qsizetype(items.size())));
        }
        const auto written = checkedWrite(writer, items);
        if (written && written->readBack && random.bounded(2) == 0)
            items = *written->readBack;
    }

    // A list that cannot be written leaves nothing half-known behind.
    items = plain;
    items[2].dueDate = QDateTime();
    EXPECT_FALSE(checkedWrite(writer, items).has_value());
    items = plain;
    checkedWrite(writer, items);
}

// A task completed now, its time held in UTC to the millisecond as a read gives it, reads back as
// itself: the readers are handed the edited list itself. A local time of the same instant writes
// the same text but reads back in UTC, so the readers get a list holding the read task.
TEST(TodoListWriterTest, ACompletionInUtcReadsBackAsTheEditedList)
{
    const QList<TodoItem> plain = ordinaryTasks(30);
    const QString stored = TodoItem::encode(plain);
    const QDateTime local(QDate(2026, 9, 16), QTime(10, 0, 5, 123));
    for (const bool utc : {true, false}) {
        SCOPED_TRACE(utc ? "utc" : "local");
        TodoListWriter writer;
        QList<TodoItem> items = TodoItem::decode(stored);
        writer.seed(stored, items);
        items[3].isCompleted = true;
        items[3].completedAt = utc ? local.toTimeZone(QTimeZone::utc()) : local;
        const auto written = checkedWrite(writer, items);
        ASSERT_TRUE(written && written->readBack);
        EXPECT_EQ(written->text, TodoItem::encode(items));
        EXPECT_EQ(written->readBack->constData() == items.constData(), utc);
    }
}

// A stored text that another writer wrote (sorted keys, its own numbers, tasks without an
// identifier) is never taken for this writer's own.
TEST(TodoListWriterTest, SeedsFromTextsOfOtherWriters)
{
    QRandomGenerator random(11);
    const QList<TodoItem> ordinary = ordinaryTasks(12);
    QJsonArray array = QJsonDocument::fromJson(TodoItem::encode(ordinary).toUtf8()).array();
    QJsonObject noID = array[0].toObject();
    noID.remove(QStringLiteral("id"));
    array[0] = noID;
    array.append(noID);
    const QStringList texts = {
        TodoItem::encode(ordinary),
        QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)),
        QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)),
        QStringLiteral("[]"),
        QString(),
        QStringLiteral("{broken"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        TodoListWriter writer;
        QList<TodoItem> items = TodoItem::decode(text);
        writer.seed(text, items);
        checkedWrite(writer, items);
        if (!items.isEmpty())
            items[1].isCompleted = !items[1].isCompleted;
        checkedWrite(writer, items);
        items.prepend(oddTask(random));
        checkedWrite(writer, items);
    }
}

// A long list is written into room made ahead (as the planner makes it on another thread): the
// text and the list read back are the same as without it, whatever the edit, and each write
// takes the room it finds.
TEST(TodoListWriterTest, LongListsAreWrittenIntoRoomMadeAhead)
{
    const QList<TodoItem> plain = ordinaryTasks(300);
    const QString stored = TodoItem::encode(plain);
    QList<TodoItem> items = TodoItem::decode(stored);
    TodoListWriter writer;
    TodoListWriter::Seed seed = TodoListWriter::prepare(stored, items, true);
    EXPECT_TRUE(seed.itemsAreGiven);
    writer.take(std::move(seed));
    EXPECT_TRUE(writer.roomWanted().isEmpty());

    const QDateTime localWithMSecs(QDate(2026, 9, 16), QTime(10, 0, 5, 123));
    int step = 0;
    const auto edit = [&](const std::function<void(QList<TodoItem>&)>& change, bool roomGiven) {
        SCOPED_TRACE(step++);
        if (roomGiven)
            writer.give(TodoListWriter::makeRoom(writer.roomWanted()));
        change(items);
        const auto written = checkedWrite(writer, items);
        ASSERT_TRUE(written && written->readBack);
        // The room was taken: the next write wants more.
        if (roomGiven) {
            EXPECT_GT(writer.roomWanted().textSize, 0);
        }
        items = *written->readBack;
    };
    // A task completed at a local time reads back in the stored zone: the list is copied for it.
    edit([&](QList<TodoItem>& l) {
        l[3].isCompleted = true;
        l[3].completedAt = localWithMSecs;
    }, false);
    edit([&](QList<TodoItem>& l) {
        TodoItem added;
        added.title = QStringLiteral("Read chapter four");
        added.dueDate = localWithMSecs.addDays(2);
        l.append(added);
    }, true);
    edit([&](QList<TodoItem>& l) { l[120].completedAt = localWithMSecs.addSecs(60); }, true);
    edit([](QList<TodoItem>& l) { l.removeAt(0); }, true);
    edit([](QList<TodoItem>& l) {
        l.move(l.size() - 1, 0);
        l.append(l[8]);  // the same task twice
    }, true);
    edit([](QList<TodoItem>& l) { l[5].title = QStringLiteral("Renamed"); }, false);
    // Longer than the room: written as without it.
    edit([&](QList<TodoItem>& l) {
        for (const TodoItem& task : ordinaryTasks(200)) {
            l.append(task);
            l.last().dueDate = localWithMSecs;
        }
    }, true);
    edit([](QList<TodoItem>& l) { l.insert(10, l.takeLast()); }, true);
}

// Edits that keep every task in its place (the page's: a task changed, a few added after) are
// written from the last text with only the changed objects written again: their neighbours, the
// first and the last task, several at once, ones the reader drops or reads otherwise, and a
// reordering write after them, which copies from the text the in-place writes left.
TEST(TodoListWriterTest, EditsInTheirPlacesWriteWhatAWholeWriteWrites)
{
    QRandomGenerator random(11);
    const QList<TodoItem> plain = ordinaryTasks(40);
    const QString stored = TodoItem::encode(plain);
    QList<TodoItem> items = TodoItem::decode(stored);
    TodoListWriter writer;
    writer.seed(stored, items);
    const auto changedAt = [&](qsizetype at) {
        TodoItem odd = oddTask(random);
        odd.id = items[at].id;
        items[at] = odd;
    };
    const QList<QList<qsizetype>> edits = {{0}, {39}, {1, 2}, {5, 20, 38}, {0, 39}, {}, {7}};
    for (const QList<qsizetype>& positions : edits) {
        for (qsizetype at : positions)
            changedAt(at);
        if (positions.size() == 2)
            items.append(oddTask(random));
        if (positions.size() == 3)
            items[positions[1]].title = QStringLiteral("  ");
        const auto written = checkedWrite(writer, items);
        if (written && written->readBack)
            items = *written->readBack;
    }
    items.move(3, 30);
    items.removeAt(10);
    checkedWrite(writer, items);
    changedAt(4);
    checkedWrite(writer, items);
}
