#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "todos/model/todo_export_builder.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

const TodoExportFields kAll;
// The five switches are set by position, so a change in their order or number has to be followed
// here.
const TodoExportFields kNone{false, false, false, false, false};

// The byte order mark is three bytes in UTF-8, so it is checked and cut on the bytes, before
// decoding. Callers can then compare from the first quote of the header.
QString csvText(const QList<TodoItem>& items, const TodoExportFields& fields = kAll, const QList<Course>& courses = {})
{
    const QByteArray bytes = TodoExportBuilder::data(items, courses, TodoExportFormat::csv, fields);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(bytes.mid(3));
}

QJsonObject jsonRecord(const TodoItem& item, const TodoExportFields& fields = kAll, const QList<Course>& courses = {})
{
    const QByteArray bytes = TodoExportBuilder::data({item}, courses, TodoExportFormat::json, fields);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    EXPECT_TRUE(document.isArray()) << bytes.constData();
    // If the output is no array, array() is empty and at(0) gives an undefined value, so the
    // caller gets an empty object rather than a crash; the failure is already recorded above.
    return document.array().at(0).toObject();
}

QStringList titles(const QList<TodoItem>& items)
{
    QStringList out;
    for (const TodoItem& item : items)
        out.append(item.title);
    return out;
}

}  // namespace

TEST(TodoExportBuilderTest, EmptyListGivesEmptyArrayOrHeaderAlone)
{
    EXPECT_TRUE(QJsonDocument::fromJson(TodoExportBuilder::data({}, {}, TodoExportFormat::json, kAll)).array().isEmpty());
    // The header has no line break after it, as CRLF stands between rows only. With the switches
    // off, eight of the eleven columns go.
    EXPECT_EQ(csvText({}), QStringLiteral(
        R"("id","title","is_completed","course_id","course_code","course_title","due_date","start_time","end_time","completed_at","tags")"));
    EXPECT_EQ(csvText({}, kNone), QStringLiteral(R"("id","title","is_completed")"));
}

TEST(TodoExportBuilderTest, TimesAreWrittenAsTheyAreWithMidnightAs2400)
{
    TodoItem late = task(1, "late");
    // 1380 is 23 * 60, so 23:00. 1440 is 24 * 60 and must not wrap to 00:00, which would put the
    // end before the start.
    late.startMinutes = 1380;
    late.endMinutes = 1440;
    EXPECT_EQ(jsonRecord(late)["startTime"].toString(), QStringLiteral("23:00"));
    EXPECT_EQ(jsonRecord(late)["endTime"].toString(), QStringLiteral("24:00"));

    TodoItem startOnly = task(2, "start only");
    // Minute 0 is a real start time, not a missing one. In the CSV row the last five cells are due
    // date, start, end, completion time and tags, so 00:00 stands second among them.
    startOnly.startMinutes = 0;
    EXPECT_EQ(jsonRecord(startOnly)["startTime"].toString(), QStringLiteral("00:00"));
    EXPECT_FALSE(jsonRecord(startOnly).contains("endTime"));
    EXPECT_TRUE(csvText({startOnly}).endsWith(QStringLiteral(R"("","00:00","","","")")));
}

