#include "todos/model/todo_import_builder.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

#include "platform/foundation/dates.h"
#include "platform/foundation/json_limits.h"
#include "platform/foundation/uuid.h"
#include "todos/model/todo_list_model.h"

QString todoImportErrorDescription(TodoImportError error)
{
    switch (error) {
    case TodoImportError::emptyFile:
        return QCoreApplication::translate("TodoImportBuilder", "The selected file is empty.");
    case TodoImportError::unsupportedFile:
        return QCoreApplication::translate("TodoImportBuilder",
                                           "This file doesn\u2019t match TamberPlan\u2019s JSON or CSV to-do format.");
    case TodoImportError::missingTitle:
        return QCoreApplication::translate("TodoImportBuilder", "The CSV file needs a title column.");
    case TodoImportError::semicolonSeparated:
        return QCoreApplication::translate("TodoImportBuilder",
                                           "The CSV file needs commas between its columns, not semicolons.");
    case TodoImportError::tooLarge:
        return QCoreApplication::translate("TodoImportBuilder",
                                           "This file is too large to import. To-do files can be up to 16 MB.");
    }
    return {};
}

namespace TodoImportBuilder {

namespace {

// Finds a record's course: the course whose key equals the record's course key; only when the key
// names none, the first course, in list order, whose code equals the record's course code ignoring
// case. Some codes belong to two courses, so a code may not override a key that names a course.
class CourseLookup {
public:
    explicit CourseLookup(const QList<Course>& courses) : m_courses(courses)
    {
        for (qsizetype i = 0; i < courses.size(); ++i) {
            const QString key = courses[i].id();
            const QString code = courses[i].code.toCaseFolded();
            if (!m_byKey.contains(key))
                m_byKey.insert(key, i);
            if (!m_byCode.contains(code))
                m_byCode.insert(code, i);
        }
    }

    std::optional<QString> courseKey(const std::optional<QString>& key, const std::optional<QString>& code) const
    {
        if (key) {
            const auto it = m_byKey.constFind(*key);
            if (it != m_byKey.constEnd())
                return m_courses[*it].id();
        }
        if (code && !code->isEmpty()) {
            const auto it = m_byCode.constFind(code->toCaseFolded());
            if (it != m_byCode.constEnd())
                return m_courses[*it].id();
        }
        return std::nullopt;
    }

private:
    const QList<Course>& m_courses;
    QHash<QString, qsizetype> m_byKey;
    QHash<QString, qsizetype> m_byCode;
};

// `unread` counts the due dates, start and end texts that were given but did not read. With
// `otherOrder`, a due date that reads as a different day with day and month swapped is not read.
TodoItem itemWith(const TodoExportRecord& record, const CourseLookup& lookup, const DayReader& days, ReadNotes& unread,
                  bool otherOrder = false)
{
    TodoItem item;
    item.id = platform::parseUuid(record.id).value_or(QUuid::createUuid());
    item.title = record.title;
    item.isCompleted = record.isCompleted;
    item.courseID = lookup.courseKey(record.courseID, record.courseCode);
    if (record.dueDate) {
        if (!otherOrder || days.order(*record.dueDate) != DayReader::Order::either)
            item.dueDate = days.read(*record.dueDate);
        if (!item.dueDate)
            ++unread.unreadDueDates;
    }
    if (record.completedAt)
        item.completedAt = parseInstant(*record.completedAt);
    const auto minutes = [&](const std::optional<QString>& text) -> std::optional<int> {
        if (!text)
            return std::nullopt;
        const std::optional<int> read = parseTime(*text);
        if (!read)
            ++unread.unreadTimes;
        return read;
    };
    item.startMinutes = minutes(record.startTime);
    item.endMinutes = minutes(record.endTime);
    // A spreadsheet shows the writer's "24:00" as 0:00 or 12:00 AM; after a later start it can only
    // be the midnight that ends the day.
    if (item.endMinutes == 0 && item.startMinutes.value_or(0) > 0)
        item.endMinutes = 1440;
    if (record.tags)
        item.tags = *record.tags;
    return item;
}

std::optional<TodoExportRecord> exportRecord(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue isCompleted = object.value(QLatin1String("isCompleted"));
    if (!id.isString() || !title.isString() || !isCompleted.isBool())
        return std::nullopt;
    TodoExportRecord record;
    record.id = id.toString();
    record.title = title.toString();
    record.isCompleted = isCompleted.toBool();
    bool wrongType = false;
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            wrongType = true;
            return std::nullopt;
        }
        return v.toString();
    };
    record.courseID = text("courseID");
    record.courseCode = text("courseCode");
    record.courseTitle = text("courseTitle");
    record.dueDate = text("dueDate");
    record.startTime = text("startTime");
    record.endTime = text("endTime");
    record.completedAt = text("completedAt");
    const QJsonValue tags = object.value(QLatin1String("tags"));
    if (tags.isArray()) {
        QStringList names;
        for (const QJsonValue& tag : tags.toArray()) {
            if (!tag.isString())
                return std::nullopt;
            names.append(tag.toString());
        }
        record.tags = names;
    } else if (!tags.isUndefined() && !tags.isNull()) {
        return std::nullopt;
    }
    if (wrongType)
        return std::nullopt;
    return record;
}

