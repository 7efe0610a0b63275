// Stored values as a hand edit or another program leaves them: non-text values under a record
// key, dates and whole numbers at the edges of what a double holds, broken UTF-16.
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include "catalog/record_json.h"
#include "catalog/saved_schedule.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/dates.h"

namespace {

// An INI file holding `key=<line>` exactly as a person or another tool wrote it.
class HandEditedDefaults {
public:
    HandEditedDefaults(const QString& key, const QByteArray& line)
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + key.toUtf8() + '=' + line + '\n');
        file.close();
        store = std::make_unique<platform::UserDefaults>(path());
    }
    QString path() const { return m_dir.filePath(QStringLiteral("hand.ini")); }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::UserDefaults> store;
};

}  // namespace

// Every record kind's store keeps what it could not read, as it was stored, whatever its type.
TEST(StoredValues, EveryStorePathKeepsTheRawUnreadableValue)
{
    struct Kind {
        const char* key;
        std::function<void(platform::UserDefaults&, const QString&)> storeSomething;
    };
    const QList<Kind> kinds = {
        {"timeExclusions",
         [](platform::UserDefaults& d, const QString& k) { TimeExclusion::store(d, k, TimeExclusion::defaultSleepPeriods()); }},
        {"todoItems",
         [](platform::UserDefaults& d, const QString& k) {
             TodoItem task;
             task.title = QStringLiteral("Essay");
             TodoItem::store(d, k, {task});
         }},
        {"todoTags",
         [](platform::UserDefaults& d, const QString& k) { TodoTag::store(d, k, {TodoTag{QUuid::createUuid(), "A", {}}}); }},
        {"savedSchedule", [](platform::UserDefaults& d, const QString& k) { SavedSchedule::store(d, k, {}); }},
    };
    const QByteArray lines[] = {
        // A JSON list without INI quoting: its commas make QSettings read a list of texts.
        R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","name":"A","color":"plum"}])",
        "@Rect(1 2 3 4)",
        "42",
        R"("[{\"broken\")",
    };
    for (const Kind& kind : kinds) {
        for (const QByteArray& line : lines) {
            SCOPED_TRACE(std::string(kind.key) + " = " + line.toStdString());
            const QString key = QString::fromLatin1(kind.key);
            HandEditedDefaults edited(key, line);
            const QVariant raw = edited.store->value(key);
            ASSERT_TRUE(raw.isValid());

            kind.storeSomething(*edited.store, key);
            EXPECT_EQ(edited.store->value(platform::UserDefaults::unreadableKey(key)), raw);
            EXPECT_NE(edited.store->value(key), raw);

            // What reaches the file reads back as the same raw value.
            edited.store->sync();
            edited.store.reset();
            platform::UserDefaults again(edited.path());
            EXPECT_EQ(again.value(platform::UserDefaults::unreadableKey(key)), raw);
        }
    }
}

TEST(StoredValues, ReadableAndEmptyValuesAreNotCopied)
{
    for (const QByteArray& line : {QByteArray("[]"), QByteArray(R"("")"), QByteArray()}) {
        HandEditedDefaults edited(QStringLiteral("todoTags"), line);
        TodoTag::store(*edited.store, QStringLiteral("todoTags"), {});
        EXPECT_FALSE(edited.store->contains(QStringLiteral("todoTags.unreadable"))) << line.toStdString();
    }
}

// Writer and reader agree on one date range; a number beyond it is that range's nearest end, for
// the one task that holds it, and the list survives.
TEST(StoredValues, TaskDatesBeyondTheStoredRangeKeepTheTask)
{
    const QDateTime latest = platform::dateFromReferenceSeconds(platform::kStoredSecondsLimit);
    const QDateTime earliest = platform::dateFromReferenceSeconds(-platform::kStoredSecondsLimit);
    ASSERT_TRUE(latest.isValid() && earliest.isValid());

    const struct {
        const char* number;
        QDateTime expected;
    } rows[] = {
        {"157721614473600", latest},  // year 5,000,000, as an earlier writer wrote it
        {"1e308", latest},
        {"9223372036854775807", latest},
        {"-9223372036854775807", earliest},
        {"1e23", latest},
        {"-1e23", earliest},
        {"1000000000000", latest},
        {"-2.5", platform::dateFromReferenceSeconds(-2.5)},
    };
    for (const auto& row : rows) {
        for (const char* field : {"dueDate", "completedAt"}) {
            SCOPED_TRACE(std::string(field) + " " + row.number);
            const QString text = QStringLiteral(R"([{"title":"Far","%1":%2},{"title":"Near"}])")
                                     .arg(QLatin1String(field), QLatin1String(row.number));
            const QList<TodoItem> items = TodoItem::decode(text);
            ASSERT_EQ(items.size(), 2);
            const auto& date = QLatin1String(field) == QLatin1String("dueDate") ? items[0].dueDate : items[0].completedAt;
            ASSERT_TRUE(date.has_value());
            EXPECT_EQ(*date, row.expected);
            EXPECT_EQ(TodoItem::decode(TodoItem::encode(items)), items);
        }
    }

    // The writer never writes what the reader would refuse or move: far dates are written at the
    // range's end.
    TodoItem far;
    far.title = QStringLiteral("Far");
    far.dueDate = QDateTime(QDate(5000000, 1, 1), QTime(0, 0), QTimeZone::utc());
    far.completedAt = QDateTime(QDate(-5000000, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QList<TodoItem> back = TodoItem::decode(TodoItem::encode({far}));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].dueDate, latest);
    EXPECT_EQ(back[0].completedAt, earliest);
}

// The 64-bit bound of whole numbers is decided on the number as written, not after rounding.
TEST(StoredValues, WholeNumbersAtThe64BitEdges)
{
    const struct {
        const char* text;
        std::optional<int> expected;
    } rows[] = {
        {"-9223372036854775807", std::numeric_limits<int>::min()},
        {"9223372036854775807", std::numeric_limits<int>::max()},
        {"-9223372036854775809", std::nullopt},
        {"-9223372036854775808", std::nullopt},  // the parser makes the one above this too
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808.0", std::nullopt},  // rounds to -2^63 like the one past it
        {"-9.3e18", std::nullopt},
        {"1e3", 1000},
        {"3.0", 3},
        {"-0", 0},
        {"3.5", std::nullopt},
    };
    for (const auto& row : rows) {
        const auto object = recordjson::parseObject(QStringLiteral(R"({"n":%1})").arg(QLatin1String(row.text)));
        ASSERT_TRUE(object) << row.text;
        EXPECT_EQ(recordjson::wholeNumber(object->value(QStringLiteral("n"))), row.expected) << row.text;
    }
    // A blocked time holding one is unreadable as a whole, and never written back as -2147483648.
    const QString text = QStringLiteral(
        R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","weekdays":[2],"startMinutes":-9223372036854775809,"endMinutes":60}])");
    EXPECT_FALSE(TimeExclusion::decodeStrict(text).has_value());
}

// One broken character never costs the record: a lone surrogate is written as its \u escape, and
// reads back as it was, through the settings file too.
TEST(StoredValues, LoneSurrogatesKeepTheirRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    const QString broken = QStringLiteral("Essay ") + QChar(0xD800) + QStringLiteral(" draft") + QChar(0xDC00);
    TodoItem task;
    task.title = broken;
    task.tags = {broken};
    {
        platform::UserDefaults store(path);
        TodoItem::store(store, QStringLiteral("todoItems"), {task});
        TodoTag::store(store, QStringLiteral("todoTags"), {TodoTag{QUuid::createUuid(), broken, {}}});
        TimeExclusion blocked = TimeExclusion::defaultSleepPeriods().first();
        blocked.label = broken;
        TimeExclusion::store(store, QStringLiteral("timeExclusions"), {blocked});
    }
    platform::UserDefaults again(path);
    const QString expected = broken;
    const QList<TodoItem> items = TodoItem::decode(again.string(QStringLiteral("todoItems")));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, expected);
    EXPECT_EQ(items[0].tags, QStringList{expected});
    const QList<TodoTag> tags = TodoTag::decode(again.string(QStringLiteral("todoTags")));
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].name, expected);
    const QList<TimeExclusion> blocked = TimeExclusion::decode(again.string(QStringLiteral("timeExclusions")));
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked[0].label, expected);
    EXPECT_EQ(recordjson::quoted(broken), QStringLiteral(R"("Essay \ud800 draft\udc00")"));
    // A proper pair is a character and stays as it is.
    EXPECT_EQ(recordjson::quoted(QStringLiteral("\U0001F600")), QStringLiteral("\"\U0001F600\""));
}
