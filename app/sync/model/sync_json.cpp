/*
 * Implements the JSON value of sync data: ordering of its keys, comparison, parsing and writing.
 * Text from outside passes a nesting check, then Qt's parser, then a recursive conversion into
 * SyncJSON, whose maps keep their keys in code-point order. Writing walks that tree and appends
 * canonical UTF-16 text, relying on the map order instead of sorting. The two functions at the end
 * are separate from it: they append UTF-8 bytes in the form Qt's own writer uses. Contents of
 * objects and arrays are shared and const, so copies of a value are cheap and can be recognised as
 * equal by pointer.
 */
#include "sync/model/sync_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cmath>
#include <cstring>

#include "catalog/record_json.h"
#include "platform/foundation/json_limits.h"
#include "platform/foundation/json_text.h"

namespace {

// Maps a UTF-16 unit so that unit order equals code-point order: surrogates (which encode
// U+10000 and above) move above U+E000…U+FFFF.
inline char16_t codePointRank(char16_t c)
{
    // The two ranges swap places without overlapping: 0xE000 to 0xFFFF become 0xD800 to 0xF7FF,
    // and the surrogates 0xD800 to 0xDFFF become 0xF800 to 0xFFFF.
    if (c >= 0xD800) {
        if (c >= 0xE000)
            return char16_t(c - 0x800);
        return char16_t(c + 0x2000);
    }
    return c;
}

const SyncJSON::Object& emptyObject()
{
    // A static object gives the accessors something to return by reference when the value is of
    // another kind.
    static const SyncJSON::Object empty;
    return empty;
}

const SyncJSON::Array& emptyArray()
{
    static const SyncJSON::Array empty;
    return empty;
}

}  // namespace

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    // Keys of sync data share long beginnings ("todoItems/items/…"): equal units are skipped
    // four at a time up to the block that holds the first difference.
    qsizetype i = 0;
    // The copy into an integer avoids an unaligned read. The integers are only tested for
    // equality, because their numeric order depends on the machine's byte order and says nothing
    // about the text.
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y)
            break;
    }
    // Finds the exact unit, and also covers the last one to three units that fill no block. With
    // ten units and the first difference at index 6, the block at 0 is skipped, the block at 4
    // stops the loop, and this scan runs from 4 to 6.
    for (; i < n; ++i) {
        if (pa[i] != pb[i])
            return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
    }
    // All shared units are equal, so the shorter text comes first: "ab" sorts before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

SyncJSON SyncJSON::object(Object members)
{
    SyncJSON v;
    v.m_kind = Kind::object;
    v.m_object = std::make_shared<const Object>(std::move(members));
    return v;
}

SyncJSON SyncJSON::array(Array elements)
{
    SyncJSON v;
    v.m_kind = Kind::array;
    v.m_array = std::make_shared<const Array>(std::move(elements));
    return v;
}

SyncJSON SyncJSON::string(QString text)
{
    SyncJSON v;
    v.m_kind = Kind::string;
    v.m_text = std::move(text);
    return v;
}

SyncJSON SyncJSON::number(double value)
{
    SyncJSON v;
    v.m_kind = Kind::number;
    v.m_number = value;
    return v;
}

SyncJSON SyncJSON::boolean(bool value)
{
    SyncJSON v;
    v.m_kind = Kind::boolean;
    v.m_bool = value;
    return v;
}

const SyncJSON::Object& SyncJSON::toObject() const
{
    return m_object ? *m_object : emptyObject();
}

const SyncJSON::Array& SyncJSON::toArray() const
{
    return m_array ? *m_array : emptyArray();
}

bool operator==(const SyncJSON& a, const SyncJSON& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case SyncJSON::Kind::object:
        // Copies of one value share their contents and are equal at once; otherwise the members
        // are compared one by one, recursively.
        return a.m_object == b.m_object || a.toObject() == b.toObject();
    case SyncJSON::Kind::array:
        return a.m_array == b.m_array || a.toArray() == b.toArray();
    case SyncJSON::Kind::string:
        return sameText(a.m_text, b.m_text);
    case SyncJSON::Kind::number:
        return a.m_number == b.m_number;
    case SyncJSON::Kind::boolean:
        return a.m_bool == b.m_bool;
    case SyncJSON::Kind::null:
        return true;
    }
    return false;
}

void writeSyncString(QString& out, const QString& text)
{
    // The choice of escape for the solidus is part of the canonical form. Changing it would change
    // the text on which merge ties are broken.
    platform::appendJsonString(out, text, platform::JsonSolidus::escaped);
}

bool writeSyncNumber(QString& out, double value)
{
    // JSON has no form for NaN or infinity; `out` is left untouched here.
    if (!std::isfinite(value))
        return false;
    constexpr double twoTo53 = 9007199254740992.0;
    // Below 2^53 a double holds every integer exactly, so the cast loses nothing: 3.0 is written
    // as 3, and -0.0 as 0, which matches the two zeros comparing equal. From 2^53 on, and for
    // fractions, the record writer decides.
    if (std::trunc(value) == value && std::fabs(value) < twoTo53) {
        writeSyncInteger(out, qint64(value));
        return true;
    }
    const auto text = recordjson::number(value);
    if (!text)
        return false;
    out += *text;
    return true;
}

