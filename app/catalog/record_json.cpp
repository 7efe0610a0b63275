#include "catalog/record_json.h"

#include <QJsonDocument>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/json_text.h"
#include "platform/foundation/uuid.h"

namespace recordjson {

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

std::optional<QString> number(double value)
{
    QString out;
    if (!appendNumber(out, value))
        return std::nullopt;
    return out;
}

QString integer(qint64 value)
{
    return QString::number(value);
}

QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString uuid(const QUuid& id)
{
    return quoted(platform::uuidText(id));
}

QString array(const QStringList& values)
{
    qsizetype size = values.size() + 2;
    for (const QString& value : values)
        size += value.size();
    QString out;
    out.reserve(size);
    out += u'[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += u',';
        out += values[i];
    }
    out += u']';
    return out;
}

void appendQuoted(QString& out, const QString& text)
{
    platform::appendJsonString(out, text, platform::JsonSolidus::escaped);
}

bool appendNumber(QString& out, double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return false;
    out.append(QLatin1StringView(buffer, result.ptr - buffer));
    return true;
}

void appendInteger(QString& out, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(QLatin1StringView(buffer, result.ptr - buffer));
}

void appendUuid(QString& out, const QUuid& id)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    char16_t text[38];
    qsizetype at = 0;
    const auto hex = [&](quint64 value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text[at++] = kDigits[(value >> shift) & 0xF];
    };
    text[at++] = u'"';
    hex(id.data1, 8);
    text[at++] = u'-';
    hex(id.data2, 4);
    text[at++] = u'-';
    hex(id.data3, 4);
    text[at++] = u'-';
    hex(id.data4[0], 2);
    hex(id.data4[1], 2);
    text[at++] = u'-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
    text[at++] = u'"';
    out.append(QStringView(text, at));
}

ObjectWriter& ObjectWriter::member(const QString& key, const QString& writtenValue)
{
    m_text += m_text.isEmpty() ? u'{' : u',';
    platform::appendJsonString(m_text, key, platform::JsonSolidus::escaped);
    m_text += u':';
    m_text += writtenValue;
    return *this;
}

QString ObjectWriter::text() const
{
    return m_text.isEmpty() ? QStringLiteral("{}") : m_text + u'}';
}

namespace {

std::optional<QJsonDocument> parse(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

}  // namespace

std::optional<QJsonArray> parseArray(const QString& text)
{
    const auto document = parse(text);
    if (!document || !document->isArray())
        return std::nullopt;
    return document->array();
}

std::optional<QJsonObject> parseObject(const QString& text)
{
    const auto document = parse(text);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

Field<QString> stringField(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return Field<QString>::absent();
    if (!v.isString())
        return Field<QString>::error();
    return Field<QString>::of(v.toString());
}

Field<bool> boolField(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return Field<bool>::absent();
    if (!v.isBool())
        return Field<bool>::error();
    return Field<bool>::of(v.toBool());
}

std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // An integer that fits 64 bits is kept exact: as a double, the largest ones would round up
    // past the 64-bit range and wrongly read as unreadable.
    // The parser turns every whole number it can fit into a 64-bit integer, and fits a number
    // just past -2^63 (-9223372036854775809, or -9223372036854775808.0) by rounding it to -2^63.
    // It cannot tell those apart from -2^63 itself, so -2^63 is refused with them: the bound is
    // decided on what the text may have said, not on the rounded value.
    const QVariant exact = value.toVariant();
    if (exact.typeId() == QMetaType::LongLong) {
        const qint64 n = exact.toLongLong();
        if (n == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    const double d = value.toDouble();
    // Other devices read whole numbers into 64 bits; beyond that the value is unreadable there
    // too. Within it, a number past our int range saturates, which keeps every range check
    // (weekday, minutes) giving the same verdict as the exact value would.
    // A whole number reaching here lies past 64 bits (2^63 itself is what 9223372036854775808
    // and everything just above round to).
    if (!std::isfinite(d) || std::trunc(d) != d || d <= -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return int(std::clamp(d, -2147483648.0, 2147483647.0));
}

Field<int> intField(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return Field<int>::absent();
    const auto n = wholeNumber(v);
    if (!n)
        return Field<int>::error();
    return Field<int>::of(*n);
}

Field<double> doubleField(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return Field<double>::absent();
    if (!v.isDouble())
        return Field<double>::error();
    return Field<double>::of(v.toDouble());
}

Field<QUuid> uuidField(const QJsonObject& object, const QString& key)
{
    const Field<QString> text = stringField(object, key);
    if (text.typeError)
        return Field<QUuid>::error();
    if (!text.value)
        return Field<QUuid>::absent();
    const auto id = platform::parseUuid(*text.value);
    if (!id)
        return Field<QUuid>::error();
    return Field<QUuid>::of(*id);
}

Field<QJsonArray> arrayField(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return Field<QJsonArray>::absent();
    if (!v.isArray())
        return Field<QJsonArray>::error();
    return Field<QJsonArray>::of(v.toArray());
}

}  // namespace recordjson
