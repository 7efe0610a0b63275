/*
 * Takes a non-blocking flock() on a file whose name is derived from the data folder. tryHold()
 * works out the key and path, lockOrNote() opens and checks the file, and retry() makes the
 * attempt, so a first try and a later one run the same code. State and descriptor change together:
 * a failure leaves the descriptor at -1, the state unavailable and the reason in m_problem.
 */
#include "platform/instance/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder that only this user can have put anything into: a real folder (not a link to one),
// owned by the user, that neither the group nor others may write.
bool isPrivateFolder(const QString& path, QString* problem)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *problem = QStringLiteral("%1: %2").arg(path, systemText(errno));
        return false;
    }
    // The first test that fails gives the reason. For the last one, mode 0770 leaves the group
    // write bit (0020) and is refused, while 0755 leaves nothing and passes.
    if (!S_ISDIR(st.st_mode))
        *problem = QStringLiteral("%1 is not a folder").arg(path);
    else if (st.st_uid != ::geteuid())
        *problem = QStringLiteral("%1 belongs to another user").arg(path);
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        *problem = QStringLiteral("%1 may be written by other users").arg(path);
    else
        return true;
    return false;
}

}  // namespace

InstanceLock InstanceLock::tryHold(const QString& folder)
{
    QString problem;
    const QString lockFolder = runtimeFolder(&problem);
    // The key is filled in even without a lock, as claimInstance() builds the bus name from it.
    // The state stays at its default, unavailable.
    if (lockFolder.isEmpty()) {
        InstanceLock lock;
        lock.m_key = keyOf(folder);
        lock.m_problem = problem;
        return lock;
    }
    return tryHold(folder, lockFolder);
}

InstanceLock InstanceLock::tryHold(const QString& folder, const QString& lockFolder)
{
    InstanceLock lock;
    lock.m_key = keyOf(folder);
    lock.m_path = lockFolder + QStringLiteral("/tamberplan-") + lock.m_key + QStringLiteral(".lock");
    lock.lockOrNote();
    return lock;
}

void InstanceLock::lockOrNote()
{
    // Never through a link, and only a plain file of the user's own: nothing another user placed
    // there can stand in for the lock.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_fd < 0) {
        m_problem = QStringLiteral("%1: %2").arg(m_path, systemText(errno));
        return;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the very one that gets
    // locked, even if the name is replaced meanwhile.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("%1 is not a plain file of this user").arg(m_path);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // A starting point, not a finding: retry() does nothing in any other state.
    m_state = State::heldElsewhere;
    retry();
}

bool InstanceLock::retry()
{
    // A settled lock just reports its state, so a held one still gives true after holdUntilExit()
    // has set the descriptor to -1.
    if (m_state != State::heldElsewhere || m_fd < 0)
        return m_state == State::held;
    int result = 0;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::held;
        return true;
    }
    // EWOULDBLOCK means the lock is taken: the descriptor stays open for the next retry(). Any
    // other error is final.
    if (errno != EWOULDBLOCK) {
        m_problem = QStringLiteral("%1: %2").arg(m_path, systemText(errno));
        m_state = State::unavailable;
        ::close(m_fd);
        m_fd = -1;
    }
    return false;
}

// Forgetting the descriptor keeps the destructor and move assignment from closing it; m_state is
// untouched, so isHeld() still answers true.
void InstanceLock::holdUntilExit()
{
    // Deliberately never closed: the kernel lets go when the process ends.
    m_fd = -1;
}

// The source is left with -1 and unavailable, so only one object ever closes the descriptor.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_state(std::exchange(other.m_state, State::unavailable)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_key(std::move(other.m_key)),
      m_path(std::move(other.m_path)),
      m_problem(std::move(other.m_problem))
{
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    // A self-move would otherwise close the descriptor it is about to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_state = std::exchange(other.m_state, State::unavailable);
        m_fd = std::exchange(other.m_fd, -1);
        m_key = std::move(other.m_key);
        m_path = std::move(other.m_path);
        m_problem = std::move(other.m_problem);
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::canonicalFolder(const QString& folder)
{
    // The part that exists is resolved by the system (links, "..", "."); the rest, not made yet,
    // is only tidied, as it will be resolved once made.
    QString existing = QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder);
    QStringList missing;
    // Moves names from the end into `missing` until something exists. With /home/u/link pointing
    // to /data and no "a" in it, /home/u/link/a/b leaves /home/u/link and [a, b], which gives
    // /data/a/b.
    while (existing.size() > 1 && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        missing.prepend(existing.mid(slash + 1));
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + u'/' + missing.join(u'/'));
}

QString InstanceLock::keyOf(const QString& folder)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonicalFolder(folder)), QCryptographicHash::Sha256);
    // The first 8 of the 32 hash bytes. Programs find each other only by computing the same key,
    // so a change here would hide running ones from new ones.
    return QString::fromLatin1(hash.toHex().left(16));
}

QString InstanceLock::runtimeFolder(QString* problem)
{
    QString why;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, &why))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/tamberplan-%1").arg(::geteuid());
    // An existing folder is no error yet: whoever made it, isPrivateFolder() decides whether it
    // will do.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        why = QStringLiteral("%1: %2").arg(own, systemText(errno));
    else if (isPrivateFolder(own, &why))
        return own;
    if (problem)
        *problem = why;
    return {};
}

}  // namespace platform
