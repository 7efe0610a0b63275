#include "sync/model/sync_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "catalog/record_json.h"
#include "platform/foundation/json_limits.h"

namespace {

// Maps a UTF-16 unit so that unit order equals code-point order: surrogates (which encode
// U+10000 and above) move above U+E000…U+FFFF.
inline char16_t codePointRank(char16_t c)
{
    if (c >= 0xD800) {
        if (c >= 0xE000)
            return char16_t(c - 0x800);
        return char16_t(c + 0x2000);
    }
    return c;
}

const SyncJSON::Object& emptyObject()
{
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
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
    }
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
        return a.m_object == b.m_object || a.toObject() == b.toObject();
    case SyncJSON::Kind::array:
        return a.m_array == b.m_array || a.toArray() == b.toArray();
    case SyncJSON::Kind::string:
        return a.m_text == b.m_text;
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
    // Fast path: no surrogates at all, or only well-formed pairs.
    const qsizetype n = text.size();
    bool lone = false;
    for (qsizetype i = 0; i < n && !lone; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            lone = true;
    }
    if (!lone) {
        out += recordjson::quoted(text);
        return;
    }
    QString escaped;
    escaped.reserve(n);
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        const QString quoted = recordjson::quoted(text.mid(runStart, end - runStart));
        escaped += QStringView(quoted).mid(1, quoted.size() - 2);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            flushRun(i);
            escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            runStart = i + 1;
        }
    }
    flushRun(n);
    out += u'"';
    out += escaped;
    out += u'"';
}

bool writeSyncNumber(QString& out, double value)
{
    if (!std::isfinite(value))
        return false;
    constexpr double twoTo53 = 9007199254740992.0;
    if (std::trunc(value) == value && std::fabs(value) < twoTo53) {
        out += recordjson::integer(qint64(value));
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
        out += recordjson::boolean(m_bool);
        return true;
    case Kind::null:
        out += QLatin1StringView("null");
        return true;
    }
    return false;
}

std::optional<QString> SyncJSON::jsonString() const
{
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
        if (!std::isfinite(d) && ok)
            *ok = false;
        return number(d);
    }
    case QJsonValue::String:
        return string(value.toString());
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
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
    if (!platform::jsonNestingWithin(json))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    bool ok = true;
    SyncJSON value = document.isArray() ? fromQJsonValue(document.array(), &ok)
                                        : fromQJsonValue(document.object(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}
