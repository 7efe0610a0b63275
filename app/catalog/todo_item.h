#pragma once
// A task of the to-do list, stored as a JSON list under "todoItems" and read by sync and import.
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstring>
#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

struct TodoItem {
    QUuid id = QUuid::createUuid();
    QString title;
    bool isCompleted = false;
    std::optional<QString> courseID;  // Course::id() of the course the task belongs to
    std::optional<QDateTime> dueDate;  // a moment within the due day
    std::optional<int> startMinutes;
    std::optional<int> endMinutes;  // 1440 is midnight at the end of the day
    std::optional<QDateTime> completedAt;
    QStringList tags;  // TodoTag names, matched without regard to letter case

    // Both times are set, start in 0…1439, end in 1…1440 and start before end.
    bool hasValidTimeBlock() const;
    static bool isValidTimeBlock(std::optional<int> startMinutes, std::optional<int> endMinutes);
    // "9 AM–10 AM", "11 PM–midnight"; nothing without a valid time block.
    std::optional<QString> timeRangeText() const;

    // The tolerant reader: the tasks of a stored text, in order, without those whose title is
    // blank; the empty list when the text does not decode. A task stored without "id" gets an
    // identifier derived from its own content and how many identical id-less tasks precede it,
    // so every read of the same text (on any device) gives it the same identifier.
    static QList<TodoItem> decode(const QString& json);
    // What the tolerant reader makes of the strict reading of a text (for a caller that needs both).
    static QList<TodoItem> decode(std::optional<QList<TodoItem>> strict);
    // Every task of the text as stored (blank titles included); nullopt when the text is not a
    // JSON array or any element breaks a rule (missing title, a value of the wrong type).
    static std::optional<QList<TodoItem>> decodeStrict(const QString& json);
    // The same for a text already parsed by QJsonDocument (its top-level array).
    static std::optional<QList<TodoItem>> decodeStrict(const QJsonArray& elements);
    // Compact, keys in field order, absent optionals left out, dates as seconds since
    // 2001-01-01 UTC; "[]" when a date cannot be written. Dates are kept within the stored range
    // (platform::kStoredSecondsLimit): one beyond it is written as the range's nearest end, and
    // the readers read a number beyond it the same way.
    static QString encode(const QList<TodoItem>& items);
    // As encode, but nullopt instead of "[]" when the list cannot be written.
    static std::optional<QString> encodeStrict(const QList<TodoItem>& items);
    // Appends one task as encode writes it within the list (its JSON object); false, with `out`
    // left unspecified, when one of its dates cannot be written.
    static bool appendEncoded(QString& out, const TodoItem& item);
    // Stores `items` under `key`. A stored text that does not decode is kept first under
    // key + ".unreadable"; a list that cannot be written leaves the stored text as it is.
    // `decodes` tells whether a stored text decodes strictly, for a caller that knows it already.
    static void store(platform::UserDefaults& defaults, const QString& key, const QList<TodoItem>& items,
                      const std::function<bool(const QString&)>& decodes = {});

    friend bool operator==(const TodoItem&, const TodoItem&) = default;

private:
    // 12-hour clock time of a task; 1440 reads "midnight".
    static QString timeLabel(int minutes);
};
// Every member moves as its bytes do: a list of thousands of tasks grows (as it is read) without
// moving each task on its own.
Q_DECLARE_TYPEINFO(TodoItem, Q_RELOCATABLE_TYPE);

size_t qHash(const TodoItem& item, size_t seed = 0);

// Quick equality for the fields of tasks read once and copied since: a copy shares its text's data,
// or holds the very same date value, which tells it equal at once (comparing a date in a named zone
// looks up the zone's offset).
namespace todofields {

// The very same date value: a copy of a date shares its data (or holds the same small value
// inline); the same instant in the same zone, told without working either out.
inline bool sameDateData(const QDateTime& a, const QDateTime& b)
{
    static_assert(sizeof(QDateTime) == sizeof(void*), "a date is one pointer or one inline value");
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(QDateTime)) == 0;
}

inline bool sameDateData(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    return a.has_value() == b.has_value() && (!a || sameDateData(*a, *b));
}

// Equal dates, told at once when they are the very same value.
inline bool sameDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return sameDateData(*a, *b) || *a == *b;
}

// Equal texts, told at once when both share their data.
inline bool sameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

}  // namespace todofields
