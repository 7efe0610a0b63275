/*
 * Feeds the to-do importer with small files written inline and checks the tasks or the error that
 * come back. Each file goes through read, which returns a result holding either a task list or one
 * error; tasks and errorOf unwrap the side a test expects. The tests go from whole files, through
 * CSV rows and cells, to the parsers for times, instants and booleans. The last test damages real
 * export output and checks rules that must hold for whatever is still accepted.
 */
#include <gtest/gtest.h>

#include <random>

#include "todos/model/todo_import_builder.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// By default the known courses are CPSC 035 and MATH 027, so other codes in these files count as
// unknown.
TodoImportBuilder::Result read(const QByteArray& bytes, const QString& extension = QStringLiteral("csv"),
                               const QList<Course>& courses = goldenCourses())
{
    return TodoImportBuilder::items(bytes, extension, courses);
}

// A failed import is recorded and gives an empty list, so callers assert the size before they
// index into it.
QList<TodoItem> tasks(const TodoImportBuilder::Result& result)
{
    if (const auto* error = std::get_if<TodoImportError>(&result)) {
        ADD_FAILURE() << "import failed: " << todoImportErrorDescription(*error).toStdString();
        return {};
    }
    return std::get<QList<TodoItem>>(result);
}

// Gives nullopt when the import worked, so a file accepted by mistake shows up as a mismatch with
// the expected error.
std::optional<TodoImportError> errorOf(const TodoImportBuilder::Result& result)
{
    if (const auto* error = std::get_if<TodoImportError>(&result))
        return *error;
    return std::nullopt;
}

}  // namespace

TEST(TodoImportBuilderTest, BadFilesGetTheirErrors)
{
    // A header with no rows counts as empty, but rows that all lack a title count as unsupported.
    // Semicolons are blamed only when a title column would be found by splitting on them. The
    // UTF-8 case has a lead byte without its continuation byte, and the size case is one byte over
    // the limit.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* extension;
        TodoImportError error;
    } cases[] = {
        {"zero bytes", "", "json", TodoImportError::emptyFile},
        {"header only", "title,due\r\n", "csv", TodoImportError::emptyFile},
        {"blank titles", "title,due\n  ,2026-09-01\n\"\",x\n", "csv", TodoImportError::unsupportedFile},
        {"no title column", "name,due\nEssay,2026-09-01\n", "csv", TodoImportError::missingTitle},
        // A spreadsheet's semicolons are named as the reason; without a title they change nothing.
        {"semicolons", "id;title;due_date\r\n;Essay, part 1;20.09.26\r\n", "csv", TodoImportError::semicolonSeparated},
        {"quoted semicolons", "\"title\";\"tags\"\n\"Essay\";\"a\"\n", "csv", TodoImportError::semicolonSeparated},
        {"semicolons, no title", "name;due\nEssay;2026-09-01\n", "csv", TodoImportError::missingTitle},
        {"invalid UTF-8", "title\n\xC3\x28\n", "csv", TodoImportError::unsupportedFile},
        // Well-formed JSON of neither form says so instead of blaming a CSV header.
        {"JSON object", "{\"title\": \"x\"}", "json", TodoImportError::unsupportedFile},
        {"JSON of numbers", "[1, 2]", "txt", TodoImportError::unsupportedFile},
        {"pretty JSON with a bad record", "[\n  {\n    \"name\" : \"x\"\n  }\n]", "json", TodoImportError::unsupportedFile},
        {"nested too deep", QByteArray(100, '[') + QByteArray(100, ']'), "json", TodoImportError::unsupportedFile},
        {"over 16 MiB", QByteArray(TodoImportBuilder::kMaxFileBytes + 1, 'a'), "csv", TodoImportError::tooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(read(c.bytes, c.extension)), c.error) << c.name;

    // These texts are compared in full, typographic apostrophes included, so a change of wording
    // has to be made here too.
    EXPECT_EQ(todoImportErrorDescription(TodoImportError::emptyFile), QStringLiteral("The selected file is empty."));
    EXPECT_EQ(todoImportErrorDescription(TodoImportError::unsupportedFile),
              QStringLiteral("This file doesn\u2019t match TamberPlan\u2019s JSON or CSV to-do format."));
    EXPECT_EQ(todoImportErrorDescription(TodoImportError::missingTitle), QStringLiteral("The CSV file needs a title column."));
    EXPECT_EQ(todoImportErrorDescription(TodoImportError::semicolonSeparated),
              QStringLiteral("The CSV file needs commas between its columns, not semicolons."));
}

