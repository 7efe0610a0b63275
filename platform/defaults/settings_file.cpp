#include "platform/defaults/settings_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settingsfile {

FileRules rules()
{
    return FileRules{kMaxBytes, true, true};
}

Look look(const QString& path)
{
    Look out;
    switch (checkFile(path, rules(), &out.error)) {
    case FileProblem::none:
        // The user may still be unable to read it (its mode), which the look above does not ask.
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
            out.error = errno;
            out.refusal = out.error == EACCES || out.error == EPERM ? Refusal::noPermission : Refusal::failed;
        }
        break;
    case FileProblem::missing: out.missing = true; break;
    case FileProblem::notRegular: out.refusal = Refusal::notRegular; break;
    case FileProblem::otherOwner: out.refusal = Refusal::otherOwner; break;
    case FileProblem::tooLarge: out.refusal = Refusal::tooLarge; break;
    case FileProblem::link:
    case FileProblem::failed: out.refusal = out.error == EACCES ? Refusal::noPermission : Refusal::failed; break;
    }
    return out;
}

QString asidePath(const QString& path)
{
    return path + QStringLiteral(".unreadable");
}

bool keepAside(const QString& path, const QByteArray& bytes)
{
    const QString aside = asidePath(QFileInfo(path).absoluteFilePath());
    const FileRules asideRules{kMaxBytes, false, true};
    if (const FileRead kept = readFile(aside, asideRules); kept.ok() && kept.bytes == bytes)
        return true;
    return replaceFile(aside, bytes, FileRules{std::numeric_limits<qint64>::max(), false, true}).ok();
}

bool moveAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const QByteArray to = QFile::encodeName(asidePath(QFileInfo(path).canonicalFilePath()));
    struct stat st {};
    // Only a regular file of this user, and never over anything but an earlier one kept aside.
    if (from.isEmpty() || ::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if (::lstat(to.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()))
        return false;
    return std::rename(from.constData(), to.constData()) == 0;
}

namespace {

// The file name of the program that process `pid` runs, as Qt's lock reads it; empty when it cannot
// be told (another user's process), "/" when the process is gone.
QString processName(qint64 pid)
{
    const QByteArray exe = QByteArray("/proc/") + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t n = ::readlink(exe.constData(), target, sizeof target - 1);
    if (n <= 0)
        return errno == ENOENT ? QStringLiteral("/") : QString();
    QString name = QFileInfo(QFile::decodeName(QByteArray(target, n))).fileName();
    name.remove(QLatin1String(" (deleted)"));
    return name;
}

qint64 ageMs(const struct stat& st)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1000
        + (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec)) / 1000000;
}

// Whether the regular lock file open as `fd` (described by `st`) is left behind.
bool isStale(int fd, const struct stat& st)
{
    const qint64 age = std::abs(ageMs(st));
    if (age > Lock::kStaleMs)
        return true;
    // Qt keeps its lock file locked for as long as it holds it: one nobody holds is being made
    // (for a moment) or was left by a program killed before it locked it.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held && age > Lock::kFreshMs)
        return true;
    QByteArray content(512, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, content.data(), size_t(content.size()), 0);
    content.resize(n > 0 ? n : 0);
    const QList<QByteArray> lines = content.split('\n');
    bool valid = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&valid);
    if (!valid || pid <= 0)
        return false;
    const QByteArray host = lines.value(2).trimmed();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    const QString name = processName(pid);
    const QString appName = QFileInfo(QString::fromUtf8(lines.value(1).trimmed())).fileName();
    return !name.isEmpty() && name != appName;
}

}  // namespace

Lock::Lock(const QString& filePath) : m_native(QFile::encodeName(filePath + QStringLiteral(".lock")))
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_fd = ::open(m_native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        struct stat st {};
        if (errno != EEXIST) {
            m_error = errno;
            m_refusal = errno == ENOTDIR || errno == ELOOP ? Refusal::inTheWay : Refusal::failed;
            return;
        }
        if (::lstat(m_native.constData(), &st) != 0)
            continue;  // gone meanwhile
        if (!S_ISREG(st.st_mode)) {
            m_refusal = Refusal::inTheWay;
            return;
        }
        // Opened without waiting, and only a regular file (a FIFO put there meanwhile is refused).
        const int fd = ::open(m_native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            m_refusal = Refusal::inTheWay;
            return;
        }
        const bool stale = isStale(fd, opened);
        // One of this process's own, left where its removal failed, is stale too: no write of this
        // process is under way while the store's write lock is held.
        QByteArray first(32, Qt::Uninitialized);
        const ssize_t n = ::pread(fd, first.data(), size_t(first.size()), 0);
        first.resize(n > 0 ? n : 0);
        const bool ours = first.split('\n').value(0).trimmed() == QByteArray::number(QCoreApplication::applicationPid());
        if ((stale || ours) && attempt == 0) {
            // Removed only while it is still the file judged (not one another program made since).
            struct stat now {};
            if (::lstat(m_native.constData(), &now) == 0 && now.st_ino == opened.st_ino && now.st_dev == opened.st_dev)
                ::unlink(m_native.constData());
            ::close(fd);
            continue;
        }
        ::close(fd);
        m_refusal = Refusal::held;
        return;
    }
    if (m_fd < 0) {
        m_refusal = Refusal::held;
        return;
    }
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    errno = 0;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || ::write(m_fd, content.constData(), size_t(content.size())) != content.size()) {
        // (A full disk: the lock is let go of again; the write that follows would fail as well.)
        m_error = errno != 0 ? errno : ENOSPC;
        ::unlink(m_native.constData());
        ::close(m_fd);
        m_fd = -1;
        m_refusal = Refusal::failed;
    }
}

Lock::~Lock()
{
    if (m_fd < 0)
        return;
    ::unlink(m_native.constData());
    ::close(m_fd);
}

}  // namespace platform::settingsfile
