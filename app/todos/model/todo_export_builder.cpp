#include "todos/model/todo_export_builder.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "catalog/raw_value.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/text.h"
#include "platform/foundation/uuid.h"

QString rawValue(TodoExportFormat format)
{
    return format == TodoExportFormat::csv ? QStringLiteral("CSV") : QStringLiteral("JSON");
}

QString rawValue(TodoExportStatus status)
{
    switch (status) {
    case TodoExportStatus::all:
        return QStringLiteral("All tasks");
    case TodoExportStatus::active:
        return QStringLiteral("Active only");
    case TodoExportStatus::completed:
        return QStringLiteral("Completed only");
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new enumerator lacks its text.
    return {};
}

QString rawValue(TodoExportSort sort)
{
    switch (sort) {
    case TodoExportSort::dueDate:
        return QStringLiteral("Due date");
    case TodoExportSort::title:
        return QStringLiteral("Title");
    case TodoExportSort::course:
        return QStringLiteral("Course");
    }
    return {};
}

std::optional<TodoExportFormat> todoExportFormatFromRawValue(const QString& raw)
{
    // The lookup is given the same rawValue that produces the texts, so each text is spelled in
    // one place. A new enumerator also has to be added to the kAll array in the header.
    return caseWithText(kAllTodoExportFormats, raw, [](TodoExportFormat v) { return rawValue(v); });
}

std::optional<TodoExportStatus> todoExportStatusFromRawValue(const QString& raw)
{
    return caseWithText(kAllTodoExportStatuses, raw, [](TodoExportStatus v) { return rawValue(v); });
}

std::optional<TodoExportSort> todoExportSortFromRawValue(const QString& raw)
{
    return caseWithText(kAllTodoExportSorts, raw, [](TodoExportSort v) { return rawValue(v); });
}

namespace TodoExportBuilder {

QList<TodoItem> filteredItems(const QList<TodoItem>& items, TodoExportStatus status, const QString& courseScope,
                              TodoExportSort sortOrder, const QList<Course>& courses)
{
    QList<TodoItem> selected;
    for (const TodoItem& item : items) {
        if (status == TodoExportStatus::active && item.isCompleted)
            continue;
        if (status == TodoExportStatus::completed && !item.isCompleted)
            continue;
        // "general" and "all" are reserved words here. Any other scope is compared exactly with
        // the task's course key, so a key that no task carries gives an empty list.
        if (courseScope == QLatin1String("general")) {
            if (item.courseID)
                continue;
        } else if (courseScope != QLatin1String("all")) {
            if (!item.courseID || *item.courseID != courseScope)
                continue;
        }
        selected.append(item);
    }

    // insert overwrites, so if two courses share an id the later one supplies the code.
    QHash<QString, QString> codeByKey;
    for (const Course& course : courses)
        codeByKey.insert(course.id(), course.code);

    // Every text is collated once; the comparisons then work on keys.
    struct Key {
        qint64 due;
        QCollatorSortKey course;
        QCollatorSortKey title;
        QString id;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(selected.size()));
    for (const TodoItem& item : selected) {
        // Tasks without a course sort under the word "General", in among the course codes rather
        // than before or after them. A key that names no course in the list stands in for its own
        // code.
        QString label = QStringLiteral("General");
        if (item.courseID)
            label = codeByKey.value(*item.courseID, *item.courseID);
        // A task without a due date gets the largest possible value and so comes after every dated
        // one. The course text is collated only when sorting by course; otherwise the key is made
        // from an empty text and never compared.
        keys.push_back({item.dueDate ? item.dueDate->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(),
                        platform::localizedSortKey(sortOrder == TodoExportSort::course ? label : QString()),
                        platform::localizedSortKey(item.title), platform::uuidText(item.id)});
    }
    // Indexes are sorted instead of tasks: index i stands for both keys[i] and selected[i], so
    // neither list may change until the result is copied out.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
        const Key& a = keys[size_t(ia)];
        const Key& b = keys[size_t(ib)];
        // Equal due dates, two missing ones included, fall through to the title and then to the
        // id. The order therefore depends on the input order only for tasks whose ids are equal
        // too, where the stable sort keeps it.
        if (sortOrder == TodoExportSort::dueDate && a.due != b.due)
            return a.due < b.due;
        if (sortOrder == TodoExportSort::course) {
            const int byCourse = a.course.compare(b.course);
            if (byCourse != 0)
                return byCourse < 0;
        }
        const int byTitle = a.title.compare(b.title);
        if (byTitle != 0)
            return byTitle < 0;
        return a.id < b.id;
    });
    QList<TodoItem> out;
    out.reserve(selected.size());
    for (int index : order)
        out.append(selected[index]);
    return out;
}

QString dayString(const QDateTime& date)
{
    return dayString(date, QTimeZone::systemTimeZone());
}