TEST(TodoImportBuilderTest, FormIsChosenByExtensionOrFirstByte)
{
    // A .txt that starts with "[" is JSON; a .json holding CSV is read as CSV.
    const auto fromText = tasks(read(R"([{"title":"From text","isCompleted":false}])", "txt"));
    ASSERT_EQ(fromText.size(), 1);
    EXPECT_EQ(fromText[0].title, QStringLiteral("From text"));
    // The extension is in capitals and the content starts with a letter, so the file falls through
    // to the CSV reader in spite of its name.
    const auto fromJsonName = tasks(read("title\nSpreadsheet row\n", "JSON"));
    ASSERT_EQ(fromJsonName.size(), 1);
    EXPECT_EQ(fromJsonName[0].title, QStringLiteral("Spreadsheet row"));
}

TEST(TodoImportBuilderTest, StoredRecordsKeepTheirCourseKeysAndTimes)
{
    // The stored form has minutes as numbers and keeps a course key that matches no known course,
    // whereas a CSV cell with an unknown course is dropped. Tags are trimmed, blanks go, and " A "
    // counts as a repeat of "a", whose spelling stays because it came first.
    const auto items = tasks(read(R"([{"id":"6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","title":" Essay ","isCompleted":true,)"
                                  R"("courseID":"NOPE 1|Unknown","dueDate":810000000,"startMinutes":600,"endMinutes":1440,)"
                                  R"("tags":["a"," A ","b",""]}])",
                                  "json"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QStringLiteral("Essay"));
    EXPECT_EQ(items[0].courseID, QStringLiteral("NOPE 1|Unknown"));
    EXPECT_EQ(items[0].startMinutes, 600);
    EXPECT_EQ(items[0].endMinutes, 1440);
    EXPECT_EQ(items[0].tags, (QStringList{"a", "b"}));
}

TEST(TodoImportBuilderTest, ExportWithoutDatesIsStillReadAsInterchange)
{
    // Neither "dueDate" nor "completedAt": the stored form would also decode it and drop the
    // times and the course lookup.
    const QByteArray json = R"([{"courseCode":"cpsc 035","courseID":"CPSC 035|Old Title","endTime":"24:00",)"
                            R"("id":"00000000-0000-4000-8000-000000000001","isCompleted":false,"startTime":"23:00",)"
                            R"("tags":[],"title":"Late lab"}])";
    const auto items = tasks(read(json, "json"));
    ASSERT_EQ(items.size(), 1);
    // The course is found by its code, ignoring case, and the task gets the key of the current
    // course; the old title in the file's own key does not survive.
    EXPECT_EQ(items[0].courseID, cpsc035().id());
    EXPECT_EQ(items[0].startMinutes, 1380);
    EXPECT_EQ(items[0].endMinutes, 1440);
}

TEST(TodoImportBuilderTest, CsvRowsFollowTheQuotingRules)
{
    // Covers the three line endings: CRLF, a lone CR after the quoted empty cell and a lone LF
    // after "f". The blank line, the row of commas and the quoted empty cell give no row, which
    // leaves four. The byte order mark is not part of the first cell, and the last row needs no
    // line break.
    const QString text = QStringLiteral("\uFEFFa,\"b,\"\"c\"\"\nd\"\r\n\r\n,,\n\"\"\re,f\n g \r\nlast");
    const auto rows = TodoImportBuilder::csvRows(text);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"a", "b,\"c\"\nd"}));
    EXPECT_EQ(rows[1], (QStringList{"e", "f"}));
    // Blanks around a cell survive at this level; titles and tags are trimmed later.
    EXPECT_EQ(rows[2], QStringList{" g "});
    EXPECT_EQ(rows[3], QStringList{"last"});
}

