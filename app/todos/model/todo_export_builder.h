#pragma once
// The to-do interchange file: a JSON array or a CSV table of task records. This is the one
// place the format is written; TodoImportBuilder reads it back.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <array>
#include <optional>

#include "catalog/course.h"
#include "catalog/todo_item.h"

enum class TodoExportFormat { json, csv };
enum class TodoExportStatus { all, active, completed };
enum class TodoExportSort { dueDate, title, course };

inline constexpr std::array<TodoExportFormat, 2> kAllTodoExportFormats = {TodoExportFormat::json, TodoExportFormat::csv};
inline constexpr std::array<TodoExportStatus, 3> kAllTodoExportStatuses = {
    TodoExportStatus::all, TodoExportStatus::active, TodoExportStatus::completed};
inline constexpr std::array<TodoExportSort, 3> kAllTodoExportSorts = {TodoExportSort::dueDate, TodoExportSort::title,
                                                                     TodoExportSort::course};

// Raw values are both what the settings store keeps and what the card shows.
QString rawValue(TodoExportFormat format);
QString rawValue(TodoExportStatus status);
QString rawValue(TodoExportSort sort);
std::optional<TodoExportFormat> todoExportFormatFromRawValue(const QString& raw);
std::optional<TodoExportStatus> todoExportStatusFromRawValue(const QString& raw);
std::optional<TodoExportSort> todoExportSortFromRawValue(const QString& raw);

// Which optional parts every record carries.
struct TodoExportFields {
    bool includesCourse = true;
    bool includesDueDate = true;
    bool includesScheduledTime = true;
    bool includesCompletionDate = true;
    bool includesTags = true;

    friend bool operator==(const TodoExportFields&, const TodoExportFields&) = default;
};

// One task of the file; every value already in its written form.
struct TodoExportRecord {
    QString id;  // upper-case UUID
    QString title;
    bool isCompleted = false;
    std::optional<QString> courseID;
    std::optional<QString> courseCode;
    std::optional<QString> courseTitle;
    std::optional<QString> dueDate;    // "yyyy-MM-dd"
    std::optional<QString> startTime;  // "HH:mm"; an end of midnight is "24:00"
    std::optional<QString> endTime;
    std::optional<QString> completedAt;  // ISO 8601 in UTC, whole seconds
    std::optional<QStringList> tags;

    friend bool operator==(const TodoExportRecord&, const TodoExportRecord&) = default;
};

namespace TodoExportBuilder {

// Course scope: "all", "general" (tasks without a course) or a course key.
QList<TodoItem> filteredItems(const QList<TodoItem>& items, TodoExportStatus status, const QString& courseScope,
                              TodoExportSort sortOrder, const QList<Course>& courses);

QList<TodoExportRecord> records(const QList<TodoItem>& items, const QList<Course>& courses,
                                const TodoExportFields& fields);
// The file's bytes. Cannot fail: every value is a text, a Boolean or a list of texts.
QByteArray data(const QList<TodoItem>& items, const QList<Course>& courses, TodoExportFormat format,
                const TodoExportFields& fields);
// Sorted keys, two-space indentation, " : " between key and value, "/" left as it is, UTF-8 (a
// leading U+FEFF and lone surrogates as \u escapes, so that they read back).
QByteArray jsonData(const QList<TodoExportRecord>& records);
// Byte-order mark, every cell quoted (and guarded against spreadsheet formulas), CR LF between
// rows. The guard apostrophe goes before a cell that starts with a formula character or with an
// apostrophe itself, so the reader can take exactly one guard off and give back every cell.
QByteArray csvData(const QList<TodoExportRecord>& records, const TodoExportFields& fields);

// The year of a Qt date as the file writes it: at least four digits, ISO 8601's year 0 for the
// year before 1 (Qt's -1) and a minus sign before it ("-0001" is Qt's -2), so every year that a
// stored date can hold is written and read back.
QString yearText(int qtYear);
// The local day of `date` as "yyyy-MM-dd", always in the Gregorian calendar (the reader reads
// it back as Gregorian); a year past 9999 takes its further digits ("10000-01-01").
QString dayString(const QDateTime& date);
QString dayString(const QDateTime& date, const QTimeZone& zone);
// "HH:mm" of minutes after midnight, without a range check (1440 gives "24:00").
QString timeString(int minutes);
// The base file name from what the user typed: unsafe characters replaced by "-", blanks
// trimmed, trailing ".json"/".csv" endings removed; `fallback` when nothing usable is left.
QString safeFilename(const QString& typed, const QString& fallback);

}  // namespace TodoExportBuilder
