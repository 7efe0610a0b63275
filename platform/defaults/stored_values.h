#pragma once
// How the settings store compares and judges stored values: telling a change without decoding a
// long held list, and what a read of a file that another program wrote is taken as.
#include <QHash>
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

// The values a QSettings object of the file holds, held ones undecoded.
QHash<QString, QVariant> snapshotOf(const QSettings& settings);
// The keys whose values differ between two snapshots (added and removed ones included).
QStringList changedKeys(const QHash<QString, QVariant>& before, const QHash<QString, QVariant>& after);

}  // namespace platform::storedvalues