TEST(TodoImportBuilderTest, CsvCellsReadAsHandMadeTablesWriteThem)
{
    // Header names are matched without regard to case or outer blanks. There are two title
    // columns, and the later one is empty in the last three rows, so four tasks come back only if
    // the first one is used.
    const QByteArray csv = " Title ,completed,course,due,start_time,end_time,tags,completed_at,title\n"
                           "Read,Yes,cpsc 035,2026-09-14,9:05,10:00, a ;A;; b ,2026-09-01T14:05:00Z,ignored\n"
                           "Quiz,TRUE,NOPE 9,2026-02-30,10:00,09:00,,2026-09-01T14:05:00.5Z,\n"
                           "Essay, done,,,10:00,,,2026-09-01,\n"
                           "Lab,1,MATH 027,2026-9-1,24:00,,,,\n";
    const auto items = tasks(read(csv));
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0].isCompleted);
    EXPECT_EQ(items[0].courseID, cpsc035().id());
    EXPECT_EQ(items[0].dueDate, day(2026, 9, 14));
    // 9:05 is 9 * 60 + 5 = 545; the hour needs no leading zero.
    EXPECT_EQ(items[0].startMinutes, 545);
    EXPECT_EQ(items[0].endMinutes, 600);
    EXPECT_EQ(items[0].tags, (QStringList{"a", "b"}));
    EXPECT_EQ(items[0].completedAt, QDateTime(QDate(2026, 9, 1), QTime(14, 5), QTimeZone::utc()));

    // From here on, a cell that cannot be used costs its own value and not the whole row. The
    // times are judged as a pair: 10:00 to 09:00 is 600 to 540, so the start goes too.
    EXPECT_TRUE(items[1].isCompleted);
    EXPECT_FALSE(items[1].courseID);         // no such course
    EXPECT_FALSE(items[1].dueDate);          // no 30 February
    EXPECT_FALSE(items[1].startMinutes);     // end before start
    EXPECT_FALSE(items[1].completedAt);      // fractions are not the internet form

    EXPECT_FALSE(items[2].isCompleted);  // " done" is not trimmed
    EXPECT_FALSE(items[2].startMinutes);  // a start without an end
    EXPECT_FALSE(items[2].completedAt);  // a day without a time

    EXPECT_EQ(items[3].courseID, math027().id());
    // Month and day may be written with a single digit.
    EXPECT_EQ(items[3].dueDate, day(2026, 9, 1));
}

TEST(TodoImportBuilderTest, PresentColumnDecidesOverItsAlternative)
{
    // For completion the mere presence of is_completed decides: row A has an empty cell there, and
    // the "yes" beside it is not consulted. The course works differently: row B has an empty
    // course_id and still gets its course from course_code.
    const auto items = tasks(read("title,is_completed,completed,course_id,course_code\n"
                                  "A,,yes,CPSC 035|Data Structures,\n"
                                  "B,false,yes,,math 027\n"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0].isCompleted);
    EXPECT_EQ(items[0].courseID, cpsc035().id());
    EXPECT_FALSE(items[1].isCompleted);
    EXPECT_EQ(items[1].courseID, math027().id());
}

TEST(TodoImportBuilderTest, SmallParsers)
{
    // On the 12-hour clock 12 AM is 0 and 12:30 PM is 750, while 3:00 PM is 15 * 60 = 900. Seconds
    // are checked and then dropped, so 11:59:59 pm gives 1439 and a 60th second is refused. 24:00
    // is the one value allowed past 23:59, as the end of a day. Minutes need two digits, and
    // blanks or line breaks around the text are not forgiven.
    const struct {
        const char* text;
        std::optional<int> minutes;
    } times[] = {{"9:05", 545}, {"09:30", 570}, {"24:00", 1440}, {"0:00", 0}, {"23:59", 1439}, {"9", std::nullopt},
                 {"12:75", std::nullopt}, {"24:01", std::nullopt}, {" 9:30", std::nullopt},
                 {"-1:00", std::nullopt}, {"nine:30", std::nullopt},
                 // As spreadsheets and other programs write them: seconds, and the 12-hour clock.
                 {"9:30:00", 570}, {"15:00:00", 900}, {"24:00:00", 1440}, {"03:00:00 PM", 900}, {"3:00pm", 900},
                 {"3:00 p.m.", 900}, {"3:00\u202FPM", 900}, {"10:15:00 a.m.", 615}, {"12:00:00 AM", 0},
                 {"12:30 PM", 750}, {"11:59:59 pm", 1439},
                 // Never a guess: what could be another time reads as none.
                 {"13:00 PM", std::nullopt}, {"0:30 AM", std::nullopt}, {"3:00:60", std::nullopt},
                 {"3:00:00 PMT", std::nullopt}, {"3 PM", std::nullopt}, {"9:30\n", std::nullopt},
                 {"9:30:00:00", std::nullopt}, {"9:5", std::nullopt}};
    for (const auto& t : times)
        EXPECT_EQ(TodoImportBuilder::parseTime(QString::fromUtf8(t.text)), t.minutes) << t.text;

    // An instant needs the T, the seconds and a zone, either Z or an offset. Hour 24 is refused
    // here although parseTime takes it.
    const struct {
        const char* text;
        bool valid;
    } instants[] = {{"2026-09-01T14:05:00Z", true}, {"2026-09-01T10:05:00-04:00", true}, {"2026-09-01T14:05Z", false},
                    {"2026-09-01T24:00:00Z", false}, {"2026-09-01 14:05:00Z", false}, {"2026-13-01T14:05:00Z", false},
                    {"2026-09-01T14:05:00", false}};
    for (const auto& i : instants)
        EXPECT_EQ(TodoImportBuilder::parseInstant(i.text).has_value(), i.valid) << i.text;
    // 10:05 at four hours behind UTC is 14:05 UTC.
    EXPECT_EQ(TodoImportBuilder::parseInstant("2026-09-01T10:05:00-04:00"),
              QDateTime(QDate(2026, 9, 1), QTime(14, 5), QTimeZone::utc()));

    for (const char* yes : {"true", "YES", "1", "Completed", "done"})
        EXPECT_TRUE(TodoImportBuilder::parseBool(yes)) << yes;
    // Whatever is not on the list of yes words reads as false, without an error.
    for (const char* no : {"", "no", " done", "y"})
        EXPECT_FALSE(TodoImportBuilder::parseBool(no)) << no;
}

