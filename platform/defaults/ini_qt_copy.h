#pragma once
// Qt's own INI reader and writer for the settings files the fast ones leave to it. Both take only
// a file by name, so they work on a private copy: the reader on a copy holding what it is to read,
// the writer on a copy whose bytes are then read back and written to the settings file by the
// format's own writer, which checks every step (Qt's commit does not see a failed flush of its
// last buffer, so on a full disk its writer would put an empty file in the settings' place).
#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/foundation/regular_file.h"

namespace platform::inifile {

// Where copies are made, in the order they are tried: beside the file at `filePath` (when given)
// and in the temporary folder, or the temporary folder first.
enum class CopyPlace { besideFirst, temporaryFolderFirst };
QStringList copyBases(const QString& filePath, CopyPlace first);

// A private file named <base>.qt-XXXXXX holding `bytes`, written and flushed, at the first of
// `bases` where that succeeds (a full disk or a read-only folder at one moves on to the next);
// nullptr when none, with the system's error of the last failure in `error` (0 when none named one).
std::unique_ptr<QTemporaryFile> copyHolding(const QStringList& bases, QByteArrayView bytes, int& error);

// The bytes QSettings::IniFormat writes for the values `map` over the settings file at `filePath`:
// exactly what Qt's own writer would write to that file after the same changes. nullopt when no
// copy could be written, with the system's error in `error` where one was named.
std::optional<QByteArray> qtIniBytes(const QString& filePath, const QSettings::SettingsMap& map, int& error);

// Whether `name` is one of the files a killed read or write through a copy leaves of the copies of
// the file named `fileName`: a copy (`fileName`.qt- and six letters), Qt's lock file beside it (the
// copy's name and ".lock"), or the new file Qt's writer puts in its place (the copy's name, a dot
// and six letters).
bool isCopyLeftoverName(QStringView name, QStringView fileName);
// Removes what killed reads and writes left of their copies: in the temporary folder, those of
// every settings file (their copies are all named there alike); beside the file at `filePath`, when
// given, those of its own. Only regular files of this user that nothing wrote for `minimumAge`
// (no running read or write holds one that long); never a link or what it names, nor a folder.
// How many went.
int removeCopyLeftovers(const QString& filePath, std::chrono::seconds minimumAge = kLeftoverAge);

}  // namespace platform::inifile
