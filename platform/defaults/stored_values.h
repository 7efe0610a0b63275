#pragma once
// How the settings store compares and judges stored values: telling a change without decoding a
// long held list, and what a read of a file that another program wrote is taken as.
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform::storedvalues {

// Whether two values in memory are the same stored value. A value held undecoded is compared by
// its bytes' stamp; INI files give every scalar back as text after a reload.
bool sameRawValue(const QVariant& a, const QVariant& b);
// The stored value as text when it is text (bytes are read as UTF-8); nullopt for a value of any
// other type.
std::optional<QString> storedText(const QVariant& v);

// What a read of the file is taken as, against `known`, the values this process last read whole
// or wrote. Another program may have emptied the file, cut it short, or be writing it still: a key
// gone from it, or stored records that no longer parse, never count as the user's deletions. Such
// keys keep the known value; the file's text that could not be read is noted, to be kept aside.
struct Judged {
    QSettings::SettingsMap taken;
    QStringList gone;                   // known keys the file no longer holds
    QSettings::SettingsMap unreadable;  // the file's values that could not be read, by key
    bool whole() const { return gone.isEmpty() && unreadable.isEmpty(); }
};

Judged judge(QSettings::SettingsMap read, const QSettings::SettingsMap& known);
// Whether every value of `read` that starts as stored records (a JSON list or object) parses whole:
// a file cut short inside a list does not.
bool recordsParse(const QSettings::SettingsMap& read);

// The values a store holds in memory: what it last read whole from its file or wrote there, with
// its changes over them. The store is its file's only reader and writer, so nothing but the store
// decides what these are. Read on the store's thread while a write on the pool changes them.
// Keys are taken as QSettings takes them (normalizedKey()), and kept as the file has them.
class Values {
public:
    static QString normalizedKey(const QString& key);
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    void setValue(const QString& key, const QVariant& value);
    // Removes `key` and every key under it ("key/…"), as a removed group.
    void remove(const QString& key);
    QSettings::SettingsMap map() const;
    void assign(QSettings::SettingsMap values);
    QHash<QString, QVariant> snapshot() const;

private:
    mutable QMutex m_mutex;
    QSettings::SettingsMap m_values;
};

// The values a store holds, held ones undecoded.
QHash<QString, QVariant> snapshotOf(const Values& values);
// The keys whose values differ between two snapshots (added and removed ones included).
QStringList changedKeys(const QHash<QString, QVariant>& before, const QHash<QString, QVariant>& after);

}  // namespace platform::storedvalues
