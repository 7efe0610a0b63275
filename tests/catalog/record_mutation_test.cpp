// Seeded mutations of well-formed record texts, a few thousand per reader: no reader may crash,
// and whatever a reader accepts must survive its writer and read back the same.
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "catalog/time_exclusion.h"
#include "catalog/todo_item.h"
#include "catalog/todo_item_reader.h"
#include "catalog/todo_tag.h"

namespace {

constexpr int kMutants = 3000;

// Pieces that push a reader into its corners: JSON punctuation, literals of the wrong type,
// numbers at the edges of 32 and 64 bits and of a double, escapes of broken UTF-16.
const char16_t* const kPieces[] = {
    u"\"", u"{", u"}", u"[", u"]", u",", u":", u"\\", u"null", u"true", u"false", u"-", u"0", u"7", u"1440",
    u"2147483648", u"-2147483649", u"9223372036854775807", u"9223372036854775808", u"-9223372036854775809",
    u"1e308", u"-1e308", u"1e400", u"4.9e-324", u"0.5", u"\\ud800", u"\\udc00", u"\\u0000", u"\\\"",
    u"\"id\"", u"\"title\"", u"\"weekdays\"", u"\"dueDate\"", u"\"choices\"",
    u"\"AF682C4A-A0F3-4F86-BFD4-C07028F08000\"", u"\"af682c4a-a0f3-4f86-bfd4-c07028f08000\"", u"\U0001F600",
};

QString mutate(QString text, QRandomGenerator& rng)
{
    const int edits = 1 + int(rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(rng.bounded(int(text.size()) + 1));
        switch (rng.bounded(5)) {
        case 0:  // delete a run
            text.remove(at, 1 + rng.bounded(6));
            break;
        case 1:  // insert a piece
            text.insert(at, QString::fromUtf16(kPieces[rng.bounded(int(std::size(kPieces)))]));
            break;
        case 2:  // replace one character by any UTF-16 unit, lone surrogates included
            if (at < text.size())
                text[at] = QChar(char16_t(rng.bounded(0x10000)));
            break;
        case 3: {  // duplicate a slice elsewhere
            const QString slice = text.mid(at, 1 + rng.bounded(40));
            text.insert(qsizetype(rng.bounded(int(text.size()) + 1)), slice);
            break;
        }
        default:  // replace a piece by another
            text.replace(at, 1 + rng.bounded(3), QString::fromUtf16(kPieces[rng.bounded(int(std::size(kPieces)))]));
        }
    }
    return text;
}

// Runs `check` on every mutant of every fixture, with the seed in the failure message.
template <typename Check>
void forEachMutant(const QStringList& fixtures, quint32 seed, Check check)
{
    QRandomGenerator rng(seed);
    for (int i = 0; i < kMutants; ++i) {
        const QString text = mutate(fixtures[i % fixtures.size()], rng);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", mutant " << i << ": " << text.toStdString());
        check(text);
        if (testing::Test::HasFailure())
            return;
    }
}

}  // namespace

TEST(RecordMutation, BlockedTimes)
{
    const QStringList fixtures = {
        TimeExclusion::encode(TimeExclusion::defaultSleepPeriods()),
        QStringLiteral(R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08001","label":"Gym \/ run","weekdays":[2,4,6],)"
                       R"("startMinutes":1020,"endMinutes":1080},{"id":"af682c4a-a0f3-4f86-bfd4-c07028f08002",)"
                       R"("weekdays":[1.0,7],"startMinutes":0,"endMinutes":1440,"extra":{"x":[1]}}])"),
    };
    forEachMutant(fixtures, 21001, [](const QString& text) {
        const QList<TimeExclusion> tolerant = TimeExclusion::decode(text);
        for (const TimeExclusion& e : tolerant)
            EXPECT_TRUE(e.isValid());
        if (const auto strict = TimeExclusion::decodeStrict(text)) {
            const auto back = TimeExclusion::decodeStrict(TimeExclusion::encode(*strict));
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(TimeExclusion::encode(*back), TimeExclusion::encode(*strict));
            EXPECT_EQ(back->size(), strict->size());
        }
        EXPECT_EQ(TimeExclusion::decode(TimeExclusion::encode(tolerant)).size(), tolerant.size());
    });
}

