// Due dates as spreadsheets write them. The files in spreadsheet/ are the app's CSV export opened
// in LibreOffice Calc 7.4 under each locale, given a row with a due date typed as a user of that
// locale types it ("Field trip form", September 20, 2026, from 3:00 to 4:30 PM) and saved as CSV.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "todos/model/todo_import_builder.h"
#include "todos/model/todo_import_merge.h"
#include "todo_fixtures.h"

using namespace todofixtures;

namespace {

// Makes `locale` the default for one scope and puts the pinned one back after it.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

QByteArray savedBySpreadsheet(const QString& locale)
{
    QFile file(QStringLiteral(TAMBER_SOURCE_DIR "/tests/todos/spreadsheet/tasks-%1.csv").arg(locale));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

}  // namespace

// Under its own locale a file brings the typed date; under another one the date, which does not fit
// that locale's forms, is left out and said, never read as another day. The exported dates read
// under every locale.
TEST(TodoSpreadsheetDatesTest, SavedFilesBringTheirDatesUnderTheirLocaleOnly)
{
    const QStringList locales = {QStringLiteral("en_US"), QStringLiteral("en_GB"), QStringLiteral("de_DE")};
    const QList<TodoItem> exported = goldenTasks();
    for (const QString& savedUnder : locales) {
        const QByteArray file = savedBySpreadsheet(savedUnder);
        for (const QString& runningUnder : locales) {
            SCOPED_TRACE(("saved under " + savedUnder + ", read under " + runningUnder).toStdString());
            const DefaultLocale running{QLocale(runningUnder)};
            TodoImportBuilder::ReadNotes notes;
            const auto result = TodoImportBuilder::items(file, QStringLiteral("csv"), goldenCourses(), &notes);
            ASSERT_TRUE(std::holds_alternative<QList<TodoItem>>(result));
            const QList<TodoItem> read = std::get<QList<TodoItem>>(result);
            ASSERT_EQ(read.size(), exported.size() + 1);
            for (qsizetype i = 0; i < exported.size(); ++i)
                EXPECT_EQ(read[i].dueDate, exported[i].dueDate) << i;

            const TodoItem& typed = read.back();
            EXPECT_EQ(typed.title, QStringLiteral("Field trip form"));
            EXPECT_EQ(typed.startMinutes, 900);
            EXPECT_EQ(typed.endMinutes, 990);
            const bool own = savedUnder == runningUnder;
            EXPECT_EQ(typed.dueDate, own ? std::optional(day(2026, 9, 20)) : std::nullopt);
            EXPECT_EQ(notes.unreadTimes, 0);
            EXPECT_EQ(notes.unreadDueDates, own ? 0 : 1);

            auto merged = TodoImportMerge::merge({}, {}, read);
            merged.unread = notes;
            EXPECT_EQ(merged.alertMessage(),
                      own ? QStringLiteral("Added 6 tasks.")
                          : QStringLiteral("Added 6 tasks. 1 due date couldn\u2019t be read and was left out."));
        }
    }
}

// A file whose own dates show the other day-month order (a date that reads only that way) never has
// a date that reads both ways moved to another day: it is left out and counted with the rest. Files
// that show no order, or the running locale's own, read as before.
TEST(TodoSpreadsheetDatesTest, AFilesOwnDatesKeepItsAmbiguousDatesFromTheOtherOrder)
{
    const std::optional<QDateTime> none;
    const struct {
        const char* savedUnder;
        const char* runningUnder;
        const char* dates;  // the due dates of the file's rows, "|"-separated
        QList<std::optional<QDateTime>> read;
        int unread;
    } cases[] = {
        {"en_US", "en_GB", "10/05/26|10/21/26", {none, none}, 2},
        {"en_US", "en_GB", "10/21/26|10/05/26", {none, none}, 2},
        {"en_GB", "en_US", "05/10/26|21/10/26", {none, none}, 2},
        {"fr_FR", "en_US", "05/10/2026|21/10/2026", {none, none}, 2},
        // A date in the file's own unambiguous form still reads; the other order's only date goes.
        {"en_US", "en_GB", "2026-10-05|10/21/26|10/05/26", {day(2026, 10, 5), none, none}, 2},
        // The running locale's own order.
        {"en_US", "en_US", "10/05/26|10/21/26", {day(2026, 10, 5), day(2026, 10, 21)}, 0},
        {"en_GB", "en_GB", "05/10/26|21/10/26", {day(2026, 10, 5), day(2026, 10, 21)}, 0},
        // Nothing in the file tells the order: the running locale's is taken, as a spreadsheet would.
        {"en_US", "en_GB", "10/05/26|03/03/26", {day(2026, 5, 10), day(2026, 3, 3)}, 0},
        // The same day either way tells nothing.
        {"en_US", "en_GB", "10/10/26", {day(2026, 10, 10)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QStringLiteral("saved under %1, read under %2: %3")
                          .arg(QLatin1String(c.savedUnder), QLatin1String(c.runningUnder), QLatin1String(c.dates)))
                         .toStdString());
        const DefaultLocale running{QLocale(QString::fromLatin1(c.runningUnder))};
        QByteArray file = "title,due_date\r\n";
        int row = 0;
        for (const QString& date : QString::fromLatin1(c.dates).split(u'|'))
            file += QStringLiteral("Task %1,%2\r\n").arg(++row).arg(date).toUtf8();
        TodoImportBuilder::ReadNotes notes;
        const auto result = TodoImportBuilder::items(file, QStringLiteral("csv"), {}, &notes);
        ASSERT_TRUE(std::holds_alternative<QList<TodoItem>>(result));
        const QList<TodoItem> read = std::get<QList<TodoItem>>(result);
        ASSERT_EQ(read.size(), c.read.size());
        for (qsizetype i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i].dueDate, c.read[i]) << i;
        EXPECT_EQ(notes.unreadDueDates, c.unread);
    }
}

