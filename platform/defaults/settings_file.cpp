#include "platform/defaults/settings_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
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

struct Releases {
    std::mutex mutex;
    std::condition_variable changed;
    struct Opening {
        QByteArray native;
        std::chrono::steady_clock::time_point since;
    };
    std::map<quint64, Opening> opening;
    quint64 next = 0;
    bool running = false;

    // Never ends: it waits without waking while nothing is being opened (a thread that ended at
    // exit could do so while the leak checker stops every thread).
    void run()
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !opening.empty(); });
            changed.wait_for(lock, 250ms);
            const auto now = std::chrono::steady_clock::now();
            for (const auto& [id, each] : opening) {
                if (now - each.since < 250ms)
                    continue;
                struct stat st {};
                if (::stat(each.native.constData(), &st) != 0 || !S_ISFIFO(st.st_mode))
                    continue;
                // Without a reader waiting this fails at once (ENXIO), and nothing happens.
                const int fd = ::open(each.native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
};

Releases& releases()
{
    // Kept to the very end: stores that end at exit use it.
    static Releases* const all = new Releases;
    return *all;
}

}  // namespace

OpenRelease::OpenRelease(const QString& path)
{
    Releases& all = releases();
    {
        const std::lock_guard lock(all.mutex);
        m_id = ++all.next;
        all.opening.emplace(m_id, Releases::Opening{QFile::encodeName(path), std::chrono::steady_clock::now()});
        if (!all.running) {
            all.running = true;
            std::thread([] { releases().run(); }).detach();
        }
    }
    all.changed.notify_all();
}

OpenRelease::~OpenRelease()
{
    Releases& all = releases();
    const std::lock_guard lock(all.mutex);
    all.opening.erase(m_id);
}

}  // namespace platform::settingsfile
