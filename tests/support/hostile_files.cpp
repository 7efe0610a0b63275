/*
 * Builds each kind of awkward file in a temporary folder of its own, runs the reader's whole use
 * of it, then checks the time taken, the opens and reads the kernel saw, and what is left on disk.
 * The cases come from one table, and a marker text in the files makes a copy findable afterwards.
 * An inotify watch is set once the file is ready and is emptied before the checks read the file
 * themselves. For the FIFO, a helper thread frees a blocked reader, and its own opens are
 * subtracted.
 */
#include "support/hostile_files.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;
// The marker texts must differ from each other and be found whole, since the search for copies
// looks for these exact bytes.
const QByteArray kLinkTarget = "the file the link names\n";
const QByteArray kOtherUsers = "a file of another user\n";
const QByteArray kOverLimit = "a file over the limit\n";
const QByteArray kInFolder = "a file in the folder\n";

enum class Kind { link, fifo, folder, otherOwner, empty, overLimit };

struct KindName {
    Kind kind;
    const char* name;
};
// The order here is the order of the runs; the name goes into the failure trace and to
// `afterEach`.
constexpr KindName kKinds[] = {{Kind::link, "symbolic link"}, {Kind::fifo, "FIFO"},
                               {Kind::folder, "folder"},      {Kind::otherOwner, "file of another user"},
                               {Kind::empty, "empty file"},   {Kind::overLimit, "file over the limit"}};

// The first megabyte: every marker is at the start, and a file over a limit may be large.
QByteArray contents(const QString& path)
{
    // A file that is missing or cannot be opened gives empty bytes, which hold no marker.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1024 * 1024) : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The regular files of `folder` (links not followed) other than `except` that hold `marker`:
// where a reader may have copied what it should not have.
QStringList holding(const QString& folder, const QByteArray& marker, const QString& except)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != except && contents(path).contains(marker))
            out.append(path);
    }
    return out;
}

// Opens and reads of one path, as inotify reports them.
class Watch {
public:
    // Nonblocking, so that collect() ends when the queue is empty instead of waiting for another
    // event.
    explicit Watch(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Without following links, the watch is on the link itself and not on the file it names.
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS | IN_DONT_FOLLOW);
    }
    ~Watch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool works() const { return m_fd >= 0; }
    // Adds to the caller's counts and uses up the queued events, so a second call counts only what
    // came since.
    void collect(int& opens, int& reads) const
    {
        // Aligned because the bytes are read in place as event records.
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) ? 1 : 0;
                reads += (event->mask & IN_ACCESS) ? 1 : 0;
                // Records vary in length: `len` bytes of name follow the fixed part, so a step by
                // the fixed part alone would land inside a name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

// After a second, opens and closes the FIFO at `path` again and again until the use is over: an
// open that waits for the other end returns, so a reader that hangs fails the test instead of
// stopping it.
class FifoRelease {
public:
    explicit FifoRelease(QString path)
        : m_thread([this, native = QFile::encodeName(path)] {
              const auto start = std::chrono::steady_clock::now();
              while (!m_done) {
                  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
                      // Opening for both reading and writing does not wait on Linux, and supplies
                      // whichever end a blocked reader or writer lacks.
                      const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) {
                          ++m_opens;
                          ::close(fd);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~FifoRelease() { finish(); }
    // May be called twice: the destructor calls it again, when the thread is no longer joinable.
    // Joining before the count is read makes the count final.
    int finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_opens;
    }

private:
    // Both atomics stand before the thread because members are initialized in this order, and the
    // thread uses them as soon as it starts.
    std::atomic<bool> m_done{false};
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};

}  // namespace

void expectEveryHostileFileHandled(const FileReaderUnderTest& reader, const QString& fileName,
                                   const std::function<void(const QString&, const QString&)>& afterEach)
{
    // A writer whose reader went away gets an error, not the end of the test program.
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);

