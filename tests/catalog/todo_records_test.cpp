/*
 * Checks how to-do tasks and tags are turned into stored JSON text and back, down to dates,
 * identifiers and text that cannot be read. Tasks have two ways in: a quick reader that works
 * straight on the text, and a JSON reader that takes whatever the quick one declines, so much of
 * the code runs both on one text and compares the results. The lenient decode calls turn a failure
 * into an empty list, while the strict ones return no value. Further cases cover saving over
 * unreadable data, the wording of time ranges, the cycle of tag colours and the arithmetic of
 * stored dates.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <random>

#include "catalog/todo_item.h"
#include "catalog/todo_item_reader.h"
#include "catalog/todo_tag.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/uuid.h"
#include "support/fixtures.h"

namespace {

// Seconds are fixed at 0, so an expected time with seconds needs addSecs on the result. The zone
// is UTC to keep the expected instants independent of the machine's own zone.
QDateTime utc(int y, int m, int d, int h, int min, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, 0, ms), QTimeZone::utc());
}

// Either end may be absent, which lets the time range cases cover half-filled tasks too.
TodoItem timed(std::optional<int> start, std::optional<int> end)
{
    TodoItem item;
    item.title = QStringLiteral("Study");
    item.startMinutes = start;
    item.endMinutes = end;
    return item;
}

}  // namespace

// The sample mixes forms that a reader must accept from another writer: a lower-case id, an
// escaped slash in "hw\/1", a date with a fraction, and a second task that lacks the optional keys
// altogether.
TEST(TodoItemTest, ReadsTextWrittenByOtherDevices)
{
    const QString stored = QStringLiteral(
        R"([{"id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","title":"Read chapter 3","isCompleted":true,)"
        R"("courseID":"CPSC 035|Data Structures and Algorithms","dueDate":811699200,"startMinutes":570,)"
        R"("endMinutes":630,"completedAt":811700000.5,"tags":["Reading","hw\/1"]},)"
        R"({"id":"7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":"Call home","isCompleted":false,"tags":[]}])");
    const auto items = TodoItem::decode(stored);
    ASSERT_EQ(items.size(), 2);
    const TodoItem& a = items[0];
    EXPECT_EQ(platform::uuidText(a.id), QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
    EXPECT_TRUE(a.isCompleted);
    EXPECT_EQ(a.courseID, QStringLiteral("CPSC 035|Data Structures and Algorithms"));
    // Stored dates count seconds from 2001-01-01 UTC. 811699200 is 9394 whole days plus 57600
    // seconds, which gives 16:00 on 21 September 2026.
    EXPECT_EQ(a.dueDate, utc(2026, 9, 21, 16, 0));
    // 811700000.5 is 800.5 seconds after the due date above, so 13 minutes and 20.5 seconds past
    // 16:00. The half second must survive as 500 ms.
    EXPECT_EQ(a.completedAt, utc(2026, 9, 21, 16, 13, 500).addSecs(20));
    EXPECT_EQ(a.startMinutes, 570);
    EXPECT_EQ(a.tags, (QStringList{QStringLiteral("Reading"), QStringLiteral("hw/1")}));
    EXPECT_EQ(items[1].courseID, std::nullopt);
    EXPECT_EQ(items[1].dueDate, std::nullopt);

    // Written back in the same shape, upper-case ids and all.
    EXPECT_EQ(TodoItem::encode({items[1]}),
              QStringLiteral(R"([{"id":"7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":"Call home","isCompleted":false,"tags":[]}])"));
    // The first id was stored in lower case and is written in upper case, so the texts differ
    // while the tasks compare equal.
    EXPECT_EQ(TodoItem::decode(TodoItem::encode(items)), items);
}

// One malformed element empties the whole list: {"title":"A"} is lost when its neighbour has no
// title. A blank title is different, since it drops only its own task, and a title with spaces
// around it is kept unchanged. Unknown keys are ignored, and null counts as absent for optional
// fields but not for the title.
TEST(TodoItemTest, ReaderRules)
{
    const struct {
        const char* text;
        QStringList titles;  // of the tasks read, in order
    } cases[] = {
        {"[]", {}},
        {"", {}},
        {"{}", {}},
        {"null", {}},
        {R"([{"title":"A"},{"title":" \n\t "},{"title":"B"}])", {"A", "B"}},
        {R"([{"title":"A"},{"isCompleted":true}])", {}},                  // missing title
        {R"([{"title":"A"},{"title":null}])", {}},
        {R"([{"title":"A"},{"title":"B","dueDate":"2026-09-21"}])", {}},  // date as text
        {R"([{"title":"A","isCompleted":1}])", {}},
        {R"([{"title":"A","tags":["x",null]}])", {}},
        {R"([{"title":"A","startMinutes":9.5}])", {}},
        {R"([{"title":"A","id":"nope"}])", {}},
        {R"([{"title":"A","courseID":null,"dueDate":null,"unknown":{"x":1}}])", {"A"}},
        {R"([{"title":" padded "}])", {" padded "}},
    };
    for (const auto& c : cases) {
        QStringList titles;
        for (const TodoItem& item : TodoItem::decode(QString::fromUtf8(c.text)))
            titles.append(item.title);
        EXPECT_EQ(titles, c.titles) << c.text;
    }

    // A null here means the default value, not an error, so a task with null for isCompleted and
    // tags reads like one that lacks both keys.
    const auto defaults = TodoItem::decode(QStringLiteral(R"([{"title":"A","isCompleted":null,"tags":null},{"title":"B"}])"));
    ASSERT_EQ(defaults.size(), 2);
    for (const TodoItem& item : defaults) {
        EXPECT_FALSE(item.isCompleted);
        EXPECT_TRUE(item.tags.isEmpty());
    }
    // The strict reader tells "nothing stored" apart from "could not read", and keeps blanks.
    EXPECT_FALSE(TodoItem::decodeStrict(QStringLiteral("[{\"isCompleted\":true}]")).has_value());
    // The lenient reader would drop this task for its blank title. The strict one returns it, so a
    // caller can still see everything that was stored.
    EXPECT_EQ(TodoItem::decodeStrict(QStringLiteral(R"([{"title":"  "}])"))->size(), 1);
}

// The strict reader given a text already parsed reads exactly what it reads from the text,
// identifiers made for tasks stored without one included.
TEST(TodoItemTest, StrictReaderOfParsedTextReadsTheSame)
{
    // The list mixes texts that read well with doubtful ones, such as the largest and smallest
    // 64-bit minutes, a repeated key and a number among the tasks. The check is only that both
    // overloads agree, not which of these texts are accepted. The three equal "A" tasks have no
    // id, so the identifiers made for them must come out in the same order both ways.
    for (const char* text : {
             "[]",
             R"([{"title":"A"},{"title":"A"},{"title":"B","tags":["x"]},{"title":"A"}])",
             R"([{"id":"5A0C0000-1B2C-4D3E-8F40-000000000001","title":"A","isCompleted":true,"completedAt":8e8,)"
             R"("startMinutes":540.0,"endMinutes":9223372036854775807,"dueDate":-1e300,"courseID":"X"}])",
             R"([{"title":"A","startMinutes":-9223372036854775808}])",
             R"([{"title":"A","isCompleted":"yes"}])",
             R"([{"title":"A","title":5}])",
             R"([{"title":"A","title":"B"}])",
             R"([{"title":"A"},7])",
         }) {
        const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray(text));
        // The overload under test takes an array, so a text that did not parse to one would
        // compare something else than intended.
        ASSERT_TRUE(parsed.isArray()) << text;
        EXPECT_EQ(TodoItem::decodeStrict(parsed.array()), TodoItem::decodeStrict(QString::fromUtf8(text))) << text;
    }
}

// The quick reader of the stored list reads what the JSON reader reads; the forms writers write
// (ours, QJsonDocument's compact and indented) are ones it reads itself, the rest it leaves to
// the JSON reader.
TEST(TodoItemTest, QuickReaderReadsWhatTheJsonReaderReads)
{
    TodoItem full;
    full.id = *platform::parseUuid(QStringLiteral("6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    // The title gathers what a writer has to escape (quotes, backslash, newline, tab, a control
    // character) and characters of one, two, three and four UTF-8 bytes. The space after \x01 also
    // ends the hex escape in the C++ literal.
    full.title = QString::fromUtf8("Read \"Ch. 3\" \\ p/2\n\tnext \x01 é 日本 😀");
    full.isCompleted = true;
    full.courseID = QStringLiteral("CPSC 035|Data Structures and Algorithms");
    full.dueDate = utc(2026, 9, 22, 0, 0);
    full.startMinutes = 0;
    full.endMinutes = 1440;
    full.completedAt = utc(2026, 9, 21, 16, 13, 250);
    full.tags = {QStringLiteral("Lab"), QStringLiteral("a \"b\"")};
    TodoItem bare;
    bare.title = QStringLiteral("Plain");
    // The same task stands first and last, with the same id, so a reader that merged or renumbered
    // repeats would show up.
    const QString ours = TodoItem::encode({full, bare, full});
    const QJsonDocument json = QJsonDocument::fromJson(ours.toUtf8());
    ASSERT_TRUE(json.isArray());

    const struct {
        QString text;
        // Dates and minutes follow different number rules. Dates may have fractions, exponents and
        // twenty digits, but 1e400 is declined because it does not fit a double. Minutes must be
        // plain whole numbers within a thousand million either side of zero: 1000000000 is taken,
        // while 1000000001, 540.0 and 540.5 are not.
        bool quick;  // read by the quick reader itself
    } cases[] = {
        {ours, true},
        {QString::fromUtf8(json.toJson(QJsonDocument::Compact)), true},
        {QString::fromUtf8(json.toJson(QJsonDocument::Indented)), true},
        {QStringLiteral("[]"), true},
        {QStringLiteral(" [ { \"title\" : \"A\" , \"isCompleted\" : null } , {\"title\":\"A\"} ]\n"), true},
        {QStringLiteral(R"([{"title":"A","id":null,"courseID":null,"dueDate":null,"tags":null,"startMinutes":null}])"), true},
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","dueDate":-0,"completedAt":1E3}])"), true},
        {QStringLiteral(R"([{"title":"A","dueDate":12345678901234567890,"completedAt":-4.5e-3,"startMinutes":-0}])"), true},
        {QStringLiteral(R"([{"title":"A","dueDate":1e13,"completedAt":-1e300,"startMinutes":-7,"endMinutes":99999}])"), true},
        {QStringLiteral(R"([{"title":"\u00e9\u2603\u0000\/"}])"), true},
        {QStringLiteral(R"([{"title":" \n\u2003","tags":["\"x\""]},{"title":" x"},{"title":""}])"), true},
        // Left to the JSON reader, which reads or refuses them by its own rules.
        {QStringLiteral(R"([{"title":"A","startMinutes":540.0}])"), false},
        {QStringLiteral(R"([{"title":"A","startMinutes":9223372036854775807}])"), false},
        {QStringLiteral(R"([{"title":"\ud83d\ude00"}])"), false},
        {QStringLiteral(R"([{"title":"A","extra":{"x":[1]}}])"), false},
        {QStringLiteral(R"([{"title":"A","title":"B"}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":01}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":1.}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":1e400}])"), false},
        {QStringLiteral(R"([{"title":"\u00zz"}])"), false},
        {QStringLiteral(R"([{"title":"A"}] x)"), false},
        {QStringLiteral(R"({"title":"A"})"), false},
        {QStringLiteral(R"([{"title":"A"},])"), false},
        {QString(), false},
        {QStringLiteral("[{\"title\":\"") + QChar(0xD800) + QStringLiteral("\"}]"), false},
        {QStringLiteral("[{\"title\":\"") + QChar(0xFFFF) + QStringLiteral("\"}]"), false},
        // The JSON reader drops a byte order mark that starts a string.
        {QStringLiteral("[{\"title\":\"") + QChar(0xFEFF) + QStringLiteral("x\",\"tags\":[\"") + QChar(0xFEFF)
             + QStringLiteral("\"]}]"),
         false},
        {QStringLiteral("[{\"title\":\"x") + QChar(0xFEFF) + QStringLiteral("\",\"tags\":[\"\\ufeff\"]}]"), true},
        {QStringLiteral("[{\"title\":\"a\tb\"}]"), false},
        // Keys in reverse order, non-Latin text, identifiers in either letter case or escaped.
        {QString::fromUtf8(R"([{"tags":["Ελληνικά","日本語"],"endMinutes":600,"startMinutes":540,"dueDate":812345678.125,)"
                           R"("courseID":"Übung|résumé","isCompleted":false,"title":"Ελληνικά 日本語 résumé 😀",)"
                           R"("id":"6a1b2c3d-4e5f-4A6B-8c7D-9e0f1a2b3c4d"},)"
                           R"({"id":"\u0036A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":"\u03b1\/\"\\\b\f\n\r\t"}])"),
         true},
        // Numbers about the length up to which digits are read without the general conversion,
        // and about the stored range's limit.
        {QStringLiteral(R"([{"title":"A","dueDate":123456789012345,"completedAt":0.1},)"
                        R"({"title":"B","dueDate":1234567890123456,"completedAt":0.123456789012345},)"
                        R"({"title":"C","dueDate":0.1234567890123456,"completedAt":99999999.99999999},)"
                        R"({"title":"D","dueDate":1000000000000,"completedAt":-1000000000001},)"
                        R"({"title":"E","dueDate":-1000000000000,"completedAt":9007199254740993},)"
                        R"({"title":"F","dueDate":-1000000000001,"completedAt":12345.678901234567890123},)"
                        R"({"title":"G","dueDate":9007199254740993,"completedAt":-0.0,"startMinutes":1000000000},)"
                        R"({"title":"H","dueDate":812345678.123,"completedAt":-812345678.1,"endMinutes":-1000000000},)"
                        R"({"title":"I","dueDate":-0.0,"completedAt":1.5e2},{"title":"J","dueDate":-0},)"
                        R"({"title":"K","dueDate":99999999999999999999},{"title":"L","dueDate":1000000000000.5}])"),
         true},
        {QStringLiteral(R"([{"title":"A","startMinutes":1000000001}])"), false},
        {QStringLiteral(R"([{"title":"A","endMinutes":540.5}])"), false},
        // Names near the known ones, or written with an escape.
        {QStringLiteral(R"([{"title":"A","tag":[]}])"), false},
        {QStringLiteral(R"([{"titles":"A","title":"A"}])"), false},
        {QStringLiteral(R"([{"title":"A","i":true}])"), false},
        {QStringLiteral(R"([{"Title":"A"}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDat":1}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate ":1}])"), false},
        {QStringLiteral(R"([{"ti\u0074le":"A"}])"), false},
        {QStringLiteral(R"([{"":"A"}])"), false},
        // Cut short.
        {QStringLiteral(R"([{"title":"A","isComp)"), false},
        {QStringLiteral(R"([{"title":"A","isCompleted":tru)"), false},
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d)"), false},
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":12)"), false},
        // Identifiers not in the strict form.
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g"}])"), false},
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d4-e5f-4a6b-8c7d-9e0f1a2b3c4d"}])"), false},
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4"}])"), false},
        {QStringLiteral(R"([{"title":"A","id":"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4dd"}])"), false},
        {QStringLiteral(R"([{"title":"A","id":"{6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"}])"), false},
        {QStringLiteral("[{\"title\":\"A\",\"id\":\"6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4") + QChar(0x0130)
             + QStringLiteral("\"}]"),
         false},
        {QStringLiteral("[{\"title\":\"A\",\"id\":\"") + QChar(0xFF16)
             + QStringLiteral("a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d\"}]"),
         false},
        // Numbers outside JSON's grammar.
        {QStringLiteral(R"([{"title":"A","dueDate":-}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":.5}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":+1}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":1e}])"), false},
        {QStringLiteral(R"([{"title":"A","dueDate":-01.5}])"), false},
        // A byte order mark before the list.
        {QChar(0xFEFF) + QStringLiteral(R"([{"title":"A"}])"), false},
    };
    // The reference result. Text that is not a JSON array, such as an object, a cut-off list or an
    // empty string, gives no value, and the strict reader must then give none either.
    const auto viaJson = [](const QString& text) -> std::optional<QList<TodoItem>> {
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
        if (!parsed.isArray())
            return std::nullopt;
        return TodoItem::decodeStrict(parsed.array());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto read = TodoItem::decodeStrict(c.text);
        EXPECT_EQ(read, viaJson(c.text));
        // Tasks without an id get one from the callback. Here it is a counter repeated over 16
        // bytes, so the first made id is all 01 and the second all 02, which makes the ids depend
        // on nothing but the order of calls.
        int invented = 0;
        const auto quick = todoitemreader::readPlain(
            c.text, [&](const QJsonObject&) { return QUuid::fromRfc4122(QByteArray(16, char(++invented))); });
        EXPECT_EQ(quick.has_value(), c.quick);
        // The quick pass takes what the quick reader takes, and each task it notes reads back as
        // that reader made it.
        invented = 0;
        // The counter was set back to 0 just before, so the scan hands out the same ids as the
        // read above. Without that, each task without an id would differ in the comparison below.
        const auto noted = todoitemreader::scanPlain(
            c.text, [&](const QJsonObject&) { return QUuid::fromRfc4122(QByteArray(16, char(++invented))); });
        // The scan and the full read must agree on which texts they accept, since a caller may use
        // the scan first and build tasks from its notes later.
        ASSERT_EQ(noted.has_value(), c.quick);
        if (noted) {
            ASSERT_EQ(noted->size(), quick->size());
            for (qsizetype i = 0; i < noted->size(); ++i) {
                const todoitemreader::PlainTask& task = noted->at(i);
                // A note is turned into a task with the help of the text it was scanned from, so
                // the same text has to be passed in again.
                EXPECT_EQ(todoitemreader::readPlainTask(c.text, task), quick->at(i));
                EXPECT_EQ(task.blankTitle, quick->at(i).title.trimmed().isEmpty());
                const std::optional<QDateTime>& due = quick->at(i).dueDate;
                // The scan keeps the due date as a number of milliseconds. Turning it into a date,
                // or into an instant as below, has to give what the full read gave, including no
                // date at all.
                EXPECT_EQ(task.dueMSecs ? todoitemreader::storedDate(*task.dueMSecs) : std::nullopt, due);
                EXPECT_EQ(task.dueMSecs ? todoitemreader::storedInstantMSecs(*task.dueMSecs) : std::nullopt,
                          due ? std::optional<qint64>(due->toMSecsSinceEpoch()) : std::nullopt);
                EXPECT_EQ(task.isCompleted, quick->at(i).isCompleted);
                EXPECT_EQ(task.startMinutes, quick->at(i).startMinutes);
                EXPECT_EQ(task.endMinutes, quick->at(i).endMinutes);
            }
        }
        // QDateTime compares instants and ignores how the zone is expressed, so the equality
        // checks above cannot catch a date with the wrong time spec.
        if (read) {
            for (const TodoItem& item : *read) {  // dates as the platform makes them, zone and all
                if (item.dueDate) {
                    EXPECT_EQ(item.dueDate->timeSpec(), platform::referenceEpoch().timeSpec());
                }
            }
        }
    }
    // Comparing with the original task, not with another reader's result, catches a mistake that
    // both readers might share.
    EXPECT_EQ(TodoItem::decodeStrict(ours)->value(0), full);
}

// Long titles are read in runs of characters: whatever stands where in a title, the quick reader
// reads what the JSON reader reads, or leaves the text to it.
TEST(TodoItemTest, QuickReaderReadsEveryCharacterOfALongTitle)
{
    const auto viaJson = [](const QString& text) -> std::optional<QList<TodoItem>> {
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
        if (!parsed.isArray())
            return std::nullopt;
        return TodoItem::decodeStrict(parsed.array());
    };
    // The characters stand at edges: 0x1F is the last control character JSON forbids unescaped,
    // and 0x7FFF and 0x8000 lie on either side of the sign bit of a 16-bit value, where a signed
    // comparison would go wrong. Lone surrogates and the noncharacters 0xFDD0 and 0xFFFE must be
    // left to the JSON reader.
    const struct {
        QString inTitle;  // as it stands in the stored text
        bool quick;
    } cases[] = {
        {QStringLiteral("\\\""), true},
        {QStringLiteral("\\u00e9"), true},
        {QString(QChar(0x7FFF)), true},
        {QString(QChar(0x8000)), true},
        {QString(QChar(0xAC00)), true},
        {QString::fromUtf8("😀"), true},
        {QString(QChar(0x1F)), false},
        {QString(QChar(0xD800)), false},
        {QString(QChar(0xDC00)), false},
        {QString(QChar(0xFDD0)), false},
        {QString(QChar(0xFFFE)), false},
    };
    for (const auto& c : cases) {
        // The character moves through offsets 0 to 17 while the padding always adds up to 19. It
        // therefore meets each position in a run of 8 or 16 characters, and the start of the next
        // run as well.
        for (int before = 0; before <= 17; ++before) {
            const QString title = QString(before, u'a') + c.inTitle + QString(19 - before, u'b');
            // The same string is used for the course, so both text fields are put through the same
            // positions.
            const QString text = QStringLiteral("[{\"title\":\"") + title + QStringLiteral("\",\"courseID\":\"") + title
                                 + QStringLiteral("\"}]");
            SCOPED_TRACE(text.toStdString());
            // The callback gives null ids while the JSON reader makes its own, so only the title
            // and course are compared below, not whole tasks.
            const auto quick = todoitemreader::readPlain(text, [](const QJsonObject&) { return QUuid(); });
            EXPECT_EQ(quick.has_value(), c.quick);
            if (quick) {
                const auto json = viaJson(text);
                ASSERT_TRUE(json.has_value());
                ASSERT_EQ(quick->size(), 1);
                EXPECT_EQ(quick->at(0).title, json->at(0).title);
                EXPECT_EQ(quick->at(0).courseID, json->at(0).courseID);
            }
            // The scan must cope with an empty callback here, even though the task has no id.
            EXPECT_EQ(todoitemreader::scanPlain(text, {}).has_value(), c.quick);
        }
    }
}

// Numbers of every shape the quick reader takes (whole, with a fraction of any length, with an
// exponent, about the limit of digits it reads itself), drawn at random, read as the JSON reader
// reads them: dates to the millisecond, minutes as whole numbers.
TEST(TodoItemTest, QuickReaderReadsNumbersAsTheJsonReaderDoes)
{
    // The fixed seed makes a failure repeatable with the same standard library. Another library
    // may draw different numbers, because the standard does not fix how uniform_int_distribution
    // works.
    std::mt19937 random(7);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // With leading set, the first digit is never 0, as JSON forbids a whole part like 012. Digits
    // after the point may start with 0.
    const auto digits = [&](int count, bool leading) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + (i == 0 && leading ? between(1, 9) : between(0, 9)));
        return text;
    };
    // About one number in three is negative, one in four has 0 as its whole part, three in five
    // have a fraction and one in ten an exponent. With at most 19 whole digits and an exponent up
    // to 30, values stay below 1e50, so none overflows a double and forces the quick reader to
    // decline the list.
    const auto number = [&] {
        QString text = between(0, 2) == 0 ? QStringLiteral("-") : QString();
        text += between(0, 3) == 0 ? QStringLiteral("0") : digits(between(1, 19), true);
        if (between(0, 4) > 1)
            text += u'.' + digits(between(1, 22), false);
        if (between(0, 9) == 0)
            text += (between(0, 1) ? u'e' : u'E') + QString::number(between(-30, 30));
        return text;
    };
    QStringList numbers;
    QString text = QStringLiteral("[");
    for (int i = 0; i < 4000; ++i) {
        const QString due = number();
        numbers.append(due);
        // The due date is drawn beforehand because it is kept for the failure message. The order
        // in which the other two arguments are drawn is up to the compiler. Minutes stay within
        // the range the quick reader accepts, since a single value beyond it would make it give up
        // the whole list.
        text += QStringLiteral(R"({"title":"T","dueDate":%1,"completedAt":%2,"startMinutes":%3},)")
                    .arg(due, number(), QString::number(between(-1000000000, 1000000000)));
    }
    // Each task ends with a comma, so the last one is replaced by the closing bracket.
    text.back() = u']';

    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    ASSERT_TRUE(json.isArray());
    const auto viaJson = TodoItem::decodeStrict(json.array());
    const auto quick = todoitemreader::readPlain(text, [](const QJsonObject&) { return QUuid(); });
    const auto noted = todoitemreader::scanPlain(text, {});
    // All three must have read the list before they are dereferenced. It also shows that the quick
    // reader declined none of the 4000 tasks.
    ASSERT_TRUE(viaJson && quick && noted);
    ASSERT_EQ(quick->size(), viaJson->size());
    ASSERT_EQ(noted->size(), viaJson->size());
    for (qsizetype i = 0; i < viaJson->size(); ++i) {
        SCOPED_TRACE(numbers[i].toStdString());
        EXPECT_EQ(quick->at(i).dueDate, viaJson->at(i).dueDate);
        EXPECT_EQ(quick->at(i).completedAt, viaJson->at(i).completedAt);
        EXPECT_EQ(quick->at(i).startMinutes, viaJson->at(i).startMinutes);
        // The expected value starts from the double that Qt parsed, so a difference of even one
        // millisecond in the quick reader's own digit handling shows here.
        EXPECT_EQ(noted->at(i).dueMSecs,
                  todoitemreader::storedMSecs(json.array()[i].toObject().value(QStringLiteral("dueDate")).toDouble()));
        EXPECT_EQ(noted->at(i).startMinutes, viaJson->at(i).startMinutes);
    }
}

// An identifier made for a task depends on what the task contains and on which repeat of that
// content it is, not on its place in the list. A caller can therefore hold an id from one read and
// find the same task in the next.
TEST(TodoItemTest, TasksWithoutIdKeepTheirIdentifierAcrossReads)
{
    const QString stored = QStringLiteral(R"([{"title":"Same"},{"title":"Other"},{"title":"Same"}])");
    const auto first = TodoItem::decode(stored);
    const auto second = TodoItem::decode(stored);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0].id, first[2].id);  // identical tasks are still told apart
    EXPECT_NE(first[0].id, first[1].id);

    // Key order and spacing do not change the identifier, nor does a task added in front.
    const auto reordered = TodoItem::decode(QStringLiteral(" [ {\"title\" : \"Other\"} ] "));
    EXPECT_EQ(reordered[0].id, first[1].id);
    const auto inserted = TodoItem::decode(QStringLiteral(R"([{"title":"New","id":"7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"},)"
                                                          R"({"title":"Same"},{"title":"Other"},{"title":"Same"}])"));
    // The new task moves the two "Same" tasks from places 0 and 2 to 1 and 3, yet the first and
    // second repeat keep their ids.
    EXPECT_EQ(inserted[1].id, first[0].id);
    EXPECT_EQ(inserted[3].id, first[2].id);

    // An edit made through one read finds the task in the next one.
    QList<TodoItem> edited = first;
    // Completing the task changes its content, but the made id is written out with it, so the next
    // read takes the stored id and does not make a new one.
    edited[1].isCompleted = true;
    const auto afterWrite = TodoItem::decode(TodoItem::encode(edited));
    EXPECT_EQ(afterWrite[1].id, first[1].id);
    EXPECT_TRUE(afterWrite[1].isCompleted);
}

// Absent optionals have no key at all, not a null, and the keys come in a fixed order. The texts
// are compared whole, so changing the order or the number format breaks these checks.
TEST(TodoItemTest, WriterLeavesOutAbsentOptionals)
{
    TodoItem bare;
    bare.id = *platform::parseUuid(QStringLiteral("6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    bare.title = QStringLiteral("Plain");
    EXPECT_EQ(TodoItem::encode({bare}),
              QStringLiteral(R"([{"id":"6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":"Plain","isCompleted":false,"tags":[]}])"));
    EXPECT_EQ(TodoItem::encode({}), QStringLiteral("[]"));

    TodoItem full = bare;
    full.isCompleted = true;
    full.courseID = QStringLiteral("ECON 001|Introduction to Economics");
    full.dueDate = utc(2026, 9, 22, 0, 0);
    full.startMinutes = 0;
    full.endMinutes = 1440;
    full.completedAt = utc(2026, 9, 21, 16, 13, 250);
    full.tags = {QStringLiteral("a \"b\""), QStringLiteral("é")};
    // Whole seconds are written without a decimal point: 811728000 is midnight on 22 September.
    // The completion time is 780.25 seconds after 811699200, which stands for 16:13:00.250 the day
    // before.
    EXPECT_EQ(TodoItem::encode({full}),
              QString::fromUtf8(R"([{"id":"6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":"Plain","isCompleted":true,)"
                                R"("courseID":"ECON 001|Introduction to Economics","dueDate":811728000,"startMinutes":0,)"
                                R"("endMinutes":1440,"completedAt":811699980.25,"tags":["a \"b\"","é"]}])"));
    EXPECT_EQ(TodoItem::decode(TodoItem::encode({full, bare})), (QList<TodoItem>{full, bare}));

    // A date that cannot be written: the plain writer falls back, the strict one says so.
    TodoItem broken = bare;
    // The optional is set but holds an invalid date, which is not the same as having no due date.
    broken.dueDate = QDateTime();
    EXPECT_EQ(TodoItem::encode({broken}), QStringLiteral("[]"));
    // "[]" is also what an empty list gives, so only the strict writer lets a caller tell a failed
    // write from nothing to write.
    EXPECT_FALSE(TodoItem::encodeStrict({broken}).has_value());
}

TEST(TodoItemTest, StoreNeverDestroysSilently)
{
    testsupport::TempDefaults temp;
    auto& store = temp.store();
    const QString key = QStringLiteral("todoItems");
    TodoItem task;
    task.title = QStringLiteral("Essay");

    // One malformed element makes the list read as empty; the write that follows keeps it.
    const QString damaged = QStringLiteral(R"([{"title":"Keep me"},{"title":"Bad","dueDate":"soon"}])");
    // The damaged text is put in directly, bypassing the task writer, which could not produce a
    // date given as a word.
    store.set(key, damaged);
    ASSERT_TRUE(TodoItem::decode(store.string(key)).isEmpty());
    // Saving has to notice that the old text is unreadable and copy it to the key's unreadable
    // counterpart before replacing it. Otherwise "Keep me" would be lost, because the caller saw
    // an empty list and saves only its own task.
    TodoItem::store(store, key, {task});
    EXPECT_EQ(TodoItem::decode(store.string(key)), QList<TodoItem>{task});
    EXPECT_EQ(store.string(platform::UserDefaults::unreadableKey(key)), damaged);

    // A list that cannot be written leaves the stored text alone instead of writing "[]".
    TodoItem broken = task;
    broken.completedAt = QDateTime();
    // The save gives up without touching the key, so the task from the earlier save is still
    // there.
    TodoItem::store(store, key, {broken});
    EXPECT_EQ(TodoItem::decode(store.string(key)), QList<TodoItem>{task});
}

// Times are minutes from midnight, and a text needs both ends, a start of at least 0, an end after
// the start and an end of at most 1440. Minutes are left out when zero: 540 is 9 AM and 570 is
// 9:30 AM. The same clock time reads differently by side, with 0 as a start giving "12 AM" and
// 1440 as an end giving "midnight".
TEST(TodoItemTest, TimeRangeText)
{
    const struct {
        std::optional<int> start, end;
        const char* text;  // nullptr: no text
    } cases[] = {
        {540, 600, "9 AM–10 AM"},
        {570, 630, "9:30 AM–10:30 AM"},
        {0, 30, "12 AM–12:30 AM"},
        {720, 765, "12 PM–12:45 PM"},
        {1380, 1440, "11 PM–midnight"},
        {1439, 1440, "11:59 PM–midnight"},
        {0, 1440, "12 AM–midnight"},
        {600, 600, nullptr},
        {1440, 1441, nullptr},
        {-1, 30, nullptr},
        {0, 0, nullptr},
        {700, 600, nullptr},
        {600, std::nullopt, nullptr},
        {std::nullopt, 600, nullptr},
    };
    for (const auto& c : cases) {
        const auto text = timed(c.start, c.end).timeRangeText();
        if (c.text)
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.text;
        else
            EXPECT_EQ(text, std::nullopt) << c.start.value_or(-99) << " " << c.end.value_or(-99);
    }
}

// Names are compared without regard to case or surrounding spaces, and the first one wins. Of the
// four stored tags, " exam " repeats "Exam" and the third is blank, which leaves two. The trimming
// serves only the comparison, so " Lab " keeps its spaces.
TEST(TodoTagTest, ReaderRulesAndRoundTrip)
{
    const QString stored = QStringLiteral(
        R"([{"id":"1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"Exam","color":"coral"},)"
        R"({"id":"2a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","name":" exam ","color":"blue"},)"
        R"({"id":"3A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"  ","color":"gold"},)"
        R"({"id":"4A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":" Lab ","color":"plum","extra":1}])");
    const auto tags = TodoTag::decode(stored);
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0].name, QStringLiteral("Exam"));
    EXPECT_EQ(tags[0].color, TodoTagColor::coral);
    EXPECT_EQ(tags[1].name, QStringLiteral(" Lab "));  // kept exactly as stored
    EXPECT_EQ(TodoTag::decodeStrict(stored)->size(), 4);
    EXPECT_EQ(TodoTag::decode(TodoTag::encode(tags)), tags);
    // The unknown key "extra" is ignored on reading and is gone after writing.
    EXPECT_EQ(TodoTag::encode({tags[1]}),
              QStringLiteral(R"([{"id":"4A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":" Lab ","color":"plum"}])"));

    // Unlike a task, a tag without an id is refused, not given one. The colour is required as well
    // and must match a known name exactly, so "Coral" fails like "red".
    for (const char* text : {"[]", "", "{}", "null",
                             R"([{"id":"1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"Exam","color":"red"}])",
                             R"([{"id":"1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"Exam","color":"Coral"}])",
                             R"([{"id":"1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"Exam"}])",
                             R"([{"name":"Exam","color":"blue"}])"}) {
        EXPECT_TRUE(TodoTag::decode(QString::fromUtf8(text)).isEmpty()) << text;
    }

    testsupport::TempDefaults temp;
    const QString damaged = QStringLiteral(R"([{"name":"Exam","color":"blue"}])");
    temp.store().set(QStringLiteral("todoTags"), damaged);
    // The old text lacks an id and cannot be read, so saving sets it aside under the ".unreadable"
    // key, as it does for tasks.
    TodoTag::store(temp.store(), QStringLiteral("todoTags"), tags);
    EXPECT_EQ(TodoTag::decode(temp.store().string(QStringLiteral("todoTags"))), tags);
    EXPECT_EQ(temp.store().string(QStringLiteral("todoTags.unreadable")), damaged);
}

// The suggestion wraps round the five colours: 5 gives the first again and 7 gives the third. For
// -1 it gives the last, which a plain % in C++ would not do, since -1 % 5 is -1. The names joined
// here are the stored form, so changing them would make saved tags unreadable.
TEST(TodoTagTest, ColoursCycle)
{
    QStringList raw;
    for (TodoTagColor c : kAllTodoTagColors)
        raw.append(rawValue(c));
    EXPECT_EQ(raw.join(u','), QStringLiteral("coral,blue,green,gold,plum"));
    EXPECT_EQ(suggestedTodoTagColor(0), TodoTagColor::coral);
    EXPECT_EQ(suggestedTodoTagColor(4), TodoTagColor::plum);
    EXPECT_EQ(suggestedTodoTagColor(5), TodoTagColor::coral);
    EXPECT_EQ(suggestedTodoTagColor(7), TodoTagColor::green);
    EXPECT_EQ(suggestedTodoTagColor(-1), TodoTagColor::plum);
    EXPECT_EQ(todoTagColorFromRawValue(QStringLiteral("Gold")), std::nullopt);
}

// The instant of a stored due date, as a number, is the one storedDate makes, across the stored
// range and past it.
TEST(TodoItemReader, StoredInstantsAreTheDatesOwnInstants)
{
    // The limit is in seconds and the functions take milliseconds. The cast comes before the
    // multiplication so that it is done in 64 bits.
    const qint64 limit = qint64(platform::kStoredSecondsLimit) * 1000;
    // Input counts from 2001 and the result from 1970, a shift of 978307200000 ms, so
    // -978307200000 is the instant 0. Adding that shift to the largest 64-bit value would
    // overflow, which is why the extremes are tried along with values one step either side of the
    // limit.
    for (const qint64 msecs : {qint64(0), qint64(-1), qint64(1), qint64(811699200000), qint64(-978307200000),
                               limit, -limit, limit + 1, -limit - 1, std::numeric_limits<qint64>::max() / 2,
                               std::numeric_limits<qint64>::min() / 2, std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min()}) {
        const std::optional<QDateTime> date = todoitemreader::storedDate(msecs);
        EXPECT_EQ(todoitemreader::storedInstantMSecs(msecs),
                  date ? std::optional<qint64>(date->toMSecsSinceEpoch()) : std::nullopt)
            << msecs;
    }
}