TEST(RecordMutation, Tasks)
{
    const QStringList fixtures = {
        QStringLiteral(R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","title":"Essay","isCompleted":false,)"
                       R"("courseID":"CPSC 035|Data Structures","dueDate":812345678.25,"startMinutes":540,)"
                       R"("endMinutes":600,"tags":["Work","Home"]},{"title":"No id","isCompleted":true,)"
                       R"("completedAt":-31536000,"tags":[]},{"title":"No id","dueDate":1e9}])"),
        QStringLiteral(R"([{"title":"  ","dueDate":null},{"title":"Snow \u2603 \ud83d\ude00","endMinutes":1440}])"),
    };
    forEachMutant(fixtures, 21002, [](const QString& text) {
        const QList<TodoItem> tolerant = TodoItem::decode(text);
        if (const auto strict = TodoItem::decodeStrict(text)) {
            // Every task read is written (dates kept within the stored range) and reads back alike.
            const auto written = TodoItem::encodeStrict(*strict);
            ASSERT_TRUE(written.has_value());
            const auto back = TodoItem::decodeStrict(*written);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->size(), strict->size());
            EXPECT_EQ(TodoItem::encodeStrict(*back), written);
            // Identifiers invented for tasks stored without one are the same at every read.
            EXPECT_EQ(TodoItem::decodeStrict(text), strict);
        }
        EXPECT_EQ(TodoItem::decode(TodoItem::encode(tolerant)).size(), tolerant.size());
    });
}

// The stored task list has a quick reader for the plain forms and the JSON reader for the rest:
// whichever reads a mutant, it reads what the JSON reader alone reads.
TEST(RecordMutation, TasksReadAlikeByBothReaders)
{
    TodoItem task;
    task.title = QStringLiteral("Lab \"3\" / é 😀");
    task.courseID = QStringLiteral("CPSC 035|Data Structures");
    task.dueDate = QDateTime(QDate(2026, 9, 21), QTime(16, 0), QTimeZone::utc());
    task.startMinutes = 540;
    task.endMinutes = 600;
    task.tags = {QStringLiteral("Work")};
    TodoItem done = task;
    done.id = QUuid::createUuid();
    done.isCompleted = true;
    done.completedAt = task.dueDate->addMSecs(1250);
    const QStringList fixtures = {
        TodoItem::encode({task, done, task}),
        QString::fromUtf8(QJsonDocument::fromJson(TodoItem::encode({done, task}).toUtf8()).toJson()),
        QStringLiteral(R"([{"title":"No id","isCompleted":true,"completedAt":-31536000,"tags":[]},{"title":"No id"}])"),
    };
    int quick = 0;
    int readable = 0;
    forEachMutant(fixtures, 21005, [&](const QString& text) {
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
        const auto viaJson = parsed.isArray() ? TodoItem::decodeStrict(parsed.array()) : std::nullopt;
        EXPECT_EQ(TodoItem::decodeStrict(text), viaJson);
        readable += viaJson.has_value();
        quick += todoitemreader::readPlain(text, [](const QJsonObject&) { return QUuid(); }).has_value();
    });
    // A good share of the readable mutants is read by the quick reader itself, so its own reading
    // is what was compared there.
    EXPECT_GT(quick, readable / 5);
}

TEST(RecordMutation, Tags)
{
    const QStringList fixtures = {
        QStringLiteral(R"([{"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08000","name":"Work","color":"plum"},)"
                       R"({"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08001","name":"work","color":"gold"},)"
                       R"({"id":"AF682C4A-A0F3-4F86-BFD4-C07028F08002","name":"Ünï \ud83d\ude00","color":"coral"}])"),
    };
    forEachMutant(fixtures, 21003, [](const QString& text) {
        const QList<TodoTag> tolerant = TodoTag::decode(text);
        if (const auto strict = TodoTag::decodeStrict(text)) {
            const auto back = TodoTag::decodeStrict(TodoTag::encode(*strict));
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(TodoTag::encode(*back), TodoTag::encode(*strict));
        }
        EXPECT_EQ(TodoTag::decode(TodoTag::encode(tolerant)), TodoTag::decode(TodoTag::encode(TodoTag::decode(TodoTag::encode(tolerant)))));
        EXPECT_EQ(TodoTag::decode(TodoTag::encode(tolerant)).size(), tolerant.size());
    });
}

TEST(RecordMutation, SavedTimetable)
{
    const QList<Course>& courses = CourseCatalog::courses();
    QList<ScheduledCourseChoice> choices;
    for (qsizetype i = 0; i < 4; ++i)
        choices.append({courses[i * 7], courses[i * 7].options.first()});
    const QStringList fixtures = {
        SavedSchedule::encode(choices),
        QStringLiteral(R"({"choices":[{"courseID":"A|B","optionID":"1","note":[null]}],"version":2})"),
    };
    const QHash<QString, Course> byID = CourseCatalog::coursesByID();
    forEachMutant(fixtures, 21004, [&](const QString& text) {
        const auto schedule = SavedSchedule::decode(text);
        SavedSchedule::isUnreadable(text, byID);
        if (!schedule)
            return;
        // Written and read back alike (a lone surrogate read from an escape too).
        const auto again = SavedSchedule::decode(schedule->encoded());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->choices.size(), schedule->choices.size());
        EXPECT_EQ(again->encoded(), schedule->encoded());
        if (const auto resolved = schedule->resolvedChoices(byID)) {
            EXPECT_EQ(resolved->size(), schedule->choices.size());
            EXPECT_EQ(SavedSchedule::decode(SavedSchedule::encode(*resolved))->choices, schedule->choices);
        }
    });
}
