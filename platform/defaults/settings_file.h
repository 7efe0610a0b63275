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

// While it lives, an open of the file at `path` that a FIFO put there holds (QSettings opens the
// path itself, in the moment after the store looked at it) is let go within a fraction of a
// second: the FIFO is opened for writing and closed again, so that the waiting open returns and
// reads nothing. A thread of its own does that, and wakes only while one of these lives.
class OpenRelease {
public:
    explicit OpenRelease(const QString& path);
    ~OpenRelease();
    OpenRelease(const OpenRelease&) = delete;
    OpenRelease& operator=(const OpenRelease&) = delete;

private:
    quint64 m_id;
};

}  // namespace platform::settingsfile
