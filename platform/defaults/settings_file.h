#pragma once
// What the settings store lets through to its file, at start and while it runs: only a regular
// file of this user, within a size limit, is read, and only such a file (or nothing) is replaced.
// Whatever else another program puts in its place (a FIFO, a device, a folder, a link to one of
// those, a file of another user or one the user may not read) is left as it is, and the store
// keeps its values until a file it may read is there again. Looked at without opening anything,
// so that nothing in the file's place can hold a thread.
#include <QByteArray>
#include <QString>

#include "platform/foundation/regular_file.h"

namespace platform::settingsfile {

// Far above a planner with 50,000 tasks (some 20 MB), far below what would hold the window.
inline constexpr qint64 kMaxBytes = qint64(64) << 20;

// The rules for reading the file: a link followed, to a regular file of this user only.
FileRules rules();

enum class Refusal {
    none,          // a regular file of this user it may read, or nothing
    notRegular,    // a FIFO, a device, a socket or a folder (or a link to one)
    tooLarge,
    otherOwner,
    noPermission,  // the user may not read it (or the folder holding it)
    failed,        // the system refused to look (see error)
};

struct Look {
    Refusal refusal = Refusal::none;
    bool missing = false;
    int error = 0;
    bool ok() const { return refusal == Refusal::none; }
};

// What sits at `path` (a link followed), judged without opening it.
Look look(const QString& path);

// Where the bytes of a file that is not settings are kept, beside it.
QString asidePath(const QString& path);
// Keeps `bytes`, found in the file at `path` and not readable as settings, in asidePath(): once,
// the newest (the same bytes again are not written again). False when they could not be kept.
bool keepAside(const QString& path, const QByteArray& bytes);
// Moves a regular file of this user that is too large to read to asidePath(), without reading it.
bool moveAside(const QString& path);

// The file's lock (its name with ".lock"), taken as Qt's QLockFile takes it, so that a planner of
// an older version, or any Qt program writing the file through QSettings, and this one never write
// at once: made anew (O_EXCL) with the process id, the program's name and the host on three lines,
// and flock()ed for as long as it is held. It is never waited for. A lock is left behind (stale),
// and taken at once, when no process holds it locked and it is over a second old (the moment
// between a program's making it and locking it), when it names a process of this host that is gone
// or that runs another program, or when it is older than half a minute; anything else in its place
// (a folder, a FIFO, a link) is no lock and is left as it is. Never opens anything but a regular file.
class Lock {
public:
    // failed: the system refused to make it (see error()), as it would refuse the file.
    enum class Refusal { none, held, inTheWay, failed };
    explicit Lock(const QString& filePath);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Refusal refusal() const { return m_refusal; }
    bool taken() const { return m_fd >= 0; }
    int error() const { return m_error; }
    // How long a lock that no process holds locked is taken as just being made.
    static constexpr qint64 kFreshMs = 1000;
    static constexpr qint64 kStaleMs = 30000;

private:
    QByteArray m_native;
    int m_fd = -1;
    int m_error = 0;
    Refusal m_refusal = Refusal::none;
};

}  // namespace platform::settingsfile
