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
#include <QMetaType>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/defaults/value_stamp.h"

namespace platform::inifile {

// The QSettings format that reads and writes a settings file byte for byte as QSettings::IniFormat
// does, with the store's reader and writer (for comparing them with Qt's own): the usual file by
// the fast ones, any other (more sections, keys Qt escapes, values of other types: a hand-edited
// file) by Qt's, through copies; the bytes put in place with a write that checks each step. (On
// this system Qt's own writer keeps no order of the file either: it writes sections and keys by
// name.)
QSettings::Format formatFor(const QString& filePath);

// Starts reading the file at `filePath` on the background pool, so that a start reads its settings
// while it builds the application: the next readStoreFile() of that file takes this read instead
// of decoding the file again, waiting for the rest of it when it has begun (a read the pool has not
// begun yet is given up). `then` runs on the pool once the file is read, with its values when it is
// the usual file, unless the read was given up; readStoreFile() returns only after it when it takes
// the read. A later start replaces one not taken yet.
void startReadAhead(const QString& filePath, std::function<void(const std::optional<QSettings::SettingsMap>&)> then);

// The settings file at `filePath` as a store reads it at its start (taking a read made ahead when
// the file still holds its bytes): ok with its values and bytes, ok and missing when nothing is
// there, ok with noSettings when its bytes are no settings at all (kept aside, nothing of them
// taken); not ok when it cannot be read.
struct StoreFileRead {
    bool ok = false;
    bool missing = false;
    bool noSettings = false;
    QByteArray bytes;
    QSettings::SettingsMap map;
};
StoreFileRead readStoreFile(const QString& filePath);

// Whether a read of a settings file through this format on the calling thread found bytes that are
// no settings (kept aside, nothing of them taken) since this was last asked.
bool takeReadFoundNoSettings();
// The values of the settings file at `filePath` as its QSettings reads them (either format), read
// now and without taking a read made ahead; empty when there is no file, nullopt when it cannot be
// read.
std::optional<QSettings::SettingsMap> readSettingsFile(const QString& filePath);

// The values of `bytes`, the content of the settings file at `filePath`, as read() reads them;
// nullopt when they cannot be read.
std::optional<QSettings::SettingsMap> readSettingsBytes(const QString& filePath, const QByteArray& bytes);
// Qt's INI bytes of `map` when every key is plain (letters, digits, '_', '-', '.') and every
// value a text, number, flag, byte array or date; nullopt otherwise.
std::optional<QByteArray> fastBytes(const QSettings::SettingsMap& map);

// The bytes the settings file at `filePath` is written with to hold `map` (held values as what they
// read as): exactly what QSettings::IniFormat writes; nullopt when Qt's writer was needed and its
// copy could not be made (with the system's error in `error`, where one was named).
std::optional<QByteArray> fileBytes(const QString& filePath, const QSettings::SettingsMap& map, int& error);

// What Qt's INI reader gives for `bytes` when they are the usual file as the fast writer writes
// it: "[General]" on the first line, then one `key=value` line per key (plain keys, each once),
// every line ended by '\n' but perhaps the last, each value bare or wholly quoted with the
// writer's escapes. nullopt for anything else (other sections, comments, empty lines, carriage
// returns, tabs or other control characters, a byte order mark, bytes that are not UTF-8, a
// noncharacter, a key twice, lists, unknown escapes or typed forms), which is then Qt's own
// reader's to read.
std::optional<QSettings::SettingsMap> fastMap(QByteArrayView bytes);

// A value the fast reader kept as its bytes stand in the file instead of decoding it: a long
// stored list whose text the start may not need at all. It is decoded when first asked for (once,
// on any thread), to exactly what the fast reader would have made of it. Copies share the bytes
// and the decoded value.
class HeldValue {
public:
    HeldValue() = default;
    // The value's bytes as they stand after the '=' of its line (quotes and escapes included).
    QByteArrayView bytes() const;
    ValueStamp stamp() const;
    // The value as the fast reader reads it.
    QVariant value() const;
    // Whether both are one hold (the same bytes read once); equal texts held twice are not.
    bool isSameHold(const HeldValue& other) const { return d == other.d; }
    friend bool operator==(const HeldValue& a, const HeldValue& b);

private:
    struct Shared;
    friend struct HeldValueMaker;
    std::shared_ptr<Shared> d;
};

// Tells the fast reader to keep the value of `key` undecoded (a HeldValue in the settings' map)
// whenever its bytes have `stamp`: the caller knows from an earlier read that exactly these bytes
// read as a text through the fast reader. One key per process; a later call replaces it, and an
// invalid stamp ends it.
void holdValue(const QString& key, const ValueStamp& stamp);
// fastMap of a whole file's bytes, with the value named by holdValue() held when its bytes match.
std::optional<QSettings::SettingsMap> fastMapHolding(const QByteArray& bytes);
// The value itself for a held one, else `value`.
QVariant unheld(const QVariant& value);

// The bytes the writer puts after `key=` for the text `text` (as fastBytes writes it).
QByteArray textValueBytes(const QString& text);
// Makes those bytes for a long `text` (on any thread) for the next fastBytes to take, when that
// writes this very text (its data shared) as a text value.
void escapeAhead(const QString& text);
// What the fast reader reads from the bytes of one value; nullopt where it leaves the file to
// Qt's reader.
std::optional<QVariant> readValueBytes(QByteArrayView valueBytes);
// The text of a piece of a quoted value (its bytes between two characters, escapes whole), as the
// fast reader decodes it within the value; nullopt where it would not.
std::optional<QString> quotedPieceText(QByteArrayView piece);
// For positions in the text that the quoted value `valueBytes` reads as (ascending, each at a
// character boundary, the value read by the fast reader), where the character at each stands in
// `valueBytes`.
QList<qsizetype> byteOffsetsOf(QByteArrayView valueBytes, const QList<qsizetype>& textPositions);

}  // namespace platform::inifile

Q_DECLARE_METATYPE(platform::inifile::HeldValue)