    for (const KindName& k : kKinds) {
        SCOPED_TRACE(std::string(reader.name) + " against a " + k.name);
        // A new folder for each kind, so the search for copies sees only this case's files.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(fileName);
        const QByteArray native = QFile::encodeName(path);
        const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
        switch (k.kind) {
        case Kind::link:
            ASSERT_TRUE(write(target, kLinkTarget));
            ASSERT_TRUE(QFile::link(target, path));
            break;
        case Kind::fifo:
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
            break;
        case Kind::folder:
            ASSERT_TRUE(QDir().mkpath(path));
            ASSERT_TRUE(write(path + QStringLiteral("/inside.txt"), kInFolder));
            break;
        case Kind::otherOwner:
            // Only root can give a file away with chown, so other users get a note and the case is
            // skipped.
            if (::geteuid() != 0) {
                std::cerr << "note: " << reader.name << ": not root, so no file of another user\n";
                continue;
            }
            ASSERT_TRUE(write(path, kOtherUsers));
            ASSERT_EQ(::chown(native.constData(), kNobody, kNobody), 0);
            break;
        case Kind::empty:
            ASSERT_TRUE(write(path, {}));
            break;
        case Kind::overLimit: {
            // A reader with no limit has nothing to exceed.
            if (reader.limit < 0)
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(kOverLimit), kOverLimit.size());
            // One byte over is the smallest size to refuse: a limit of 100 gives 101 bytes. The
            // limit must be at least 21, or this would cut the 22-byte marker that is checked
            // later.
            ASSERT_TRUE(file.resize(reader.limit + 1));  // sparse: costs nothing
            break;
        }
        }

        // Set after the file is built, so that the test's own opens while building are not
        // counted.
        const Watch watch(path);
        std::optional<FifoRelease> release;
        if (k.kind == Kind::fifo)
            release.emplace(path);
        QElapsedTimer clock;
        clock.start();
        reader.use(path);
        const qint64 elapsed = clock.elapsed();
        // The thread must have ended before the events are collected, or a late release could be
        // in one count and not in the other.
        const int releases = release ? release->finish() : 0;
        int opens = 0;
        int reads = 0;
        // Collected before the checks, whose own reads of the file would otherwise count as the
        // reader's.
        watch.collect(opens, reads);

        EXPECT_LT(elapsed, 1000);
        struct stat st {};
        // lstat, so that a link put in the file's place shows as a link and not as what it names.
        const bool exists = ::lstat(native.constData(), &st) == 0;
        switch (k.kind) {
        case Kind::link:
            if (reader.refusesLinks) {
                EXPECT_EQ(contents(target), kLinkTarget) << "wrote through the link";
                // The link itself is skipped by the search, but a regular file put in its place
                // with the same text is found.
                EXPECT_EQ(holding(dir.path(), kLinkTarget, target), QStringList()) << "copied what the link names";
            } else {
                // A reader that follows links may rewrite the file it names, so only its existence
                // is checked.
                EXPECT_TRUE(QFileInfo::exists(target)) << "removed what the link names";
            }
            break;
        case Kind::fifo:
            // With no inotify descriptor both counts stay 0, and the next check would pass without
            // proof.
            EXPECT_TRUE(watch.works());
            // The watch sees the releases too: 4 opens with 3 releases leave 1, made by the
            // reader.
            EXPECT_EQ(opens - releases, 0) << "opened the FIFO";
            EXPECT_TRUE(exists && S_ISFIFO(st.st_mode)) << "the FIFO is left where it is";
            break;
        case Kind::folder:
            EXPECT_TRUE(exists && S_ISDIR(st.st_mode));
            EXPECT_EQ(contents(path + QStringLiteral("/inside.txt")), kInFolder);
            break;
        case Kind::otherOwner:
            if (reader.ownFilesOnly) {
                // This case runs as root, so a file the reader made anew would normally belong to
                // root and the owner gives it away.
                EXPECT_TRUE(exists && S_ISREG(st.st_mode) && st.st_uid == kNobody) << "replaced";
                EXPECT_EQ(contents(path), kOtherUsers);
                EXPECT_EQ(holding(dir.path(), kOtherUsers, path), QStringList()) << "copied another user's file";
            }
            break;
        case Kind::empty:
            // Only the time limit and `afterEach` apply to an empty file.
            break;
        case Kind::overLimit:
            EXPECT_TRUE(watch.works());
            EXPECT_EQ(reads, 0) << "read a file over the limit";
            EXPECT_TRUE(exists && S_ISREG(st.st_mode) && st.st_size == reader.limit + 1) << "replaced";
            EXPECT_TRUE(contents(path).startsWith(kOverLimit));
            EXPECT_EQ(holding(dir.path(), kOverLimit, path), QStringList()) << "copied a file over the limit";
            break;
        }
        // Called while the temporary folder still exists; it is removed at the end of this turn.
        if (afterEach)
            afterEach(dir.path(), QString::fromLatin1(k.name));
    }
    ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace testsupport