TEST(TodoSpreadsheetDatesTest, ADayReadsInTheRunningLocalesShortAndLongFormsOnly)
{
    const std::optional<QDate> sept20(QDate(2026, 9, 20));
    const struct {
        const char* locale;
        const char* text;
        std::optional<QDate> date;
    } cases[] = {
        // The file's own form, whatever the locale.
        {"de_DE", "2026-09-20", sept20},
        {"en_US", "2026-9-20", sept20},
        // Short forms, with the year of two digits or four and the day and month of one or two.
        {"en_US", "09/20/26", sept20},
        {"en_US", "9/20/2026", sept20},
        {"en_US", "1/2/99", QDate(2099, 1, 2)},
        {"en_GB", "20/09/26", sept20},
        {"en_GB", "20/9/2026", sept20},
        {"de_DE", "20.09.26", sept20},
        {"de_DE", "20.9.2026", sept20},
        {"fr_FR", "20/09/26", sept20},
        // Long forms, names in any case; a weekday that is not the date's own refuses it.
        {"en_US", "Sunday, September 20, 2026", sept20},
        {"en_US", "SUNDAY, september 20, 26", sept20},
        {"en_GB", "Sunday, 20 September 2026", sept20},
        {"de_DE", "Sonntag, 20. September 2026", sept20},
        {"de_DE", "sonntag,\u00A020.\u00A0september 2026", sept20},
        {"en_US", "Monday, September 20, 2026", std::nullopt},
        // Another locale's form, or no form at all, is no date rather than another day.
        {"en_US", "20/09/26", std::nullopt},
        {"en_US", "20.09.26", std::nullopt},
        {"en_GB", "09/20/26", std::nullopt},
        {"de_DE", "09/20/26", std::nullopt},
        {"de_DE", "Sunday, September 20, 2026", std::nullopt},
        {"en_US", "September 20, 2026", std::nullopt},
        {"en_US", "9/20", std::nullopt},
        {"en_US", "9/20/026", std::nullopt},
        {"en_US", "09/20/26 3:00 PM", std::nullopt},
        {"en_US", "2/30/26", std::nullopt},
        {"en_US", "0/20/26", std::nullopt},
        {"en_US", "9/20/0000", std::nullopt},
        {"de_DE", "20-09-26", std::nullopt},
        {"en_US", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const TodoImportBuilder::DayReader reader(QLocale(QString::fromLatin1(c.locale)),
                                                  QTimeZone("America/New_York"));
        const std::optional<QDateTime> read = reader.read(QString::fromUtf8(c.text));
        EXPECT_EQ(read ? std::optional(read->date()) : std::nullopt, c.date) << c.locale << " " << c.text;
        if (read && c.date) {
            EXPECT_EQ(*read, testsupport::nyTime(c.date->year(), c.date->month(), c.date->day())) << c.text;
        }
    }
}
