#pragma once
// Reads a chosen file into clean tasks: a JSON array of stored task records, a JSON array of
// interchange records (as TodoExportBuilder writes them), or a CSV table with a header row.
// A bad file yields an error and no tasks, never a partial list.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <variant>

#include "catalog/course.h"
#include "catalog/todo_item.h"
#include "todos/model/todo_export_builder.h"

enum class TodoImportError { emptyFile, unsupportedFile, missingTitle, tooLarge, semicolonSeparated };

// The text the user reads in the import alert.
QString todoImportErrorDescription(TodoImportError error);

namespace TodoImportBuilder {

// Files above this size are refused before they are read (a 10,000-task export is under 5 MB).
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

using Result = std::variant<QList<TodoItem>, TodoImportError>;

// What a read that succeeded could not take over, for the import's alert.
struct ReadNotes {
    // Start and end times that were given but could not be read; their tasks come without a block.
    int unreadTimes = 0;
    // Due dates that were given but could not be read; their tasks come without a due date.
    int unreadDueDates = 0;

    ReadNotes& operator+=(const ReadNotes& other)
    {
        unreadTimes += other.unreadTimes;
        unreadDueDates += other.unreadDueDates;
        return *this;
    }
};

// Reads a due date as "yyyy-MM-dd", or in the short or long date form of one locale as a
// spreadsheet writes a date typed in that locale ("09/20/26" in the United States, "20/09/26" in
// Britain, "20.09.26" in Germany, "Sunday, September 20, 2026"): a day and a month of one or two
// digits, a year of four digits or of two in this century, names of months and weekdays in any
// case. A text that fits neither form is no date: "20/09/26" in the United States is not moved to
// another day, and a weekday that is not the date's own refuses the date. The C/POSIX locale reads
// as English (United States), as the app formats there.
class DayReader {
public:
    explicit DayReader(const QLocale& locale = QLocale(), const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The start of the day in the reader's time zone.
    std::optional<QDateTime> read(const QString& text) const;

    // How a text reads against the day and month order of the locale's forms: in no other order
    // than the locale's (or in none, or as the same day either way, or in the file's own
    // "yyyy-MM-dd"), only with day and month the other way round ("10/21/26" where the day comes
    // first), or as a different day each way ("10/05/26").
    enum class Order { fits, swapped, either };
    Order order(const QString& text) const;

private:
    struct Form;
    std::optional<QDate> localeDate(const QString& text, const QList<Form>& forms) const;

    enum class Field { day, month, monthName, year, weekdayName };
    struct Form {
        QRegularExpression pattern;
        QList<Field> fields;  // one per capture group, in order
    };

    QTimeZone m_zone;
    QList<Form> m_forms;
    QList<Form> m_swapped;  // the numeric forms with day and month the other way round
    QHash<QString, int> m_months;    // case-folded name → 1…12, or 0 when two months share it
    QHash<QString, int> m_weekdays;  // case-folded name → 1 (Monday) … 7, or 0 when shared
};

// `fileExtension` without the dot, any case. The tasks keep the file's order.
Result items(const QByteArray& bytes, const QString& fileExtension, const QList<Course>& courses,
             ReadNotes* notes = nullptr);

// The text by which two tasks count as the same task; only ever compared.
QString duplicateKey(const TodoItem& item);
// The same, in a time zone given once for a whole list.
QString duplicateKey(const TodoItem& item, const QTimeZone& zone);

// The steps, public for tests.
std::optional<QList<TodoExportRecord>> exportRecords(const QByteArray& json);
Result itemsFromCSV(const QString& text, const QList<Course>& courses, ReadNotes* notes = nullptr);
QList<QStringList> csvRows(const QString& text);
TodoItem item(const TodoExportRecord& record, const QList<Course>& courses, ReadNotes* notes = nullptr);
std::optional<QDateTime> parseDay(const QString& text);
std::optional<QDateTime> parseDay(const QString& text, const QTimeZone& zone);
// "h:mm" or "h:mm:ss" on a 24-hour clock ("24:00" is the end of the day), or the same on a 12-hour
// clock with AM or PM after it ("3:00:00 PM", "3:00pm", "3:00 p.m."); seconds are dropped.
std::optional<int> parseTime(const QString& text);
std::optional<QDateTime> parseInstant(const QString& text);
QStringList parseTags(const QString& text);
bool parseBool(const QString& text);
QList<TodoItem> sanitize(QList<TodoItem> items);

}  // namespace TodoImportBuilder
