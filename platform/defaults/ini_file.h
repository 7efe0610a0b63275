#pragma once
// The settings file as QSettings::IniFormat writes and reads it, byte for byte, with a faster
// writer and reader for the usual file: one [General] section of plain keys holding texts,
// numbers, flags, bytes and dates. Qt's own writer converts every character of every value on
// its own, which made each flush of a planner with a few hundred tasks cost tens of
// milliseconds; Qt's reader takes only a file, so each read wrote a copy of the settings first.
#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>
#include <QString>
#include <functional>
#include <optional>

namespace platform::inifile {

// The QSettings format to open a file with: the faster one when the file holds nothing but the
// [General] section with plain keys (so no section order has to be kept), else Qt's own.
QSettings::Format formatFor(const QString& filePath);

// Starts reading the file at `filePath` on the background pool, so that a start reads its settings
// while it builds the application: the next formatFor() of that file takes this read instead of
// making its own, once the file is read (a read still in progress is given up, and formatFor()
// reads the file itself). `then` runs on the pool once the file is read, with its values when it is the
// usual file, unless the read was given up; formatFor() returns only after it when it takes the
// read. A later start replaces one not taken yet.
void startReadAhead(const QString& filePath, std::function<void(const std::optional<QSettings::SettingsMap>&)> then);

// Qt's INI bytes of `map` when every key is plain (letters, digits, '_', '-', '.') and every
// value a text, number, flag, byte array or date; nullopt otherwise.
std::optional<QByteArray> fastBytes(const QSettings::SettingsMap& map);

// What Qt's INI reader gives for `bytes` when they are the usual file as the fast writer writes
// it: "[General]" on the first line, then one `key=value` line per key (plain keys, each once),
// every line ended by '\n' but perhaps the last, each value bare or wholly quoted with the
// writer's escapes. nullopt for anything else (other sections, comments, empty lines, carriage
// returns, tabs or other control characters, a byte order mark, bytes that are not UTF-8, a
// noncharacter, a key twice, lists, unknown escapes or typed forms), which is then Qt's own
// reader's to read.
std::optional<QSettings::SettingsMap> fastMap(QByteArrayView bytes);

}  // namespace platform::inifile