TEST(TodoExportBuilderTest, CsvCellsAreGuardedQuotedAndKeepLineBreaks)
{
    // The first four titles begin with a character that a spreadsheet may take for a formula, so
    // an apostrophe goes in front; "a-b" shows that the same character further in is left alone.
    // The last title has its quotes doubled and its line break kept. The x delimiter on the first
    // cell is needed because that text itself contains a parenthesis followed by a quote.
    const struct {
        const char* title;
        const char* cell;
    } cases[] = {
        {"=SUM(A1)", R"x("'=SUM(A1)")x"},
        {"-x", R"("'-x")"},
        {"+1", R"("'+1")"},
        {"@home", R"("'@home")"},
        {"a-b", R"("a-b")"},
        {"say \"hi\", then\nleave", "\"say \"\"hi\"\", then\nleave\""},
    };
    for (const auto& c : cases) {
        const QString text = csvText({task(1, c.title)}, kNone);
        // Drops the header. The split is on CRLF, so the single line feed inside the last title
        // does not cut its row in two.
        const QString row = text.section(QStringLiteral("\r\n"), 1);
        EXPECT_EQ(row, QStringLiteral(R"("00000000-0000-4000-8000-000000000001",)") + c.cell + QStringLiteral(R"(,"false")"))
            << c.title;
        // JSON keeps the title as typed.
        EXPECT_EQ(jsonRecord(task(1, c.title))["title"].toString(), QString::fromUtf8(c.title));
    }
}

TEST(TodoExportBuilderTest, TagsAndCourseColumnsFollowTheSwitches)
{
    TodoItem tagged = task(1, "tagged");
    tagged.tags = {"Reading", "Lab"};
    TodoItem bare = task(2, "bare");
    EXPECT_TRUE(csvText({tagged}).endsWith(QStringLiteral(R"("Reading; Lab")")));
    // No tags still gives a "tags" key with an empty array, unlike a missing end time or course,
    // whose keys are left out.
    EXPECT_TRUE(jsonRecord(bare)["tags"].isArray());
    EXPECT_TRUE(jsonRecord(bare)["tags"].toArray().isEmpty());
    EXPECT_TRUE(csvText({bare}).endsWith(QStringLiteral(R"(,"")")));
    TodoExportFields noTags = kAll;
    noTags.includesTags = false;
    EXPECT_FALSE(jsonRecord(tagged, noTags).contains("tags"));
    EXPECT_FALSE(csvText({tagged}, noTags).contains(QStringLiteral("tags")));

    // No course: none of the three keys, three empty cells.
    const QJsonObject noCourse = jsonRecord(bare);
    EXPECT_FALSE(noCourse.contains("courseID") || noCourse.contains("courseCode") || noCourse.contains("courseTitle"));
    EXPECT_TRUE(csvText({bare}).contains(QStringLiteral(R"("false","","","",)")));
    // A key the course list lacks keeps its key only.
    TodoItem gone = task(3, "gone");
    gone.courseID = QStringLiteral("HIST 001|Gone");
    const QJsonObject goneRecord = jsonRecord(gone, kAll, goldenCourses());
    EXPECT_EQ(goneRecord["courseID"].toString(), QStringLiteral("HIST 001|Gone"));
    // The code is taken from the matching Course and not cut out of the key, even though the key
    // has the code in front of the bar.
    EXPECT_FALSE(goneRecord.contains("courseCode"));
    // All switches off: id, title and completion still there.
    EXPECT_EQ(jsonRecord(tagged, kNone).keys(), (QStringList{"id", "isCompleted", "title"}));
}

TEST(TodoExportBuilderTest, JsonIsPrettyWithSortedKeysAndSlashesAsTyped)
{
    TodoItem item = task(1, "Email advisor / plan");
    item.courseID = cpsc035().id();
    // New York is four hours behind UTC on this day, so 10:05:07.900 becomes 14:05:07Z; the
    // fraction is cut, not rounded up to 08.
    item.completedAt = QDateTime(QDate(2026, 9, 1), QTime(10, 5, 7, 900), testsupport::newYork());
    item.isCompleted = true;
    const QString json = QString::fromUtf8(TodoExportBuilder::data({item}, {cpsc035()}, TodoExportFormat::json, kAll));
    EXPECT_EQ(json, QStringLiteral("[\n  {\n"
                                   "    \"completedAt\" : \"2026-09-01T14:05:07Z\",\n"
                                   "    \"courseCode\" : \"CPSC 035\",\n"
                                   "    \"courseID\" : \"CPSC 035|Data Structures\",\n"
                                   "    \"courseTitle\" : \"Data Structures\",\n"
                                   "    \"id\" : \"00000000-0000-4000-8000-000000000001\",\n"
                                   "    \"isCompleted\" : true,\n"
                                   "    \"tags\" : [\n\n    ],\n"
                                   "    \"title\" : \"Email advisor / plan\"\n"
                                   "  }\n]"));
}

TEST(TodoExportBuilderTest, FilteredItemsPickByStatusAndScopeAndSortWithTieBreaks)
{
    // The ids run against the input order: a has 2 and b has 1, so b can come first only through
    // the id tie-break.
    TodoItem a = task(2, "Essay"), b = task(1, "Essay"), c = task(3, "Undated"), d = task(4, "Quiz");
    a.dueDate = b.dueDate = day(2026, 9, 14);
    d.dueDate = day(2026, 9, 20);
    d.isCompleted = true;
    a.courseID = cpsc035().id();
    d.courseID = math027().id();
    const QList<TodoItem> items = {c, a, d, b};
    const QList<Course> courses = goldenCourses();

    const auto byDue = TodoExportBuilder::filteredItems(items, TodoExportStatus::all, "all", TodoExportSort::dueDate, courses);
    EXPECT_EQ(titles(byDue), (QStringList{"Essay", "Essay", "Quiz", "Undated"}));
    EXPECT_EQ(byDue[0].id, b.id);  // same day and title: by id text

    EXPECT_EQ(titles(TodoExportBuilder::filteredItems(items, TodoExportStatus::completed, "all", TodoExportSort::title, courses)),
              QStringList{"Quiz"});
    // The "general" scope takes tasks without a course: b and c count, a has a course and d is
    // completed.
    EXPECT_EQ(TodoExportBuilder::filteredItems(items, TodoExportStatus::active, "general", TodoExportSort::title, courses).size(), 2);
    EXPECT_EQ(titles(TodoExportBuilder::filteredItems(items, TodoExportStatus::active, cpsc035().id(), TodoExportSort::title, courses)),
              QStringList{"Essay"});

    // "General" sorts among the codes; digits compare by value.
    TodoItem cpsc9 = task(5, "x9"), cpsc10 = task(6, "x10"), general = task(7, "g"), math = task(8, "m"), cpsc = task(9, "c");
    cpsc9.courseID = "CPSC 9|Nine";
    cpsc10.courseID = "CPSC 10|Ten";
    math.courseID = math027().id();
    cpsc.courseID = cpsc035().id();
    const QList<Course> more = {course("CPSC 9", "Nine"), course("CPSC 10", "Ten"), cpsc035(), math027()};
    // Within CPSC the numbers 9, 10 and 035 compare as 9, 10 and 35; as plain text 035 would come
    // first. The task without a course falls between CPSC and MATH.
    EXPECT_EQ(titles(TodoExportBuilder::filteredItems({math, general, cpsc10, cpsc, cpsc9}, TodoExportStatus::all, "all",
                                                      TodoExportSort::course, more)),
              (QStringList{"x9", "x10", "c", "g", "m"}));
}

TEST(TodoExportBuilderTest, SafeFilenameCleansWhatWasTyped)
{
    const QString fallback = QStringLiteral("TamberPlan-Todos-2026-09-10");
    // In the first case the outer blanks go, the slash becomes a hyphen and both export extensions
    // are dropped whatever their case, which leaves "My-Tasks". Other extensions such as .txt
    // stay. Names with nothing left after cleaning get the fallback.
    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {"  My/Tasks.CSV.json ", "My-Tasks"},
        {"week:1", "week-1"},
        {"back\\slash", "back-slash"},
        {"tab\tin", "tab-in"},
        {QStringLiteral("zero\u200Bwidth"), "zero-width"},
        {"notes.txt", "notes.txt"},
        {"", fallback},
        {"   ", fallback},
        {"...", fallback},
        {".json", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TodoExportBuilder::safeFilename(c.typed, fallback), c.expected) << c.typed.toStdString();
}

TEST(TodoExportBuilderTest, DayStringIsTheLocalGregorianDay)
{
    // 23:30 in New York is the same instant as the 03:30 UTC below, so the day must not depend on
    // the zone the QDateTime carries.
    EXPECT_EQ(TodoExportBuilder::dayString(testsupport::nyTime(2026, 9, 1, 23, 30)), QStringLiteral("2026-09-01"));
    // 03:30 UTC on 2 September is still 1 September in New York.
    EXPECT_EQ(TodoExportBuilder::dayString(QDateTime(QDate(2026, 9, 2), QTime(3, 30), QTimeZone::utc())),
              QStringLiteral("2026-09-01"));
    // Raw values match by exact case.
    EXPECT_EQ(todoExportFormatFromRawValue("CSV"), TodoExportFormat::csv);
    EXPECT_FALSE(todoExportFormatFromRawValue("csv"));
}