std::optional<QList<TodoExportRecord>> exportRecords(const QJsonArray& array)
{
    QList<TodoExportRecord> records;
    records.reserve(array.size());
    for (const QJsonValue& value : array) {
        auto record = exportRecord(value);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

QList<TodoItem> itemsOf(const QList<TodoExportRecord>& records, const QList<Course>& courses, ReadNotes* notes)
{
    const CourseLookup lookup(courses);
    const DayReader days;
    // A date that reads only with day and month the other way round ("10/21/26" where the day
    // comes first) shows that the file was written in the other order: its dates that read both
    // ways ("10/05/26") cannot be told apart, and a day read in the order the file contradicts
    // would be a wrong day that nothing points out. They are left out and counted instead.
    const bool otherOrder = std::any_of(records.cbegin(), records.cend(), [&](const TodoExportRecord& r) {
        return r.dueDate && days.order(*r.dueDate) == DayReader::Order::swapped;
    });
    QList<TodoItem> out;
    out.reserve(records.size());
    for (const TodoExportRecord& record : records) {
        ReadNotes unread;
        out.append(itemWith(record, lookup, days, unread, otherOrder));
        // Only dates and times of tasks that the clean-up keeps are worth a word.
        if (notes && !out.back().title.trimmed().isEmpty())
            *notes += unread;
    }
    return sanitize(std::move(out));
}

// Keys that only the interchange form has: a record carrying one is read as interchange first,
// so a JSON export without due or completion dates keeps its times and course lookup.
bool hasInterchangeKeys(const QJsonArray& array)
{
    static const char* const kKeys[] = {"startTime", "endTime", "courseCode", "courseTitle"};
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        for (const char* key : kKeys) {
            if (object.contains(QLatin1String(key)))
                return true;
        }
    }
    return false;
}

// The guard apostrophe that the writer puts before a cell starting with a formula character or
// an apostrophe: exactly one comes off, so "''=x" gives back the title "'=x".
QString unguarded(const QString& cell)
{
    if (cell.size() >= 2 && cell[0] == u'\'') {
        const QChar next = cell[1];
        if (next == u'=' || next == u'+' || next == u'-' || next == u'@' || next == u'\t' || next == u'\r'
            || next == u'\'')
            return cell.mid(1);
    }
    return cell;
}

std::optional<QString> present(const QString& cell)
{
    QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

}  // namespace

std::optional<QList<TodoExportRecord>> exportRecords(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return exportRecords(document.array());
}

Result items(const QByteArray& bytes, const QString& fileExtension, const QList<Course>& courses, ReadNotes* notes)
{
    if (bytes.isEmpty())
        return TodoImportError::emptyFile;
    if (bytes.size() > kMaxFileBytes)
        return TodoImportError::tooLarge;

    const bool takenForJSON = fileExtension.toLower() == QLatin1String("json") || bytes.front() == '[';
    if (takenForJSON) {
        QByteArray json = bytes;
        if (json.startsWith("\xEF\xBB\xBF"))
            json.remove(0, 3);
        if (!platform::jsonNestingWithin(json))
            return TodoImportError::unsupportedFile;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error == QJsonParseError::NoError) {
            if (!document.isArray())
                return TodoImportError::unsupportedFile;
            const QJsonArray array = document.array();
            const auto asStored = [&]() -> std::optional<QList<TodoItem>> {
                auto stored = TodoItem::decodeStrict(QString::fromUtf8(json));
                if (!stored)
                    return std::nullopt;
                return sanitize(std::move(*stored));
            };
            const auto asInterchange = [&]() -> std::optional<QList<TodoItem>> {
                const auto records = exportRecords(array);
                if (!records)
                    return std::nullopt;
                return itemsOf(*records, courses, notes);
            };
            const bool interchangeFirst = hasInterchangeKeys(array);
            auto result = interchangeFirst ? asInterchange() : asStored();
            if (!result)
                result = interchangeFirst ? asStored() : asInterchange();
            if (result)
                return *result;
            // Well-formed JSON of neither form: saying so beats reading it as a table.
            return TodoImportError::unsupportedFile;
        }
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return TodoImportError::unsupportedFile;
    return itemsFromCSV(text, courses, notes);
}

namespace {

QList<QStringList> rowsSplitBy(const QString& source, QChar separator);

// Whether the header names a title column once semicolons are taken for the separator, as a
// spreadsheet writes where the comma is the decimal mark.
bool titledWithSemicolons(const QString& text)
{
    const QList<QStringList> rows = rowsSplitBy(text, u';');
    if (rows.isEmpty())
        return false;
    return std::any_of(rows.front().cbegin(), rows.front().cend(), [](const QString& name) {
        return unguarded(name).trimmed().toLower() == QLatin1String("title");
    });
}

}  // namespace

QList<QStringList> csvRows(const QString& source)
{
    return rowsSplitBy(source, u',');
}

namespace {

QList<QStringList> rowsSplitBy(const QString& source, QChar separator)
{
    QString text = source;
    text.remove(QChar(0xFEFF));
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    const auto endRow = [&] {
        row.append(cell);
        cell.clear();
        if (std::any_of(row.begin(), row.end(), [](const QString& c) { return !c.isEmpty(); }))
            rows.append(row);
        row.clear();
        inQuotes = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            if (inQuotes && i + 1 < n && text[i + 1] == u'"') {
                cell.append(u'"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == separator && !inQuotes) {
            row.append(cell);
            cell.clear();
        } else if ((c == u'\n' || c == u'\r') && !inQuotes) {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            cell.append(c);
        }
    }
    endRow();
    return rows;
}

}  // namespace

Result itemsFromCSV(const QString& text, const QList<Course>& courses, ReadNotes* notes)
{
    const QList<QStringList> rows = csvRows(text);
    if (rows.size() < 2)
        return TodoImportError::emptyFile;

    // Column positions by normalised header name; a name given twice reads the first column.
    QHash<QString, qsizetype> columns;
    const QStringList& header = rows.front();
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = unguarded(header[i]).trimmed().toLower();
        if (!columns.contains(name))
            columns.insert(name, i);
    }
    if (!columns.contains(QStringLiteral("title")))
        return titledWithSemicolons(text) ? TodoImportError::semicolonSeparated : TodoImportError::missingTitle;

    const auto column = [&](const char* name, const char* alternative = nullptr) -> qsizetype {
        const auto it = columns.constFind(QLatin1String(name));
        if (it != columns.constEnd())
            return *it;
        if (alternative) {
            const auto alt = columns.constFind(QLatin1String(alternative));
            if (alt != columns.constEnd())
                return *alt;
        }
        return -1;
    };
    const qsizetype idColumn = column("id");
    const qsizetype titleColumn = column("title");
    const qsizetype completedColumn = column("is_completed", "completed");
    const qsizetype courseIDColumn = column("course_id");
    const qsizetype courseCodeColumn = column("course_code", "course");
    const qsizetype courseTitleColumn = column("course_title");
    const qsizetype dueColumn = column("due_date", "due");
    const qsizetype startColumn = column("start_time");
    const qsizetype endColumn = column("end_time");
    const qsizetype completedAtColumn = column("completed_at");
    const qsizetype tagsColumn = column("tags");

    QList<TodoExportRecord> records;
    records.reserve(rows.size() - 1);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const auto cell = [&](qsizetype index) -> QString {
            return index >= 0 && index < row.size() ? unguarded(row[index]) : QString();
        };
        const auto optionalCell = [&](qsizetype index) { return index >= 0 ? present(cell(index)) : std::nullopt; };

        const QString title = cell(titleColumn).trimmed();
        if (title.isEmpty())
            continue;
        TodoExportRecord record;
        record.title = title;
        record.id = idColumn >= 0 ? cell(idColumn) : platform::newUuidText();
        record.isCompleted = completedColumn >= 0 && parseBool(cell(completedColumn));
        record.courseID = optionalCell(courseIDColumn);
        record.courseCode = optionalCell(courseCodeColumn);
        record.courseTitle = optionalCell(courseTitleColumn);
        record.dueDate = optionalCell(dueColumn);
        record.startTime = optionalCell(startColumn);
        record.endTime = optionalCell(endColumn);
        record.completedAt = optionalCell(completedAtColumn);
        if (tagsColumn >= 0)
            record.tags = parseTags(cell(tagsColumn));
        records.append(std::move(record));
    }
    if (records.isEmpty())
        return TodoImportError::unsupportedFile;
    return itemsOf(records, courses, notes);
}

