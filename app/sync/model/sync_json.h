#pragma once
// The JSON value that sync fields carry, and the one canonical writer of sync data: compact,
// object members sorted by Unicode code point, so equal values give equal text on every device
// (merge ties are broken on that text).
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

// Orders two texts by Unicode code point (QString's own `<` orders UTF-16 units, which puts
// characters above U+FFFF before U+E000…U+FFFF). Every ordering of sync data goes through it.
int compareCodePoints(QStringView a, QStringView b);

struct CodePointLess {
    bool operator()(const QString& a, const QString& b) const { return compareCodePoints(a, b) < 0; }
};

// Maps of sync data are kept in code-point order so that writing them needs no sort.
template <typename T>
using SyncMap = std::map<QString, T, CodePointLess>;

class SyncJSON {
public:
    enum class Kind { object, array, string, number, boolean, null };
    using Object = SyncMap<SyncJSON>;
    using Array = QList<SyncJSON>;

    SyncJSON() = default;  // null
    static SyncJSON object(Object members);
    static SyncJSON array(Array elements);
    static SyncJSON string(QString text);
    static SyncJSON number(double value);
    static SyncJSON boolean(bool value);
    static SyncJSON null() { return SyncJSON(); }

    Kind kind() const { return m_kind; }
    bool isObject() const { return m_kind == Kind::object; }
    bool isArray() const { return m_kind == Kind::array; }
    bool isString() const { return m_kind == Kind::string; }
    bool isNumber() const { return m_kind == Kind::number; }
    bool isBool() const { return m_kind == Kind::boolean; }
    bool isNull() const { return m_kind == Kind::null; }

    // The contents; an empty object, array or text, 0 or false for another kind.
    const Object& toObject() const;
    const Array& toArray() const;
    const QString& toString() const { return m_text; }
    double toNumber() const { return m_number; }
    bool toBool() const { return m_bool; }

    // Canonical text of the value; nullopt when a number in it is NaN or infinite.
    std::optional<QString> jsonString() const;
    // Appends the canonical text; false (with `out` partly written) on a non-finite number.
    bool writeTo(QString& out) const;

    // A parsed JSON value. Qt's parser never yields non-finite numbers; `ok` turns false on one.
    static SyncJSON fromQJsonValue(const QJsonValue& value, bool* ok = nullptr);
    // Parses JSON text from outside: refused (nullopt) when it nests deeper than the project's
    // limit, before any value is built, or when it is not JSON.
    static std::optional<SyncJSON> parse(const QByteArray& json);
    // The same, also handing back Qt's reading of the text (set only when the value is returned),
    // for readers of the same text that work on Qt's JSON values.
    static std::optional<SyncJSON> parse(const QByteArray& json, QJsonDocument* parsed);

    friend bool operator==(const SyncJSON& a, const SyncJSON& b);

private:
    Kind m_kind = Kind::null;
    bool m_bool = false;
    double m_number = 0;
    QString m_text;
    std::shared_ptr<const Object> m_object;
    std::shared_ptr<const Array> m_array;
};

// Whether two texts are equal: the same units, compared as bytes, and at once when they share
// their data (names and values read from one document do). Qt's own comparison orders the
// texts to tell equality, which the record comparisons of an exchange did by the million.
inline bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size()
           && (a.constData() == b.constData()
               || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// A JSON string literal in the canonical form: the record writer's escapes, and a lone
// surrogate (which has no UTF-8 form) as a \u escape so that it survives the round trip.
void writeSyncString(QString& out, const QString& text);
// The decimal digits of an integer, as recordjson::integer writes them, without its temporary
// string.
inline void writeSyncInteger(QString& out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += QLatin1StringView(digits, end - digits);
}
// A number in the canonical form: integral values below 2^53 as plain integers, the rest in the
// record writer's shortest round-trip form; false for NaN and infinities.
bool writeSyncNumber(QString& out, double value);
// Appends UTF-8 text that holds no encoded surrogate (what QString::toUtf8 gives) as the inside
// of a JSON string, escaped as Qt's writer escapes it: the quotation mark, the reverse solidus
// and control characters (\b \f \n \r \t, else \u00xx, hex digits in lower case), everything
// else as it is. Each byte is escaped on its own, so joined pieces escape as the pieces joined.
void appendQtJsonStringContent(QByteArray& out, QByteArrayView utf8);
// Appends `text` as a whole JSON string literal, quotation marks included, exactly as Qt's JSON
// writer writes a string value.
void appendQtJsonString(QByteArray& out, QStringView text);
// Whether Qt's writer escapes the unit `c` inside a JSON string (a lone surrogate aside).
constexpr bool qtJsonNeedsEscape(char16_t c)
{
    return c < 0x20 || c == u'"' || c == u'\\';
}
// Writes Qt's writer's escape of `c` at `to` (\" \\ \b \f \n \r \t, else \u and four hex digits
// in lower case, at most six bytes) and returns where it ends.
inline char* writeQtJsonEscape(char* to, char16_t c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *to++ = '\\';
    switch (c) {
    case u'"': *to++ = '"'; break;
    case u'\\': *to++ = '\\'; break;
    case u'\b': *to++ = 'b'; break;
    case u'\f': *to++ = 'f'; break;
    case u'\n': *to++ = 'n'; break;
    case u'\r': *to++ = 'r'; break;
    case u'\t': *to++ = 't'; break;
    default:
        *to++ = 'u';
        *to++ = kHex[(c >> 12) & 0xF];
        *to++ = kHex[(c >> 8) & 0xF];
        *to++ = kHex[(c >> 4) & 0xF];
        *to++ = kHex[c & 0xF];
    }
    return to;
}
