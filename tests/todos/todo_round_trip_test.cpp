// What the export writes, the import reads back unchanged: hostile titles and tags, and due days
// and completion times far from today (inside the stored range), in zones with awkward rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "catalog/course_catalog.h"
#include "platform/foundation/dates.h"
#include "todos/model/todo_export_builder.h"
#include "todos/model/todo_import_builder.h"
#include "todos/model/todo_import_merge.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// The process's time zone for one scope; the builders read the system zone as the app does.
class SystemZone {
public:
    explicit SystemZone(const char* id) : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", id);
        tzset();
    }
    ~SystemZone()
    {
        qputenv("TZ", m_previous);
        tzset();
    }

private:
    QByteArray m_previous;
};

// Titles a spreadsheet would take for formulas, with or without the writer's guard in front,
// quotes, separators and line breaks inside.
const QStringList kTitles = {
    QStringLiteral("'=x"),        QStringLiteral("'+1"),           QStringLiteral("'-2"),
    QStringLiteral("'@me"),       QStringLiteral("''=x"),          QStringLiteral("'"),
    QStringLiteral("''"),         QStringLiteral("'plain"),        QStringLiteral("=SUM(A1)"),
    QStringLiteral("+1"),         QStringLiteral("-minus"),        QStringLiteral("@at"),
    QStringLiteral("="),          QStringLiteral("a \"quoted\", comma\r\nnext line"),
    QStringLiteral("tab\tinside"), QStringLiteral("It's fine"),    QStringLiteral("\u00DCber '\u2019 \U0001F600"),
};

struct FarDay {
    int year, month, day;
};
// Both ends of the four-digit years, a leap day, and years on either side of them; the stored
// range reaches about ±31,700 years around 2001.
const FarDay kDays[] = {{10000, 1, 1}, {12345, 6, 30}, {9999, 12, 31}, {1, 1, 1},  {0, 6, 1},
                        {-1, 6, 1},    {-2000, 2, 29}, {-29000, 3, 1}, {30000, 12, 31}, {2026, 9, 14}};

// Qt numbers the year before 1 as -1; the file, like ISO 8601, counts a year 0.
QDate qtDate(const FarDay& d)
{
    return QDate(d.year > 0 ? d.year : d.year - 1, d.month, d.day);
}

QList<TodoItem> hostileTasks()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<TodoItem> out;
    int n = 0;
    for (const QString& title : kTitles) {
        const FarDay& when = kDays[n % std::size(kDays)];
        TodoItem item = task(++n, title);
        item.courseID = n % 2 ? cpsc035().id() : math027().id();
        // A due date is the start of its day: that is what the import gives back.
        item.dueDate = platform::startOfDay(qtDate(when), zone);
        item.isCompleted = n % 3 == 0;
        const FarDay& done = kDays[(n + 3) % std::size(kDays)];
        item.completedAt = QDateTime(qtDate(done), QTime(n % 24, 7, 30), QTimeZone::utc());
        item.startMinutes = 60 * (n % 20);
        item.endMinutes = item.startMinutes.value() + 45;
        item.tags = {title, QStringLiteral("'tag"), QStringLiteral("=sum")};
        out.append(item);
    }
    return out;
}

}  // namespace

TEST(TodoRoundTripTest, HostileTitlesAndFarDatesComeBackUnchangedInEveryZone)
{
    for (const char* zoneID : {"America/New_York", "Pacific/Apia", "Australia/Lord_Howe"}) {
        SystemZone zone(zoneID);
        const QList<TodoItem> original = hostileTasks();
        for (const TodoItem& item : original) {
            ASSERT_TRUE(item.dueDate->isValid()) << item.title.toStdString();
            ASSERT_LE(std::abs(platform::referenceSeconds(*item.dueDate)), platform::kStoredSecondsLimit);
            ASSERT_LE(std::abs(platform::referenceSeconds(*item.completedAt)), platform::kStoredSecondsLimit);
        }
        for (TodoExportFormat format : kAllTodoExportFormats) {
            SCOPED_TRACE(std::string(zoneID) + " " + rawValue(format).toStdString());
            const QByteArray written = TodoExportBuilder::data(original, goldenCourses(), format, TodoExportFields{});
            const auto result = TodoImportBuilder::items(written, rawValue(format).toLower(), goldenCourses());
            ASSERT_TRUE(std::holds_alternative<QList<TodoItem>>(result));
            const QList<TodoItem> read = std::get<QList<TodoItem>>(result);
            ASSERT_EQ(read.size(), original.size());
            for (qsizetype i = 0; i < original.size(); ++i) {
                SCOPED_TRACE(original[i].title.toStdString());
                EXPECT_EQ(read[i].title, original[i].title);
                EXPECT_EQ(read[i].tags, original[i].tags);
                EXPECT_EQ(read[i].dueDate, original[i].dueDate)
                    << (read[i].dueDate ? read[i].dueDate->toString(Qt::ISODate).toStdString() : "none");
                EXPECT_EQ(read[i].completedAt, original[i].completedAt);
                EXPECT_EQ(read[i], original[i]);
            }
            // And the file written again from what was read is the same file.
            EXPECT_EQ(TodoExportBuilder::data(read, goldenCourses(), format, TodoExportFields{}), written);
        }
    }
}

