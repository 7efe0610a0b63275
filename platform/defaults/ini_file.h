#pragma once
// The settings file as QSettings::IniFormat writes and reads it, byte for byte, with a faster
// writer for the usual file: one [General] section of plain keys holding texts, numbers, flags,
// bytes and dates. Qt's own writer converts every character of every value on its own, which
// made each flush of a planner with a few hundred tasks cost tens of milliseconds.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <optional>

namespace platform::inifile {

// The QSettings format to open a file with: the faster one when the file holds nothing but the
// [General] section with plain keys (so no section order has to be kept), else Qt's own.
QSettings::Format formatFor(const QString& filePath);

// Qt's INI bytes of `map` when every key is plain (letters, digits, '_', '-', '.') and every
// value a text, number, flag, byte array or date; nullopt otherwise.
std::optional<QByteArray> fastBytes(const QSettings::SettingsMap& map);

}  // namespace platform::inifile