TodoItem item(const TodoExportRecord& record, const QList<Course>& courses, ReadNotes* notes)
{
    ReadNotes unread;
    TodoItem read = itemWith(record, CourseLookup(courses), DayReader(), unread);
    if (notes)
        *notes += unread;
    return read;
}

namespace {

// A run of ASCII digits of the given length at `from`, or -1.
int digitsAt(QStringView text, qsizetype from, qsizetype length)
{
    if (from + length > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A year as TodoExportBuilder::yearText writes it, as Qt numbers it: an optional sign and four
// to six digits, with ISO 8601's year 0 (Qt's -1). Six digits reach far past the stored range.
std::optional<int> qtYear(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    if (text.size() < 4 || text.size() > 6)
        return std::nullopt;
    const int digits = digitsAt(text, 0, text.size());
    if (digits < 0)
        return std::nullopt;
    const int year = negative ? -digits : digits;
    return year > 0 ? year : year - 1;
}

// Where the year of a date text ends: the first dash after a possible sign.
qsizetype yearEnd(const QString& text)
{
    return text.indexOf(u'-', 1);
}

}  // namespace

std::optional<QDateTime> parseDay(const QString& text)
{
    return parseDay(text, QTimeZone::systemTimeZone());
}

std::optional<QDateTime> parseDay(const QString& text, const QTimeZone& zone)
{
    // "yyyy-M-d" with one or two digits for month and day, always in the Gregorian calendar as
    // the writer writes it; the start of that day in the user's time zone.
    const qsizetype firstDash = yearEnd(text);
    const qsizetype secondDash = firstDash < 0 ? -1 : text.indexOf(u'-', firstDash + 1);
    if (firstDash < 0 || secondDash < 0)
        return std::nullopt;
    const qsizetype monthLength = secondDash - firstDash - 1;
    const qsizetype dayLength = text.size() - secondDash - 1;
    if (monthLength < 1 || monthLength > 2 || dayLength < 1 || dayLength > 2)
        return std::nullopt;
    const std::optional<int> year = qtYear(QStringView(text).left(firstDash));
    const int month = digitsAt(text, firstDash + 1, monthLength);
    const int dayOfMonth = digitsAt(text, secondDash + 1, dayLength);
    if (!year || month < 0 || dayOfMonth < 0)
        return std::nullopt;
    const QDate day(*year, month, dayOfMonth);
    if (!day.isValid())
        return std::nullopt;
    const QDateTime start = platform::startOfDay(day, zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

std::optional<int> parseTime(const QString& text)
{
    // Hours of one or two digits, minutes and seconds of two, then maybe the 12-hour clock's mark
    // in any case, with or without dots and with or without a blank (a no-break one included)
    // before it. Anything else reads as no time: a guess could put a task at the wrong hour.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?:[ \\x{00A0}\\x{202F}]*([AaPp])\\.?[Mm]\\.?)?\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int hours = match.capturedView(1).toInt();
    const int minutes = match.capturedView(2).toInt();
    const QStringView seconds = match.capturedView(3);
    const QStringView mark = match.capturedView(4);
    if (minutes > 59 || (!seconds.isEmpty() && seconds.toInt() > 59))
        return std::nullopt;
    if (!mark.isEmpty()) {
        if (hours < 1 || hours > 12)
            return std::nullopt;
        const bool afternoon = mark.compare(u"p", Qt::CaseInsensitive) == 0;
        hours = hours % 12 + (afternoon ? 12 : 0);
    } else if (hours == 24 && minutes == 0 && (seconds.isEmpty() || seconds.toInt() == 0)) {
        // How the writer spells a block that ends at midnight.
        return 1440;
    }
    if (hours > 23)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::optional<QDateTime> parseInstant(const QString& text)
{
    // The internet date-time form only ("2026-09-01T14:05:00Z", "…-04:00"): no fractions, no
    // missing seconds, no "24:00:00", all of which Qt's own ISO reader would accept. The year
    // may be longer or signed, as the writer writes years outside 1…9999.
    const qsizetype end = yearEnd(text);
    if (end < 0)
        return std::nullopt;
    const std::optional<int> year = qtYear(QStringView(text).left(end));
    const QStringView rest = QStringView(text).mid(end);  // "-09-01T14:05:00Z"
    if (!year || (rest.size() != 16 && rest.size() != 21))
        return std::nullopt;
    if (rest[0] != u'-' || rest[3] != u'-' || rest[6] != u'T' || rest[9] != u':' || rest[12] != u':')
        return std::nullopt;
    const int month = digitsAt(rest, 1, 2), dayOfMonth = digitsAt(rest, 4, 2);
    const int hour = digitsAt(rest, 7, 2), minute = digitsAt(rest, 10, 2), second = digitsAt(rest, 13, 2);
    int offsetSeconds = 0;
    if (rest.size() == 16) {
        if (rest[15] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = rest[15];
        const int offsetHours = digitsAt(rest, 16, 2), offsetMinutes = digitsAt(rest, 19, 2);
        if ((sign != u'+' && sign != u'-') || rest[18] != u':' || offsetHours < 0 || offsetHours > 23
            || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (sign == u'-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (month < 0 || dayOfMonth < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0
        || second > 59)
        return std::nullopt;
    const QDate date(*year, month, dayOfMonth);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime instant(date, QTime(hour, minute, second), Qt::OffsetFromUTC, offsetSeconds);
    if (!instant.isValid())
        return std::nullopt;
    return instant.toUTC();
}

QStringList parseTags(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(u';')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            tags.append(trimmed);
    }
    return tags;
}

bool parseBool(const QString& text)
{
    const QString lower = text.toLower();
    return lower == QLatin1String("true") || lower == QLatin1String("yes") || lower == QLatin1String("1")
        || lower == QLatin1String("completed") || lower == QLatin1String("done");
}

QList<TodoItem> sanitize(QList<TodoItem> items)
{
    QList<TodoItem> out;
    out.reserve(items.size());
    for (TodoItem& item : items) {
        item.title = item.title.trimmed();
        if (item.title.isEmpty())
            continue;
        QStringList tags;
        QSet<QString> seen;
        for (const QString& tag : std::as_const(item.tags)) {
            const QString trimmed = tag.trimmed();
            if (trimmed.isEmpty())
                continue;
            const QString lower = trimmed.toLower();
            if (seen.contains(lower))
                continue;
            seen.insert(lower);
            tags.append(trimmed);
        }
        item.tags = tags;
        if (!item.hasValidTimeBlock()) {
            item.startMinutes.reset();
            item.endMinutes.reset();
        }
        out.append(std::move(item));
    }
    return out;
}

QString duplicateKey(const TodoItem& item)
{
    return duplicateKey(item, QTimeZone::systemTimeZone());
}

QString duplicateKey(const TodoItem& item, const QTimeZone& zone)
{
    QString due = QStringLiteral("-1");
    if (item.dueDate) {
        const QDateTime start = todoStartOfDay(*item.dueDate, zone);
        due = QString::number(qint64(std::floor(platform::referenceSeconds(start))));
    }
    return item.title.trimmed().toLower() + u'|' + item.courseID.value_or(QString()) + u'|' + due + u'|'
        + QString::number(item.startMinutes.value_or(-1)) + u'|' + QString::number(item.endMinutes.value_or(-1));
}

}  // namespace TodoImportBuilder
