#include "platform/defaults/stored_values.h"

#include <QJsonDocument>
#include <algorithm>
#include <QJsonParseError>

#include "platform/defaults/ini_file.h"
#include "platform/foundation/json_limits.h"

namespace platform::storedvalues {

// Whether two values in memory are the same stored value. A value held undecoded is compared by
// its bytes' stamp: telling a change must not decode a long list nobody asked for (a held value
// beside a decoded one counts as changed).
bool sameRawValue(const QVariant& a, const QVariant& b)
{
    const int held = qMetaTypeId<inifile::HeldValue>();
    if (a.typeId() == held || b.typeId() == held) {
        return a.typeId() == b.typeId() && a.value<inifile::HeldValue>().stamp() == b.value<inifile::HeldValue>().stamp();
    }
    if (a == b)
        return true;
    // INI files give every scalar back as text after a reload.
    const auto scalar = [](const QVariant& v) {
        const int t = v.typeId();
        return t != QMetaType::QVariantList && t != QMetaType::QVariantMap && t != QMetaType::QStringList
            && t != QMetaType::QVariantHash;
    };
    return a.isValid() == b.isValid() && scalar(a) && scalar(b) && a.toString() == b.toString();
}


// The stored value as text when it is text (INI files give every scalar back as text after a
// reload; bytes are read as UTF-8); nullopt for a value of any other type.
std::optional<QString> storedText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return std::nullopt;
}

namespace {

// Whether `v`, a value this store holds, is the text of stored records (a JSON list or object):
// what stands for it in the file must then be such a text too, one that parses.
bool isRecordText(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<inifile::HeldValue>()) {
        const inifile::HeldValue held = v.value<inifile::HeldValue>();
        QByteArrayView bytes = held.bytes();
        if (bytes.startsWith('"'))
            bytes = bytes.sliced(1);
        return bytes.startsWith('[') || bytes.startsWith('{');
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString text = v.toString();
    for (const QChar c : text) {
        if (!c.isSpace())
            return c == u'[' || c == u'{';
    }
    return false;
}

// Whether `v`, read from the file, is a text that parses whole as a JSON list or object.
bool readsAsRecords(const QVariant& v)
{
    // Held only where its bytes are those of a list read whole before.
    if (v.typeId() == qMetaTypeId<inifile::HeldValue>())
        return true;
    const auto text = storedText(v);
    if (!text)
        return false;
    const QByteArray utf8 = text->toUtf8();
    if (!jsonNestingWithin(utf8))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    return error.error == QJsonParseError::NoError && (document.isArray() || document.isObject());
}


}  // namespace

Judged judge(QSettings::SettingsMap read, const QSettings::SettingsMap& known)
{
    Judged judged;
    judged.taken = std::move(read);
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const auto there = judged.taken.find(it.key());
        if (there == judged.taken.end()) {
            judged.taken.insert(it.key(), it.value());
            judged.gone.append(it.key());
        } else if (!sameRawValue(it.value(), there.value()) && !it.key().endsWith(QLatin1StringView(".unreadable"))
                   && isRecordText(it.value()) && !readsAsRecords(there.value())) {
            judged.unreadable.insert(it.key(), there.value());
            there.value() = it.value();
        }
    }
    return judged;
}

bool recordsParse(const QSettings::SettingsMap& read)
{
    return std::all_of(read.cbegin(), read.cend(), [](const QVariant& v) { return !isRecordText(v) || readsAsRecords(v); });
}

QString Values::normalizedKey(const QString& key)
{
    // As QSettings takes a key: no slash at either end, none doubled ("/a//b/" is "a/b").
    if (!key.contains(u'/'))
        return key;
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'/' && (out.isEmpty() || out.endsWith(u'/')))
            continue;
        out.append(c);
    }
    if (out.endsWith(u'/'))
        out.chop(1);
    return out;
}

QVariant Values::value(const QString& key) const
{
    if (key.isEmpty())
        return {};  // as QSettings::value()
    const QMutexLocker lock(&m_mutex);
    return m_values.value(normalizedKey(key));
}

bool Values::contains(const QString& key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.contains(normalizedKey(key));
}

QStringList Values::allKeys() const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

void Values::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return;  // as QSettings::setValue()
    const QMutexLocker lock(&m_mutex);
    m_values.insert(normalizedKey(key), value);
}

void Values::remove(const QString& rawKey)
{
    const QMutexLocker lock(&m_mutex);
    const QString key = normalizedKey(rawKey);
    if (key.isEmpty()) {
        m_values.clear();  // as QSettings::remove(""): the whole group, here all of it
        return;
    }
    const QString group = key + u'/';
    for (auto it = m_values.lowerBound(key); it != m_values.end();) {
        if (it.key() == key || it.key().startsWith(group))
            it = m_values.erase(it);
        else if (it.key().startsWith(key))
            ++it;  // "key-more" sorts between "key" and "key/"
        else
            break;
    }
}

void Values::assign(QSettings::SettingsMap values)
{
    const QMutexLocker lock(&m_mutex);
    m_values.swap(values);
}

QSettings::SettingsMap Values::map() const
{
    const QMutexLocker lock(&m_mutex);
    return m_values;
}

QHash<QString, QVariant> Values::snapshot() const
{
    const QMutexLocker lock(&m_mutex);
    QHash<QString, QVariant> out;
    out.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QHash<QString, QVariant> snapshotOf(const Values& values)
{
    return values.snapshot();
}

QStringList changedKeys(const QHash<QString, QVariant>& before, const QHash<QString, QVariant>& after)
{
    QStringList keys;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || !sameRawValue(old.value(), it.value()))
            keys.append(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            keys.append(it.key());
    return keys;
}

}  // namespace platform::storedvalues
