#include "platform/defaults/ini_qt_copy.h"

#include "platform/foundation/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace platform::inifile {

namespace {

// The base of the copies made in the temporary folder.
QString temporaryBase()
{
    return QDir::tempPath() + QStringLiteral("/tamberplan-settings");
}

bool isLetters(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

}  // namespace

QStringList copyBases(const QString& filePath, CopyPlace first)
{
    const QString temporary = temporaryBase();
    if (filePath.isEmpty())
        return {temporary};
    if (first == CopyPlace::besideFirst)
        return {filePath, temporary};
    return {temporary, filePath};
}

bool isCopyLeftoverName(QStringView name, QStringView fileName)
{
    constexpr QLatin1StringView kCopy(".qt-");
    if (fileName.isEmpty() || !name.startsWith(fileName) || !name.sliced(fileName.size()).startsWith(kCopy))
        return false;
    const QStringView rest = name.sliced(fileName.size() + kCopy.size());
    if (rest.size() < 6 || !isLetters(rest.first(6)))
        return false;
    const QStringView tail = rest.sliced(6);
    return tail.isEmpty() || tail == QLatin1StringView(".lock")
        || (tail.size() == 7 && tail.startsWith(u'.') && isLetters(tail.sliced(1)));
}

int removeCopyLeftovers(const QString& filePath, std::chrono::seconds minimumAge)
{
    const auto removeAt = [minimumAge](const QString& base) {
        const QFileInfo info(base);
        const QString fileName = info.fileName();
        return removeLeftoversNamed(
            info.absolutePath(), [&](QStringView name) { return isCopyLeftoverName(name, fileName); }, minimumAge);
    };
    int removed = removeAt(temporaryBase());
    if (!filePath.isEmpty())
        removed += removeAt(filePath);
    return removed;
}

std::unique_ptr<QTemporaryFile> copyHolding(const QStringList& bases, QByteArrayView bytes, int& error)
{
    error = 0;
    for (const QString& base : bases) {
        auto copy = std::make_unique<QTemporaryFile>(base + QStringLiteral(".qt-XXXXXX"));
        errno = 0;
        // A file that could not be given its name (it may be created without one) is no use: Qt's
        // settings code opens files by name.
        if (!copy->open() || copy->fileName().isEmpty() || !QFileInfo::exists(copy->fileName())) {
            error = errno;
            continue;
        }
        errno = 0;
        if (copy->write(bytes.data(), bytes.size()) == bytes.size() && copy->flush())
            return copy;
        error = errno;
    }
    return nullptr;
}

namespace {

// Whether QSettings' calls take `key` as it stands. They drop the empty parts of a key, so the
// keys Qt's reader makes of some hand-written lines ("a//b", "/a", "a/", "" and "/") cannot be set
// or removed one by one.
bool callsReach(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/')
        && !key.contains(QLatin1StringView("//"));
}

// The key QSettings' calls take `key` for: its parts that are not empty.
QString callKey(const QString& key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Whether QSettings::remove(group) removes `key`: the group itself and every key in it (by the key
// as it stands), or everything for the empty group.
bool removes(const QString& group, const QString& key)
{
    return group.isEmpty() || key == group || (key.startsWith(group) && key.at(group.size()) == u'/');
}

// Makes what `settings` holds (Qt's reading of the settings file) what `map` holds: each key the
// map lacks removed, each value of the map set. A key the calls cannot reach is removed with the
// narrowest group around it whose removal takes no other key of the map that they cannot reach
// (those taken that they can reach are set again below): that is how it left the map, a group
// removed. One of the map is left as the file holds it, which is where the map has it from.
// Whether it changed anything (else Qt's writer writes nothing).
bool takeOver(QSettings& settings, const QSettings::SettingsMap& map)
{
    bool changed = false;
    QStringList present = settings.allKeys();
    const QStringList before = present;
    for (const QString& key : before) {
        if (map.contains(key) || !present.contains(key))
            continue;
        for (QString group = callKey(key);;
             group = group.left(std::max<qsizetype>(0, group.lastIndexOf(u'/')))) {
            const bool keepsTheMap = std::none_of(present.cbegin(), present.cend(),
                [&](const QString& k) { return removes(group, k) && !callsReach(k) && map.contains(k); });
            // A wider group takes all that a narrower one does.
            if (!keepsTheMap)
                break;
            if (removes(group, key)) {
                settings.remove(group);
                present = settings.allKeys();
                changed = true;
                break;
            }
            if (group.isEmpty())
                break;
        }
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (callsReach(it.key())) {
            settings.setValue(it.key(), it.value());
            changed = true;
        }
    }
    return changed;
}

// The file at `path` as it stands: Qt's writer puts a new file in the place of the old one.
std::optional<std::pair<quint64, quint64>> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>(st.st_dev, st.st_ino);
}

}  // namespace

std::optional<QByteArray> qtIniBytes(const QString& filePath, const QSettings::SettingsMap& map, int& error)
{
    error = 0;
    // Qt's writer writes the keys it holds, sections and keys in the order of their names (on this
    // system its reader keeps no position of a key): setting every key of the map on an empty
    // copy gives its bytes for the file. Only keys the calls cannot reach need what Qt's reader
    // made of the file itself: the copy then starts from the file's own bytes.
    const bool unreachable
        = std::any_of(map.keyBegin(), map.keyEnd(), [](const QString& key) { return !callsReach(key); });
    QByteArray seed;
    if (unreachable) {
        FileRead file = readFile(filePath, FileRules{});
        if (!file.ok() && file.problem != FileProblem::missing)
            return std::nullopt;
        seed = std::move(file.bytes);
    }
    // Qt's writer makes a lock file and a new file beside the copy, which a killed write would
    // leave: in the temporary folder first, away from the settings' own folder.
    for (const QString& base : copyBases(filePath, CopyPlace::temporaryFolderFirst)) {
        int copyError = 0;
        const auto copy = copyHolding({base}, seed, copyError);
        if (!copy) {
            error = copyError;
            continue;
        }
        copy->close();
        const auto before = identityOf(copy->fileName());
        bool asked = false;
        bool refused = false;
        {
            QSettings settings(copy->fileName(), QSettings::IniFormat);
            if (unreachable) {
                asked = takeOver(settings, map);
            } else {
                for (auto it = map.cbegin(); it != map.cend(); ++it)
                    settings.setValue(it.key(), it.value());
                asked = !map.isEmpty();
            }
            settings.sync();
            // (A status tells only the first trouble: a file Qt's reader did not take whole, whose
            // format error hides a failed write after it.)
            refused = settings.status() == QSettings::AccessError;
        }
        // Asked for a change, Qt's writer put a new file in the copy's place, or failed; asked for
        // none, it left the copy as it was, which is then what the file holds already.
        if (refused || (asked && identityOf(copy->fileName()) == before))
            continue;
        QFile file(copy->fileName());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        // Qt's writer does not see a failed flush of its last buffer: on a full disk the copy comes
        // out cut short, or empty. Each of its lines ends with a line feed.
        if (!asked || map.isEmpty() || bytes.endsWith('\n'))
            return bytes;
    }
    return std::nullopt;
}

}  // namespace platform::inifile