QString yearText(int qtYear)
{
    // Qt has no year 0, so years before 1 move up by one: -1 becomes 0 and is written "0000", -2
    // becomes -1.
    const int year = qtYear > 0 ? qtYear : qtYear + 1;
    // The sign is written apart from the digits because the width in %04d counts it: -1 would come
    // out as "-001" instead of "-0001".
    return year < 0 ? QString::asprintf("-%04d", -year) : QString::asprintf("%04d", year);
}

QString dayString(const QDateTime& date, const QTimeZone& zone)
{
    // The shift to the zone must come before the date is taken, since it can change the day: 02:00
    // UTC on 1 September is still 31 August in a zone four hours behind.
    const QDate day = date.toTimeZone(zone).date();
    return yearText(day.year()) + QString::asprintf("-%02d-%02d", day.month(), day.day());
}

QString timeString(int minutes)
{
    // For example, 845 gives 845 / 60 = 14 and 845 % 60 = 5, written "14:05".
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

namespace {

// "2026-09-01T14:05:00Z": UTC, whole seconds; years outside 1…9999 as yearText writes them.
QString internetDateTime(const QDateTime& instant)
{
    // Date and time are both read from the converted value, so they belong to the same UTC
    // instant. Milliseconds are dropped, not rounded: 14:05:00.900 is written as 14:05:00Z.
    const QDateTime utc = instant.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return yearText(d.year())
        + QString::asprintf("-%02d-%02dT%02d:%02d:%02dZ", d.month(), d.day(), t.hour(), t.minute(), t.second());
}

}  // namespace

QList<TodoExportRecord> records(const QList<TodoItem>& items, const QList<Course>& courses,
                                const TodoExportFields& fields)
{
    // The pointers lead into the caller's list, which must stay unchanged while the records are
    // built.
    QHash<QString, const Course*> courseByKey;
    for (const Course& course : courses)
        courseByKey.insert(course.id(), &course);

    // Fetched once, so that all due dates of one export are cut into days in the same zone.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<TodoExportRecord> out;
    out.reserve(items.size());
    for (const TodoItem& item : items) {
        TodoExportRecord record;
        record.id = platform::uuidText(item.id);
        record.title = item.title;
        record.isCompleted = item.isCompleted;
        if (fields.includesCourse && item.courseID) {
            // The key is kept even when it names no course in the list; only code and title then
            // stay absent.
            record.courseID = item.courseID;
            if (const Course* course = courseByKey.value(*item.courseID)) {
                record.courseCode = course->code;
                record.courseTitle = course->title;
            }
        }
        if (fields.includesDueDate && item.dueDate)
            record.dueDate = dayString(*item.dueDate, zone);
        if (fields.includesScheduledTime) {
            if (item.startMinutes)
                record.startTime = timeString(*item.startMinutes);
            if (item.endMinutes)
                record.endTime = timeString(*item.endMinutes);
        }
        if (fields.includesCompletionDate && item.completedAt)
            record.completedAt = internetDateTime(*item.completedAt);
        // A task without tags still gets an empty list here, which differs from no list at all:
        // jsonData writes the first as an empty array and leaves the member out for the second.
        if (fields.includesTags)
            record.tags = item.tags;
        out.append(std::move(record));
    }
    return out;
}

namespace {

// One member of an object at the record's indentation: `    "key" : value`.
void appendMember(QString& out, bool& first, const char* key)
{
    // The separator goes before a member, so no comma can trail the last one. The caller resets
    // the flag for each object.
    out.append(first ? u"\n    \"" : u",\n    \"");
    first = false;
    out.append(QLatin1String(key));
    out.append(u"\" : ");
}

}  // namespace

QByteArray jsonData(const QList<TodoExportRecord>& records)
{
    if (records.isEmpty())
        return QByteArrayLiteral("[\n\n]");
    QString out;
    // Only a capacity hint; longer text still fits, at the cost of reallocation.
    out.reserve(records.size() * 720);
    out.append(u'[');
    bool firstRecord = true;
    for (const TodoExportRecord& r : records) {
        out.append(firstRecord ? u"\n  {" : u",\n  {");
        firstRecord = false;
        bool first = true;
        // Members in sorted key order, present ones only.
        const auto optionalText = [&](const char* key, const std::optional<QString>& value) {
            if (!value)
                return;
            appendMember(out, first, key);
            platform::appendJsonString(out, *value);
        };
        // The key order comes solely from the order of these calls, so a new member has to be put
        // at its sorted place. Upper case sorts before lower case, and "courseCode" comes before
        // "courseID".
        optionalText("completedAt", r.completedAt);
        optionalText("courseCode", r.courseCode);
        optionalText("courseID", r.courseID);
        optionalText("courseTitle", r.courseTitle);
        optionalText("dueDate", r.dueDate);
        optionalText("endTime", r.endTime);
        appendMember(out, first, "id");
        platform::appendJsonString(out, r.id);
        appendMember(out, first, "isCompleted");
        out.append(r.isCompleted ? u"true" : u"false");
        optionalText("startTime", r.startTime);
        if (r.tags) {
            appendMember(out, first, "tags");
            if (r.tags->isEmpty()) {
                out.append(u"[\n\n    ]");
            } else {
                out.append(u'[');
                bool firstTag = true;
                for (const QString& tag : *r.tags) {
                    out.append(firstTag ? u"\n      " : u",\n      ");
                    firstTag = false;
                    platform::appendJsonString(out, tag);
                }
                out.append(u"\n    ]");
            }
        }
        appendMember(out, first, "title");
        platform::appendJsonString(out, r.title);
        out.append(u"\n  }");
    }
    out.append(u"\n]");
    return out.toUtf8();
}

namespace {

// Guarded against formula injection, then quoted. A leading apostrophe is guarded too: the
// reader takes one guard off, and a title that itself starts with one must keep it.
void appendCell(QString& out, const QString& cell)
{
    // The guard goes inside the quotes and inner quotes are doubled, so the cell =a"b is written
    // as "'=a""b". A date whose year is negative starts with a minus sign and is guarded as well.
    out.append(u'"');
    // front() may not be called on an empty text; an empty cell is written as two quotes.
    if (!cell.isEmpty()) {
        const QChar first = cell.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r'
            || first == u'\'')
            out.append(u'\'');
    }
    if (!cell.contains(u'"')) {
        out.append(cell);
    } else {
        for (const QChar c : cell) {
            if (c == u'"')
                out.append(u'"');
            out.append(c);
        }
    }
    out.append(u'"');
}

}  // namespace