bool SyncJSON::writeTo(QString& out) const
{
    switch (m_kind) {
    case Kind::object: {
        out += u'{';
        bool first = true;
        for (const auto& [key, member] : toObject()) {
            if (!first)
                out += u',';
            first = false;
            writeSyncString(out, key);
            out += u':';
            // A failure deep inside stops the whole walk at once and leaves the opening brace and
            // earlier members in `out`, so the caller must throw that text away.
            if (!member.writeTo(out))
                return false;
        }
        out += u'}';
        return true;
    }
    case Kind::array: {
        out += u'[';
        bool first = true;
        for (const SyncJSON& element : toArray()) {
            if (!first)
                out += u',';
            first = false;
            if (!element.writeTo(out))
                return false;
        }
        out += u']';
        return true;
    }
    case Kind::string:
        writeSyncString(out, m_text);
        return true;
    case Kind::number:
        return writeSyncNumber(out, m_number);
    case Kind::boolean:
        out += m_bool ? QLatin1StringView("true") : QLatin1StringView("false");
        return true;
    case Kind::null:
        out += QLatin1StringView("null");
        return true;
    }
    return false;
}

std::optional<QString> SyncJSON::jsonString() const
{
    // A buffer of its own means that a partly written text never reaches the caller.
    QString out;
    if (!writeTo(out))
        return std::nullopt;
    return out;
}

SyncJSON SyncJSON::fromQJsonValue(const QJsonValue& value, bool* ok)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return SyncJSON();
    case QJsonValue::Bool:
        return boolean(value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // The flag is only ever cleared, never set, so that one bad number anywhere in the tree is
        // remembered. The caller must set it to true beforehand.
        if (!std::isfinite(d) && ok)
            *ok = false;
        return number(d);
    }
    case QJsonValue::String:
        return string(value.toString());
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
        // The map puts the keys into code-point order here, whatever order Qt's object yields them
        // in.
        for (auto it = object.begin(); it != object.end(); ++it)
            members.emplace(it.key(), fromQJsonValue(it.value(), ok));
        return SyncJSON::object(std::move(members));
    }
    case QJsonValue::Array: {
        const QJsonArray source = value.toArray();
        Array elements;
        elements.reserve(source.size());
        for (const QJsonValue& element : source)
            elements.append(fromQJsonValue(element, ok));
        return SyncJSON::array(std::move(elements));
    }
    }
    return SyncJSON();
}

std::optional<SyncJSON> SyncJSON::parse(const QByteArray& json)
{
    return parse(json, nullptr);
}

std::optional<SyncJSON> SyncJSON::parse(const QByteArray& json, QJsonDocument* parsed)
{
    // This has to come first: the conversion below calls itself once per level, so the depth of
    // the text decides how much stack it uses.
    if (!platform::jsonNestingWithin(json))
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    bool ok = true;
    SyncJSON value = document.isArray() ? fromQJsonValue(document.array(), &ok)
                                        : fromQJsonValue(document.object(), &ok);
    if (!ok)
        return std::nullopt;
    if (parsed)
        *parsed = std::move(document);
    return value;
}

namespace {

// qtJsonNeedsEscape of each byte, looked up in the loop below.
constexpr std::array<bool, 256> kQtNeedsEscape = [] {
    // Filled at compile time. Entries from 0x80 up are false, so the bytes of a multi-byte UTF-8
    // character are copied unchanged.
    std::array<bool, 256> needs{};
    for (int c = 0; c < 256; ++c)
        needs[size_t(c)] = qtJsonNeedsEscape(char16_t(c));
    return needs;
}();

}  // namespace

void appendQtJsonStringContent(QByteArray& out, QByteArrayView utf8)
{
    // One pass into room for the longest possible result, which is then cut to what was written.
    const auto* data = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    const qsizetype start = out.size();
    out.resize(start + 6 * n);
    char* const begin = out.data();
    char* to = begin + start;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = data[i];
        if (kQtNeedsEscape[c])
            to = writeQtJsonEscape(to, c);
        else
            *to++ = char(c);
    }
    out.truncate(to - begin);
}

// Qt's writer gives well-formed text as its UTF-8 bytes escaped byte by byte, and a surrogate
// without its other half as a \u escape; a U+FEFF that starts the text is escaped too, which the
// reader would drop written raw (platform::escapeLeadingByteOrderMarks). One pass over the UTF-16
// units, into room for the longest possible result (six bytes a unit), which is then cut to what
// was written.
void appendQtJsonString(QByteArray& out, QStringView text)
{
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    // The two extra bytes are for the quotation marks. As above, `text` must not view the buffer
    // of `out`.
    out.resize(start + 2 + 6 * n);
    char* const begin = out.data();
    char* to = begin + start;
    *to++ = '"';
    qsizetype i = 0;
    // Only the first position is special: a later U+FEFF goes through the three-byte branch like
    // other characters of its range.
    if (n > 0 && data[0] == 0xFEFF) {
        to = writeQtJsonEscape(to, data[0]);
        i = 1;
    }
    for (; i < n; ++i) {
        const char16_t c = data[i];
        // The branches follow the length of the UTF-8 form. U+00E9, for example, takes the
        // two-byte one and gives C3 A9.
        if (c < 0x80) {
            if (qtJsonNeedsEscape(c))
                to = writeQtJsonEscape(to, c);
            else
                *to++ = char(c);
        } else if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
            // The increment consumes the low half as well, so the loop does not meet it again as a
            // lone surrogate. D83D DE00 becomes U+1F600 and is written as F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, data[++i]);
            *to++ = char(0xF0 | (u >> 18));
            *to++ = char(0x80 | ((u >> 12) & 0x3F));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            to = writeQtJsonEscape(to, c);
        } else {
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        }
    }
    *to++ = '"';
    out.truncate(to - begin);
}
