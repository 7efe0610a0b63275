#include "platform/foundation/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/prefault.h"

namespace platform {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// `st` describes what the path leads to (or the path itself, where links are refused).
FileProblem judge(const struct stat& st, const FileRules& rules)
{
    if (!rules.followLinks && S_ISLNK(st.st_mode))
        return FileProblem::link;
    if (!S_ISREG(st.st_mode))
        return FileProblem::notRegular;
    if (rules.ownOnly && st.st_uid != ::getuid())
        return FileProblem::otherOwner;
    if (st.st_size > rules.maxBytes)
        return FileProblem::tooLarge;
    return FileProblem::none;
}

struct Looked {
    FileProblem problem = FileProblem::none;
    struct stat st {};
    int error = 0;
};

Looked look(const QByteArray& native, const FileRules& rules)
{
    Looked out;
    const int result = rules.followLinks ? ::stat(native.constData(), &out.st) : ::lstat(native.constData(), &out.st);
    if (result != 0) {
        out.error = errno;
        out.problem = (out.error == ENOENT || out.error == ENOTDIR) ? FileProblem::missing : FileProblem::failed;
        return out;
    }
    out.problem = judge(out.st, rules);
    return out;
}

FileIdentity identityOf(const struct stat& st)
{
    return FileIdentity{quint64(st.st_dev),
                        quint64(st.st_ino),
                        qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                        qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::optional<FileIdentity> fileIdentity(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

FileProblem checkFile(const QString& path, const FileRules& rules)
{
    return look(QFile::encodeName(path), rules).problem;
}

FileProblem checkFile(const QString& path, const FileRules& rules, int* error)
{
    const Looked looked = look(QFile::encodeName(path), rules);
    if (error)
        *error = looked.error;
    return looked.problem;
}

FileRead readFile(const QString& path, const FileRules& rules)
{
    FileRead out;
    const QByteArray native = QFile::encodeName(path);
    const Looked before = look(native, rules);
    if (before.problem != FileProblem::none) {
        out.problem = before.problem;
        out.systemText = before.error ? systemError(before.error) : QString();
        return out;
    }
    // Non-blocking, so that a FIFO or a device swapped in since the look cannot hold the open.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (rules.followLinks ? 0 : O_NOFOLLOW);
    const Descriptor fd(::open(native.constData(), flags));
    if (fd.get() < 0) {
        const int error = errno;
        out.problem = error == ELOOP && !rules.followLinks ? FileProblem::link
                      : error == ENOENT                     ? FileProblem::missing
                                                            : FileProblem::failed;
        out.systemText = systemError(error);
        return out;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        out.problem = FileProblem::failed;
        out.systemText = systemError(errno);
        return out;
    }
    if (st.st_dev != before.st.st_dev || st.st_ino != before.st.st_ino) {
        out.problem = S_ISREG(st.st_mode) ? FileProblem::failed : FileProblem::notRegular;
        return out;
    }
    if (const FileProblem problem = judge(st, rules); problem != FileProblem::none) {
        out.problem = problem;
        return out;
    }
    // The file may grow while it is read: never past one byte beyond the limit.
    const qint64 cap = rules.maxBytes == std::numeric_limits<qint64>::max() ? rules.maxBytes : rules.maxBytes + 1;
    // Read straight into the result, sized for the file and one byte more (to see that it ended);
    // a file that grows meanwhile gets more room a piece at a time.
    QByteArray bytes(qsizetype(std::min<qint64>(qint64(st.st_size) + 1, cap)), Qt::Uninitialized);
    prefault(bytes.data(), size_t(std::min<qint64>(qint64(st.st_size), cap)));
    qsizetype filled = 0;
    while (filled < cap) {
        if (filled == bytes.size())
            bytes.resize(qsizetype(std::min<qint64>(qint64(filled) + 65536, cap)));
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.problem = FileProblem::failed;
            out.systemText = systemError(errno);
            return out;
        }
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    bytes.truncate(filled);
    if (bytes.size() > rules.maxBytes) {
        out.problem = FileProblem::tooLarge;
        return out;
    }
    const FileIdentity identity = identityOf(st);
    timespec now {};
    if (identity.size == filled && fileIdentity(fd.get()) == identity && ::clock_gettime(CLOCK_REALTIME, &now) == 0
        && identity.changedNs <= (qint64(now.tv_sec) - kSettledSeconds) * 1000000000 + now.tv_nsec)
        out.settledIdentity = identity;
    out.bytes = std::move(bytes);
    return out;
}

namespace {

// Why the existing regular file at `native` (described by `st`) may not be written over, as an
// error number; 0 when it may. The system's answer (EACCES, EROFS) comes first; and a file that
// its owner made read-only is kept as it is even where the system would let a replacement through
// (a rename in a writable folder, or root).
int readOnlyError(const QByteArray& native, const struct stat& st)
{
    if (::access(native.constData(), W_OK) != 0 && errno != ENOENT)
        return errno;
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0)
        return EACCES;
    return 0;
}

// Writes all of `bytes` to `fd` and flushes them to the disk; the error number of the first call
// that failed, or 0.
int writeWhole(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        left -= qsizetype(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// What replacing `path` would replace: the path itself or the file a followed link names, or the
// problem that refuses the write.
PreparedReplacement replacementTarget(const QString& path, const FileRules& rules)
{
    PreparedReplacement out;
    out.target = path;
    out.rules = rules;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && rules.followLinks) {
            // The file the link names is replaced and the link kept, as a dotfile manager expects;
            // a link that names nothing is replaced itself rather than creating a file elsewhere.
            const Looked followed = look(native, rules);
            if (followed.problem != FileProblem::none && followed.problem != FileProblem::missing) {
                out.problem = followed.problem;
                return out;
            }
            if (followed.problem == FileProblem::none) {
                out.target = QFileInfo(path).canonicalFilePath();
                if (const int error = readOnlyError(native, followed.st)) {
                    out.problem = FileProblem::failed;
                    out.error = error;
                    out.systemText = systemError(error);
                }
            }
        } else if (!S_ISLNK(st.st_mode)) {
            if (const FileProblem problem = judge(st, rules); problem != FileProblem::none) {
                out.problem = problem;
                return out;
            }
            if (const int error = readOnlyError(native, st)) {
                out.problem = FileProblem::failed;
                out.error = error;
                out.systemText = systemError(error);
            }
        }
    } else if (errno != ENOENT) {
        out.problem = FileProblem::failed;
        out.error = errno;
        out.systemText = systemError(out.error);
    }
    return out;
}

}  // namespace

PreparedReplacement prepareReplacement(const QString& path, const QByteArray& bytes, const FileRules& rules)
{
    if (bytes.size() > rules.maxBytes) {
        PreparedReplacement out;
        out.problem = FileProblem::tooLarge;
        return out;
    }
    PreparedReplacement out = replacementTarget(path, rules);
    if (!out.ok())
        return out;
    QTemporaryFile file(out.target + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!file.open()) {
        out.problem = FileProblem::failed;
        out.error = errno;
        out.systemText = file.errorString();
        return out;
    }
    // Straight to the descriptor, so that every failure keeps the system's error (the file goes
    // with `file` unless it is kept below).
    if (const int error = writeWhole(file.handle(), bytes)) {
        out.problem = FileProblem::failed;
        out.error = error;
        out.systemText = systemError(error);
        return out;
    }
    file.setAutoRemove(false);
    out.temporaryPath = file.fileName();
    return out;
}

FileWrite commitReplacement(const PreparedReplacement& prepared)
{
    FileWrite out;
    if (!prepared.ok()) {
        out.problem = prepared.problem;
        out.error = prepared.error;
        out.systemText = prepared.systemText;
        return out;
    }
    const PreparedReplacement now = replacementTarget(prepared.target, prepared.rules);
    if (!now.ok() || now.target != prepared.target) {
        discardReplacement(prepared);
        out.problem = now.ok() ? FileProblem::failed : now.problem;
        out.error = now.error;
        out.systemText = now.systemText;
        return out;
    }
    // rename() replaces the name itself: a link there goes, and what it named is not touched.
    const QByteArray from = QFile::encodeName(prepared.temporaryPath);
    const QByteArray to = QFile::encodeName(prepared.target);
    int renamed = -1;
    if (prepared.onlyIfMissing) {
        renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // A file system without it: a hard link is made only where no name is either.
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            renamed = ::link(from.constData(), to.constData());
            if (renamed == 0)
                ::unlink(from.constData());
        }
    } else {
        renamed = ::rename(from.constData(), to.constData());
    }
    if (renamed != 0) {
        out.problem = FileProblem::failed;
        out.error = errno;
        out.systemText = systemError(out.error);
        discardReplacement(prepared);
    }
    return out;
}

void discardReplacement(const PreparedReplacement& prepared)
{
    if (!prepared.temporaryPath.isEmpty())
        QFile::remove(prepared.temporaryPath);
}

FileWrite makeFolders(const QString& folder)
{
    FileWrite out;
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // From the nearest folder that is there, down to `folder`, one mkdir at a time.
    QStringList missing;
    QString at = absolute;
    struct stat st {};
    while (::stat(QFile::encodeName(at).constData(), &st) != 0) {
        if (errno != ENOENT) {
            out.problem = FileProblem::failed;
            out.systemText = systemError(errno);
            return out;
        }
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    if (missing.isEmpty() && !S_ISDIR(st.st_mode)) {
        out.problem = FileProblem::failed;
        out.systemText = systemError(ENOTDIR);
        return out;
    }
    for (const QString& each : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(each).constData(), 0777) != 0 && errno != EEXIST) {
            out.problem = FileProblem::failed;
            out.systemText = systemError(errno);
            return out;
        }
    }
    return out;
}

FileWrite replaceFile(const QString& path, const QByteArray& bytes, const FileRules& rules)
{
    return commitReplacement(prepareReplacement(path, bytes, rules));
}

FileWrite saveWholeFile(const QString& path, const QByteArray& bytes,
                        std::optional<QFileDevice::Permissions> permissions)
{
    FileWrite out;
    const auto fail = [&out](const QString& text) {
        out.problem = FileProblem::failed;
        out.systemText = text;
        return out;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
        if (const int error = readOnlyError(native, st))
            return fail(systemError(error));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (permissions && !file.setPermissions(*permissions)) {
        const QString text = file.errorString();
        file.cancelWriting();
        return fail(text);
    }
    // Straight to the descriptor: a write that stops part-way (a disk that fills up during it)
    // keeps the system's reason, where QFile reports a short write as an unknown error.
    if (const int error = writeWhole(file.handle(), bytes)) {
        file.cancelWriting();
        return fail(systemError(error));
    }
    if (!file.commit())
        return fail(file.errorString());
    return out;
}

bool isTemporaryNameOf(QStringView name, QStringView fileName)
{
    if (fileName.isEmpty() || !name.startsWith(fileName))
        return false;
    QStringView rest = name.sliced(fileName.size());
    if (rest.startsWith(u".qt-"))
        rest = rest.sliced(4);
    else if (rest.startsWith(u'.'))
        rest = rest.sliced(1);
    else
        return false;
    return rest.size() == 6 && std::all_of(rest.cbegin(), rest.cend(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
           });
}

// Of the names `leftover` picks, only regular files of this user that nothing wrote for `minimumAge`.
int removeLeftoversNamed(const QString& folder, const std::function<bool(QStringView)>& leftover,
                         std::chrono::seconds minimumAge)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 latest = qint64(now.tv_sec) - qint64(minimumAge.count());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!leftover(name))
            continue;
        struct stat st {};
        // The name itself: a link is not a leftover of ours, and what it names is never looked at.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid() || qint64(st.st_mtim.tv_sec) > latest)
            continue;
        // (Should a folder take the name meanwhile, this fails; a link would go, never its target.)
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int removeLeftoverTemporaries(const QString& filePath, std::chrono::seconds minimumAge)
{
    const QFileInfo file(filePath);
    const QString fileName = file.fileName();
    return removeLeftoversNamed(
        file.absolutePath(), [&](QStringView name) { return isTemporaryNameOf(name, fileName); }, minimumAge);
}

int removeLeftoverTemporariesIn(const QString& folder, const QStringList& suffixes, std::chrono::seconds minimumAge)
{
    return removeLeftoversNamed(
        folder,
        [&](QStringView name) {
            // The name without its temporary tail, which must then be one of the files.
            for (const qsizetype tail : {7, 10}) {
                if (name.size() <= tail)
                    continue;
                const QStringView fileName = name.first(name.size() - tail);
                if (isTemporaryNameOf(name, fileName)
                    && std::any_of(suffixes.cbegin(), suffixes.cend(), [&](const QString& suffix) {
                           return fileName.size() > suffix.size() && fileName.endsWith(suffix);
                       }))
                    return true;
            }
            return false;
        },
        minimumAge);
}

bool removeFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return false;
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}

QString fileProblemText(const QString& path, FileProblem problem, const QString& systemText)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (problem) {
    case FileProblem::none:
        return {};
    case FileProblem::missing:
        return QCoreApplication::translate("FileAccess", "“%1” does not exist.").arg(name);
    case FileProblem::link:
        return QCoreApplication::translate("FileAccess", "“%1” is a symbolic link, which is not followed here.").arg(name);
    case FileProblem::notRegular:
        return QCoreApplication::translate("FileAccess", "“%1” is not a regular file.").arg(name);
    case FileProblem::otherOwner:
        return QCoreApplication::translate("FileAccess", "“%1” belongs to another user.").arg(name);
    case FileProblem::tooLarge:
        return QCoreApplication::translate("FileAccess", "“%1” is too large.").arg(name);
    case FileProblem::failed:
        return systemText.isEmpty()
                   ? QCoreApplication::translate("FileAccess", "“%1” could not be read or written.").arg(name)
                   : QCoreApplication::translate("FileAccess", "“%1”: %2").arg(name, systemText);
    }
    return {};
}

}  // namespace platform