TEST(TodoImportBuilderTest, DuplicateKeyIgnoresCaseAndBlanksOfTheTitleOnly)
{
    // a and b differ in id, in the case and outer blanks of the title and in the hour of the due
    // date, and still share a key. Moving the end from 600 to 630 is enough to break the match.
    TodoItem a = task(1, "  Essay ");
    a.courseID = cpsc035().id();
    a.dueDate = testsupport::nyTime(2026, 9, 14, 17);
    a.startMinutes = 540;
    a.endMinutes = 600;
    TodoItem b = a;
    b.id = QUuid::createUuid();
    b.title = "essay";
    b.dueDate = testsupport::nyTime(2026, 9, 14, 8);  // same day
    EXPECT_EQ(TodoImportBuilder::duplicateKey(a), TodoImportBuilder::duplicateKey(b));
    TodoItem c = b;
    c.endMinutes = 630;
    EXPECT_NE(TodoImportBuilder::duplicateKey(a), TodoImportBuilder::duplicateKey(c));
    // Unset values keep their place in the key. -1 cannot be mistaken for a time, while 0 could,
    // as it means midnight.
    EXPECT_TRUE(TodoImportBuilder::duplicateKey(task(2, "x")).endsWith(QStringLiteral("||-1|-1|-1")));
}

TEST(TodoImportBuilderTest, DamagedCopiesOfAnExportNeverCrashOrLeakBadTasks)
{
    const QList<TodoItem> source = goldenTasks();
    // The seed is fixed and the numbers are reduced with %, not with a standard distribution,
    // whose results vary between libraries, so a failure can be repeated.
    std::mt19937 random(20260914);
    for (const TodoExportFormat format : kAllTodoExportFormats) {
        const QByteArray whole = TodoExportBuilder::data(source, goldenCourses(), format, TodoExportFields{});
        const QString extension = format == TodoExportFormat::csv ? "csv" : "json";
        // An error is a fine outcome for a damaged file. When tasks do come back, each must have a
        // trimmed, non-blank title, and its start and end must be both set or both missing.
        const auto check = [&](const QByteArray& bytes) {
            const auto result = read(bytes, extension);
            if (const auto* items = std::get_if<QList<TodoItem>>(&result)) {
                for (const TodoItem& item : *items) {
                    EXPECT_FALSE(item.title.trimmed().isEmpty());
                    EXPECT_EQ(item.title, item.title.trimmed());
                    EXPECT_EQ(item.startMinutes.has_value(), item.endMinutes.has_value());
                }
            }
        };
        // Imitates a file cut short, from zero bytes upwards; steps of seven keep the run short
        // while the cuts fall at varied places in the lines.
        for (qsizetype cut = 0; cut < whole.size(); cut += 7)
            check(whole.left(cut));
        for (int round = 0; round < 300; ++round) {
            // Starts from the whole export in each round, so damage does not pile up. Between one
            // and four bytes are overwritten; the same place may be hit twice, or get the value it
            // already had.
            QByteArray flipped = whole;
            const int flips = 1 + int(random() % 4);
            for (int i = 0; i < flips; ++i)
                flipped[qsizetype(random() % quint32(flipped.size()))] = char(random() % 256);
            check(flipped);
        }
    }
}
