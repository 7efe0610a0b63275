#pragma once
// Reusable task labels, stored as a JSON list under "todoTags".
#include <QList>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

namespace platform {
class UserDefaults;
}

enum class TodoTagColor { coral, blue, green, gold, plum };

inline constexpr std::array<TodoTagColor, 5> kAllTodoTagColors = {
    TodoTagColor::coral, TodoTagColor::blue, TodoTagColor::green, TodoTagColor::gold, TodoTagColor::plum};

QString rawValue(TodoTagColor color);
std::optional<TodoTagColor> todoTagColorFromRawValue(const QString& raw);
// The colour at position count mod 5, so new tags cycle through the five.
TodoTagColor suggestedTodoTagColor(int count);
size_t qHash(TodoTagColor color, size_t seed = 0);

struct TodoTag {
    QUuid id = QUuid::createUuid();
    QString name;
    TodoTagColor color = TodoTagColor::coral;

    // The tolerant reader: tags in stored order, the first of each name (trimmed, lower-cased)
    // kept exactly as stored, blank names dropped; the empty list when the text does not decode.
    static QList<TodoTag> decode(const QString& json);
    // Every tag as stored; nullopt when the text is not an array of complete tag objects.
    static std::optional<QList<TodoTag>> decodeStrict(const QString& json);
    static QString encode(const QList<TodoTag>& tags);
    // Stores `tags` under `key`; a stored text that does not decode is kept first under
    // key + ".unreadable".
    static void store(platform::UserDefaults& defaults, const QString& key, const QList<TodoTag>& tags);

    friend bool operator==(const TodoTag&, const TodoTag&) = default;
};

size_t qHash(const TodoTag& tag, size_t seed = 0);