QByteArray csvData(const QList<TodoExportRecord>& records, const TodoExportFields& fields)
{
    // The rows below must test the same flags in the same order, or values end up under the wrong
    // heading.
    QStringList header = {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("is_completed")};
    if (fields.includesCourse)
        header << QStringLiteral("course_id") << QStringLiteral("course_code") << QStringLiteral("course_title");
    if (fields.includesDueDate)
        header << QStringLiteral("due_date");
    if (fields.includesScheduledTime)
        header << QStringLiteral("start_time") << QStringLiteral("end_time");
    if (fields.includesCompletionDate)
        header << QStringLiteral("completed_at");
    if (fields.includesTags)
        header << QStringLiteral("tags");

    QString out;
    out.reserve((records.size() + 1) * 200);
    const auto appendRow = [&out](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out.append(u',');
            appendCell(out, cells[i]);
        }
    };
    appendRow(header);
    for (const TodoExportRecord& r : records) {
        // An absent value still takes up its cell, as an empty text, so every row has as many
        // cells as the header. Absent and empty can no longer be told apart in the table.
        QStringList row = {r.id, r.title, r.isCompleted ? QStringLiteral("true") : QStringLiteral("false")};
        if (fields.includesCourse)
            row << r.courseID.value_or(QString()) << r.courseCode.value_or(QString())
                << r.courseTitle.value_or(QString());
        if (fields.includesDueDate)
            row << r.dueDate.value_or(QString());
        if (fields.includesScheduledTime)
            row << r.startTime.value_or(QString()) << r.endTime.value_or(QString());
        if (fields.includesCompletionDate)
            row << r.completedAt.value_or(QString());
        if (fields.includesTags)
            row << (r.tags ? r.tags->join(QStringLiteral("; ")) : QString());
        // The line break comes before each row, so the file has none at its end, and an export
        // without tasks is just the header.
        out.append(u"\r\n");
        appendRow(row);
    }
    // The mark is added as raw bytes after the conversion to UTF-8.
    return QByteArrayLiteral("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray data(const QList<TodoItem>& items, const QList<Course>& courses, TodoExportFormat format,
                const TodoExportFields& fields)
{
    // The same fields go to both steps, which keeps the CSV columns in line with the records. JSON
    // needs no fields, since absent values are simply not written.
    const auto written = records(items, courses, fields);
    return format == TodoExportFormat::csv ? csvData(written, fields) : jsonData(written);
}

QString safeFilename(const QString& typed, const QString& fallback)
{
    QString cleaned;
    cleaned.reserve(typed.size());
    // Going by code points keeps a surrogate pair together, so a character outside the basic plane
    // is classified and copied whole.
    for (const char32_t c : typed.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format || c == U'/' || c == U':'
            || c == U'\\')
            cleaned.append(u'-');
        else
            cleaned.append(QString::fromUcs4(&c, 1));
    }
    // Tabs and line breaks are control characters and have already become "-", so they are not
    // trimmed away here.
    cleaned = cleaned.trimmed();
    // Repeats until no ending is left, in any mix or case: "tasks.csv.JSON" loses five characters,
    // then four, and becomes "tasks".
    for (;;) {
        if (cleaned.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            cleaned.chop(5);
        else if (cleaned.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            cleaned.chop(4);
        else
            break;
    }
    // all_of is true for an empty text, so a name that was blank or just ".json" gets the
    // fallback, as "." and ".." do.
    const bool onlyDots = std::all_of(cleaned.begin(), cleaned.end(), [](QChar c) { return c == u'.'; });
    return onlyDots ? fallback : cleaned;
}

}  // namespace TodoExportBuilder
