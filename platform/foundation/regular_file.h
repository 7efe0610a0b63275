#pragma once
// Reading and replacing the files that the application, the reminder agent and the widget host
// keep, and the files a user picks, so that whatever is found at a path nothing hangs and nothing
// stored is lost:
//  - only a regular file is opened: its type is looked at before the open, and the open itself
//    never waits (a FIFO or a device put in its place meanwhile is refused after the open);
//  - a file larger than its reader's limit is not read;
//  - where links are refused, a symbolic link is neither read nor written through: a write
//    replaces the link itself and leaves its target alone;
//  - a write replaces only what its reader could read (or a link it refuses): a FIFO, a folder, a
//    device, a file too large or of another user stays where it is, and the write fails;
//  - a write that the system refuses at any step (the open, a write, the flush to the disk, the
//    rename: a full disk, a read-only folder or file, a failing device) fails with the system's
//    own words, and the file stays as it was; a file its owner made read-only is not replaced;
//  - what an interrupted write leaves beside a file is removed by the next start
//    (removeLeftoverTemporaries).
// QtCore only: the reminder agent compiles this too.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>

namespace platform {

struct FileRules {
    qint64 maxBytes = std::numeric_limits<qint64>::max();
    bool followLinks = true;
    bool ownOnly = false;  // only a file owned by this user
};

enum class FileProblem {
    none,
    missing,
    link,  // a symbolic link, where links are refused
    notRegular,  // a folder, FIFO, device or socket
    otherOwner,
    tooLarge,
    failed,  // the system refused (see systemText)
};

// What tells one state of a file from another without reading it: any write changes the change
// time (which no program can set back) and a replacement changes the inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileRead {
    FileProblem problem = FileProblem::none;
    QByteArray bytes;
    QString systemText;
    // Set only when the file stayed the same while it was read and was last changed long enough
    // before (kSettledSeconds) that a later write cannot fall within the same tick of the file
    // system's clock: then an equal identity later means the same bytes.
    std::optional<FileIdentity> settledIdentity;
    bool ok() const { return problem == FileProblem::none; }
};

// The coarsest timestamp granularity of the file systems a user's folders live on (two seconds).
inline constexpr int kSettledSeconds = 2;

// The identity of the open file `fd`, if it can be looked at.
std::optional<FileIdentity> fileIdentity(int fd);

struct FileWrite {
    FileProblem problem = FileProblem::none;
    QString systemText;
    int error = 0;  // the system's error number behind systemText, where one was named
    bool ok() const { return problem == FileProblem::none; }
};

// What is at `path` under `rules`, looked at without opening it: none for a readable regular
// file, missing when nothing is there (a dangling link that is followed counts as nothing).
FileProblem checkFile(const QString& path, const FileRules& rules);
// The same, with the system's error number where it refused to look (0 otherwise).
FileProblem checkFile(const QString& path, const FileRules& rules, int* error);

// The whole file, when `checkFile` allows it and the open and the read succeed.
FileRead readFile(const QString& path, const FileRules& rules);

// Replaces the file at `path` (or, where links are followed, the file a link names) with `bytes`,
// atomically: a temporary file beside it, readable and writable by the user only, is renamed over
// it. Refused when `bytes` exceed the limit (they could not be read back), and when the path holds
// anything `readFile` refuses other than a link that is refused, which is itself replaced. The
// folder must exist.
FileWrite replaceFile(const QString& path, const QByteArray& bytes, const FileRules& rules);

// Makes `folder` and the folders above it that are missing (as QDir::mkpath), but says why it
// could not: the system's cause of the first folder that could not be made (a read-only or full
// parent, a file in the way), where a write into the folder would only meet "No such file or
// directory". Succeeds when the folder is there.
FileWrite makeFolders(const QString& folder);

// replaceFile in two steps, so that the slow one can run on any thread ahead of the moment the
// file changes: the checks and the new bytes written and flushed to a temporary file beside the
// file, then the rename (after the same checks once more, as something else may have been put at
// `path` meanwhile). A prepared replacement that is not put in place is discarded.
struct PreparedReplacement {
    FileProblem problem = FileProblem::none;
    QString systemText;
    QString temporaryPath;
    QString target;  // `path`, or the file a followed link names
    FileRules rules;
    int error = 0;
    // Put in place only where nothing is there then: a file made there in the meantime (a copy
    // being put back) is never replaced unread.
    bool onlyIfMissing = false;
    bool ok() const { return problem == FileProblem::none; }
};
PreparedReplacement prepareReplacement(const QString& path, const QByteArray& bytes, const FileRules& rules);
FileWrite commitReplacement(const PreparedReplacement& prepared);
void discardReplacement(const PreparedReplacement& prepared);

// Writes `bytes` to a file the user picked (an export), through QSaveFile: the file keeps its
// permissions (or gets `permissions`, or the usual ones when new), and is replaced only once the
// new bytes are whole on the disk. Unlike QSaveFile::commit() alone, a failed flush of the last
// buffered bytes or of the disk (a small file on a full disk) is a failure, not an empty file put
// in place.
FileWrite saveWholeFile(const QString& path, const QByteArray& bytes,
                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Temporary files that a replacement makes beside the file it replaces: the file's name, a dot and
// six letters (Qt's temporary and saved files, as replaceFile and QSaveFile make them), or ".qt-"
// and six letters (the settings store's copies for Qt's reader).
bool isTemporaryNameOf(QStringView name, QStringView fileName);
// How long nothing must have written a temporary file before it counts as left behind: a running
// writer writes its file without pause and puts it in place or drops it within moments.
inline constexpr std::chrono::seconds kLeftoverAge{60};
// Removes the temporary files (isTemporaryNameOf) that interrupted writes of the file at
// `filePath` left beside it: regular files of this user, last written at least `minimumAge` ago.
// Nothing else is touched: no other name, no link (nor what it names), no folder. The number
// removed.
int removeLeftoverTemporaries(const QString& filePath, std::chrono::seconds minimumAge = kLeftoverAge);
// The same for every file of `folder` whose name ends with one of `suffixes` (the shared suites'
// "*.ini"), whether or not that file exists.
int removeLeftoverTemporariesIn(const QString& folder, const QStringList& suffixes,
                                std::chrono::seconds minimumAge = kLeftoverAge);
// The same for every file of `folder` whose name `leftover` picks.
int removeLeftoversNamed(const QString& folder, const std::function<bool(QStringView)>& leftover,
                         std::chrono::seconds minimumAge = kLeftoverAge);

// Removes the regular file or the symbolic link (never what it names) at `path`; anything else
// there stays. True when nothing is left at `path`.
bool removeFile(const QString& path);

// One sentence for the user: what is wrong with the file at `path`.
QString fileProblemText(const QString& path, FileProblem problem, const QString& systemText = {});

}  // namespace platform
