#pragma once
// JSON as the stored records speak it. Writing: compact, members in the record's own order,
// "/" escaped as "\/", numbers in their shortest round-trip form — the form every device writes,
// which QJsonDocument cannot produce (it sorts keys). Reading: QJsonDocument, with typed access
// that tells a wrong type apart from a missing or null member.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace recordjson {

// A JSON string literal, quotes included, that reads back as `text` (platform::appendJsonString
// with "/" escaped).
QString quoted(const QString& text);
// Shortest text that reads back to the same double; nullopt for NaN and infinities, which JSON
// cannot hold.
std::optional<QString> number(double value);
QString integer(qint64 value);
QString boolean(bool value);
// An upper-case UUID as a string literal.
QString uuid(const QUuid& id);
// "[a,b,…]" of already written values.
QString array(const QStringList& values);

// The same pieces appended to `out`, for a writer of thousands of records into one buffer (no
// string for every member).
void appendQuoted(QString& out, const QString& text);
// False, and nothing appended, for NaN and infinities.
bool appendNumber(QString& out, double value);
void appendInteger(QString& out, qint64 value);
// platform::uuidText's form as a string literal, written without an intermediate string.
void appendUuid(QString& out, const QUuid& id);

// Builds an object member by member in the order given.
class ObjectWriter {
public:
    ObjectWriter& member(const QString& key, const QString& writtenValue);
    QString text() const;

private:
    // "{" and the members written so far, each after a comma but the first; one buffer, as a
    // long list writes thousands of objects.
    QString m_text;
};

// Parses UTF-8 text; nullopt when it is not JSON or its top level is not an array.
std::optional<QJsonArray> parseArray(const QString& text);
// Parses UTF-8 text; nullopt when it is not JSON or its top level is not an object.
std::optional<QJsonObject> parseObject(const QString& text);

// Typed reads of one member. `Field<T>` is: the value, or "absent" (missing or null), or a type
// error (the record, and with it the whole list, does not decode).
template <typename T>
struct Field {
    bool typeError = false;
    std::optional<T> value;
    static Field error() { return Field{true, std::nullopt}; }
    static Field absent() { return Field{}; }
    static Field of(T v) { return Field{false, std::move(v)}; }
};

Field<QString> stringField(const QJsonObject& object, const QString& key);
Field<bool> boolField(const QJsonObject& object, const QString& key);
// A whole number (3 or 3.0; 3.5, "3" and numbers past 64 bits are type errors, and so is -2^63,
// which the parser cannot tell apart from the numbers just beyond it), saturated to
// the int range.
Field<int> intField(const QJsonObject& object, const QString& key);
Field<double> doubleField(const QJsonObject& object, const QString& key);
// UUID text in the strict 8-4-4-4-12 form, either letter case.
Field<QUuid> uuidField(const QJsonObject& object, const QString& key);
Field<QJsonArray> arrayField(const QJsonObject& object, const QString& key);

std::optional<int> wholeNumber(const QJsonValue& value);

}  // namespace recordjson