TEST(TodoRoundTripTest, FarYearsAreWrittenWithTheirFullNumber)
{
    SystemZone zone("America/New_York");
    const struct {
        FarDay day;
        const char* text;
    } rows[] = {{{10000, 1, 1}, "10000-01-01"}, {{2026, 9, 14}, "2026-09-14"}, {{1, 1, 1}, "0001-01-01"},
                {{0, 6, 1}, "0000-06-01"},      {{-1, 6, 1}, "-0001-06-01"},   {{-29000, 3, 1}, "-29000-03-01"}};
    for (const auto& row : rows) {
        const QDateTime start = platform::startOfDay(qtDate(row.day), QTimeZone::systemTimeZone());
        EXPECT_EQ(TodoExportBuilder::dayString(start), QString::fromLatin1(row.text));
        EXPECT_EQ(TodoImportBuilder::parseDay(QString::fromLatin1(row.text)), start) << row.text;
    }
    // An explicit plus sign (ISO 8601's form for years past 9999) reads too; a year needs four
    // digits at least, as before.
    EXPECT_EQ(TodoImportBuilder::parseDay(QStringLiteral("+10000-01-01")),
              platform::startOfDay(QDate(10000, 1, 1), QTimeZone::systemTimeZone()));
    for (const char* bad : {"999-01-01", "-001-06-01", "+-2026-01-01", "2026--01-01", "20x6-01-01", "1234567-01-01"})
        EXPECT_FALSE(TodoImportBuilder::parseDay(QString::fromLatin1(bad))) << bad;

    EXPECT_EQ(TodoImportBuilder::parseInstant(QStringLiteral("10000-01-01T00:00:00Z")),
              QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(TodoImportBuilder::parseInstant(QStringLiteral("-0001-06-01T12:00:00+02:00")),
              QDateTime(QDate(-2, 6, 1), QTime(10, 0), QTimeZone::utc()));
}

// Four codes of the catalog belong to two courses each. A task keeps the course its key names,
// and the same task of the sibling course is another task, not a duplicate.
TEST(TodoRoundTripTest, TasksOfCoursesThatShareACodeKeepTheirCourse)
{
    const QList<Course>& catalog = CourseCatalog::courses();
    QList<TodoItem> source;
    for (const Course& course : catalog) {
        for (const char* code : {"EDUC 001C", "PHED 002B", "PHED 011A", "PHED 011B"}) {
            if (course.code != QLatin1String(code))
                continue;
            TodoItem item = task(int(source.size()) + 1, QStringLiteral("Practice log"));
            item.courseID = course.id();
            item.dueDate = day(2026, 9, 14);
            item.startMinutes = 900;
            item.endMinutes = 960;
            source.append(item);
        }
    }
    ASSERT_EQ(source.size(), 8);

    for (const TodoExportFormat format : kAllTodoExportFormats) {
        SCOPED_TRACE(rawValue(format).toStdString());
        const QByteArray file = TodoExportBuilder::data(source, catalog, format, TodoExportFields{});
        const auto result = TodoImportBuilder::items(file, rawValue(format).toLower(), catalog);
        ASSERT_TRUE(std::holds_alternative<QList<TodoItem>>(result));
        const QList<TodoItem> read = std::get<QList<TodoItem>>(result);

        const auto intoEmpty = TodoImportMerge::merge({}, {}, read);
        EXPECT_EQ(intoEmpty.added, 8);
        ASSERT_EQ(intoEmpty.items.size(), 8);
        for (qsizetype i = 0; i < source.size(); ++i)
            EXPECT_EQ(intoEmpty.items[i].courseID, source[i].courseID);

        const auto intoHolder = TodoImportMerge::merge(source, {}, read);
        EXPECT_EQ(intoHolder.alertMessage(), QStringLiteral("Added 0 tasks. Skipped 8 duplicates."));
        EXPECT_EQ(intoHolder.items, source);
    }
}
