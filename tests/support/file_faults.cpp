/*
 * Puts replacements for the C library's file calls in front of the real ones, so that a test can
 * make changes below one folder fail. A wrapper asks faultFor or openFault whether the armed error
 * applies, reports it if so, and otherwise passes the call to the function that next() finds.
 * Errors fall into two groups: space and device errors hit calls on open descriptors, the others
 * hit calls that take a path. FileFaults sets the shared state, which wrappers read on whichever
 * thread makes the call, so armedError is stored last. SmallFileSystem is separate: it mounts a
 * real tmpfs and fills it.
 */
#include "support/file_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// 0 means nothing is armed. It is the switch for the state around it: cleared before the folder
// and the byte count change, set after them.
std::atomic<int> armedError{0};
// Counts calls that were made to fail, not writes that were merely cut short.
std::atomic<int> failureCount{0};
// With ENOSPC armed: the bytes that writes may still take (-1: none, every write fails).
std::atomic<qint64> freeBytes{-1};
// Needed because a wrapper on another thread may compare against the folder while arm() replaces
// it.
std::mutex folderMutex;
char armedFolder[4096];  // guarded by folderMutex
std::mutex flushHookMutex;
std::function<void(const QString&)> flushHook;  // guarded by flushHookMutex

// Finds the definition of `name` that comes after this one in the library search order, which is
// the C library's. Calling the function by its plain name from a wrapper would enter the wrapper
// again without end. F must be the exact function type, as the cast checks nothing.
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Decides which group an error belongs to. An error not listed here counts as one about names and
// permissions, and so hits open, rename, unlink and the like instead of writes.
bool spaceFault(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EIO;
}

// Compares text, on a whole path component: with "/tmp/a" armed, "/tmp/a" and "/tmp/a/x" match,
// while "/tmp/ab" does not because the character after the prefix is 'b'. An empty armed folder
// matches nothing.
bool below(const char* path)
{
    if (!path)
        return false;
    std::lock_guard lock(folderMutex);
    const size_t n = std::strlen(armedFolder);
    return n > 0 && std::strncmp(path, armedFolder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

// The path of an open file ("/folder/#123 (deleted)" for an unnamed temporary file still counts).
bool fdBelow(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    // A descriptor that cannot be resolved counts as outside the folder, so its call goes through.
    if (n <= 0)
        return false;
    // readlink adds no terminator; the one byte held back from its size leaves room for it.
    target[n] = '\0';
    return below(target);
}

// Runs for flushes of files in any folder, armed or not; the hook itself has to pick the paths it
// cares about.
void callFlushHook(int fd)
{
    std::function<void(const QString&)> hook;
    {
        // The hook is copied under the lock and called after it is released, so a hook may call
        // onFlush() itself without a deadlock, and a slow hook does not hold up flushes on other
        // threads.
        std::lock_guard lock(flushHookMutex);
        hook = flushHook;
    }
    if (!hook)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return;
    hook(QString::fromLocal8Bit(target, int(n)));
}

// An absolute form of `path` relative to `dirfd`, in `out`.
const char* absolute(int dirfd, const char* path, char (&out)[8192])
{
    // An absolute path needs no folder, whatever `dirfd` is. The caller's own pointer comes back
    // then, so use the result and not `out`.
    if (!path || path[0] == '/')
        return path;
    char link[64];
    // AT_FDCWD is a marker and no real descriptor, so the working folder has its own link. With
    // "/tmp/a" as working folder, "x" becomes "/tmp/a/x".
    if (dirfd == AT_FDCWD)
        std::snprintf(link, sizeof link, "/proc/self/cwd");
    else
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    char base[4096];
    const ssize_t n = readlink(link, base, sizeof base - 1);
    if (n <= 0)
        return path;
    base[n] = '\0';
    std::snprintf(out, sizeof out, "%s/%s", base, path);
    return out;
}

// The armed error when a call of this kind on `path` (or on the file `fd`) fails, else 0.
int faultFor(bool forSpace, int dirfd, const char* path, int fd = -1)
{
    const int error = armedError.load(std::memory_order_acquire);
    // `forSpace` names the caller's group, so an armed ENOSPC leaves opens alone and an armed
    // EACCES leaves writes alone. While free bytes are counted, spaceFor decides about writes and
    // nothing fails here, which lets flushes and truncation through.
    if (error == 0 || spaceFault(error) != forSpace || freeBytes.load() >= 0)
        return 0;
    char buffer[8192];
    const bool hit = fd >= 0 ? fdBelow(fd) : below(absolute(dirfd, path, buffer));
    if (!hit)
        return 0;
    // Counted on every hit, so a wrapper that asks twice must stop at the first error or one call
    // would count as two failures.
    failureCount.fetch_add(1);
    return error;
}

bool opensForWriting(int flags)
{
    // O_TMPFILE contains the bit of O_DIRECTORY, so the whole value is compared; testing for any
    // common bit would take opening a folder to read it for a write.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// The convention of the C calls here: -1 as the result, the reason in errno.
int failWith(int error)
{
    errno = error;
    return -1;
}

// For a write of `size` bytes to `fd` while free bytes are counted: how many it may write (0 when
// it must fail with ENOSPC), or `size` when the file is not below the armed folder.
size_t spaceFor(int fd, size_t size)
{
    // Zero-byte writes return their own size, so that they are not taken for a full disk.
    if (armedError.load(std::memory_order_acquire) != ENOSPC || freeBytes.load() < 0 || size == 0 || !fdBelow(fd))
        return size;
    qint64 left = freeBytes.load();
    qint64 take = 0;
    // A failed exchange loads the current count into `left`, and the share is worked out again, so
    // parallel writers cannot take the same bytes twice. With 10 bytes left, a write of 16 gets 10
    // and the next one gets 0.
    do {
        take = std::min<qint64>(left, qint64(size));
    } while (!freeBytes.compare_exchange_weak(left, left - take));
    if (take == 0)
        failureCount.fetch_add(1);
    return size_t(take);
}

// Whether the folder that would hold `path` is missing: then the system finds that out (ENOENT)
// before any permission of the folders above it counts.
bool folderMissing(int dirfd, const char* path)
{
    char buffer[8192];
    const char* full = absolute(dirfd, path, buffer);
    if (!full)
        return false;
    const char* slash = std::strrchr(full, '/');
    // A slash at the start only means the folder is the root, which exists.
    if (!slash || slash == full)
        return false;
    // For "/a/b/c" this is "/a/b". Only ENOENT counts as missing; another stat error leaves the
    // decision to the armed fault.
    const std::string folder(full, size_t(slash - full));
    struct stat st {};
    return ::stat(folder.c_str(), &st) != 0 && errno == ENOENT;
}

// The armed error for opening `path` with `flags`, or 0.
int openFault(int dirfd, const char* path, int flags)
{
    if (!opensForWriting(flags))
        return 0;
    // The check's own stat may set errno although the open then succeeds, so the caller's value is
    // put back.
    const int saved = errno;
    const bool missing = folderMissing(dirfd, path);
    errno = saved;
    // With the folder missing, the real open runs and reports ENOENT itself; that call is not
    // counted as a failure.
    return missing ? 0 : faultFor(false, dirfd, path);
}

// The mode argument that an open which may create a file is given.
#define TAKE_MODE(flags)                        \
    mode_t mode = 0;                            \
    if ((flags) & (O_CREAT | O_TMPFILE)) {      \
        va_list args;                           \
        va_start(args, flags);                  \
        mode = va_arg(args, mode_t);            \
        va_end(args);                           \
    }

}  // namespace

extern "C" {

// The fault is checked before the real call, so a refused open neither creates nor truncates the
// file.
int open(const char* path, int flags, ...)
{
    TAKE_MODE(flags);
    if (const int e = openFault(AT_FDCWD, path, flags))
        return failWith(e);
    // Looked up on the first call that gets this far, then kept; the initialisation of a static
    // local is thread-safe. The other wrappers do the same.
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    TAKE_MODE(flags);
    if (const int e = openFault(AT_FDCWD, path, flags))
        return failWith(e);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    TAKE_MODE(flags);
    if (const int e = openFault(dirfd, path, flags))
        return failWith(e);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    TAKE_MODE(flags);
    if (const int e = openFault(dirfd, path, flags))
        return failWith(e);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    // Goes through the open above, so the same check applies and is made once.
    return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    const size_t allowed = spaceFor(fd, size);
    // Nothing fits any more. The size test keeps a zero-byte write from failing, since its allowed
    // count is 0 as well.
    if (allowed == 0 && size > 0)
        return failWith(ENOSPC);
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    // Passing the reduced size makes the real call return a short count, as a disk that is nearly
    // full does.
    return real(fd, data, allowed);
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    // The space is taken once for the whole call, so the sizes of the buffers are added up first.
    size_t size = 0;
    for (int i = 0; i < count; ++i)
        size += iov[i].iov_len;
    const size_t allowed = spaceFor(fd, size);
    if (allowed == 0 && size > 0)
        return failWith(ENOSPC);
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (allowed == size)
        return real(fd, iov, count);
    // The first `allowed` bytes only, as a disk that fills up part-way takes them.
    iovec parts[64];
    int n = 0;
    size_t left = allowed;
    // With 10 bytes allowed and buffers of 6 and 8, the parts become 6 and 4. The caller's array
    // is const, so shortened copies are passed on; 64 parts is the limit of the local array, and a
    // call that takes fewer bytes is still a valid short write.
    for (int i = 0; i < count && left > 0 && n < 64; ++i, ++n) {
        parts[n] = iov[i];
        parts[n].iov_len = std::min(left, iov[i].iov_len);
        left -= parts[n].iov_len;
    }
    return real(fd, parts, n);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    // The offset plays no part: overwriting existing bytes uses up the counted space just as
    // growing the file does.
    const size_t allowed = spaceFor(fd, size);
    if (allowed == 0 && size > 0)
        return failWith(ENOSPC);
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, data, allowed, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    const size_t allowed = spaceFor(fd, size);
    if (allowed == 0 && size > 0)
        return failWith(ENOSPC);
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return real(fd, data, allowed, offset);
}

int fsync(int fd)
{
    // The hook comes before the fault check, so it also sees a flush that is then made to fail.
    callFlushHook(fd);
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd)
{
    callFlushHook(fd);
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

int ftruncate(int fd, off_t length)
{
    // The length is not looked at: with a space or device error armed, shrinking a file fails too.
    // With counted free bytes, both directions pass.
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    return real(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return failWith(e);
    static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate");
    return real(fd, mode, offset, length);
}

int posix_fallocate(int fd, off_t offset, off_t length)
{
    if (const int e = faultFor(true, AT_FDCWD, nullptr, fd))
        return e;  // returns the error, as the real one does
    static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate");
    return real(fd, offset, length);
}

int rename(const char* from, const char* to)
{
    // A rename changes the folders at both ends, so either one below the armed folder is enough.
    // The source is asked only when the target gave no error, which keeps it at one counted
    // failure.
    int e = faultFor(false, AT_FDCWD, to);
    if (e == 0)
        e = faultFor(false, AT_FDCWD, from);
    if (e != 0)
        return failWith(e);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    int e = faultFor(false, toDir, to);
    if (e == 0)
        e = faultFor(false, fromDir, from);
    if (e != 0)
        return failWith(e);
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    int e = faultFor(false, toDir, to);
    if (e == 0)
        e = faultFor(false, fromDir, from);
    if (e != 0)
        return failWith(e);
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    // Only the new name is checked, because linking adds an entry in its folder and leaves the
    // source's folder as it was.
    if (const int e = faultFor(false, AT_FDCWD, to))
        return failWith(e);
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (const int e = faultFor(false, toDir, to))
        return failWith(e);
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    if (const int e = faultFor(false, AT_FDCWD, path))
        return failWith(e);
    static const auto real = next<int (*)(const char*)>("unlink");
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    if (const int e = faultFor(false, dirfd, path))
        return failWith(e);
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    return real(dirfd, path, flags);
}

int mkdir(const char* path, mode_t mode)
{
    // As the system does, a name that exists is found before the folder's permissions count.
    struct stat st {};
    if (::lstat(path, &st) != 0)
        if (const int e = faultFor(false, AT_FDCWD, path))
            return failWith(e);
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

int access(const char* path, int how)
{
    // Questions about reading or existence pass, as a read-only folder can still be read.
    if (how & W_OK)
        if (const int e = faultFor(false, AT_FDCWD, path))
            return failWith(e);
    static const auto real = next<int (*)(const char*, int)>("access");
    return real(path, how);
}

int faccessat(int dirfd, const char* path, int how, int flags)
{
    if (how & W_OK)
        if (const int e = faultFor(false, dirfd, path))
            return failWith(e);
    static const auto real = next<int (*)(int, const char*, int, int)>("faccessat");
    return real(dirfd, path, how, flags);
}

int euidaccess(const char* path, int how)
{
    if (how & W_OK)
        if (const int e = faultFor(false, AT_FDCWD, path))
            return failWith(e);
    static const auto real = next<int (*)(const char*, int)>("euidaccess");
    return real(path, how);
}

int eaccess(const char* path, int how)
{
    return euidaccess(path, how);
}

}  // extern "C"

namespace testsupport {

// Clears the error first, so that no call pairs the old error with the new folder, and stores the
// new one last with release order, so that a thread that sees it also sees the folder and the
// count.
void FileFaults::arm(const QString& folder, int error)
{
    armedError.store(0, std::memory_order_release);
    freeBytes.store(-1);
    {
        std::lock_guard lock(folderMutex);
        // Made absolute and clean because below() compares text: a trailing slash or a ".." in the
        // armed folder would keep paths from matching.
        QByteArray native = QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()));
        native.truncate(qsizetype(sizeof armedFolder) - 1);
        // The extra byte is the terminator that QByteArray keeps behind its data; the truncation
        // above leaves room for it.
        std::memcpy(armedFolder, native.constData(), size_t(native.size()) + 1);
    }
    failureCount = 0;
    armedError.store(error, std::memory_order_release);
}

void FileFaults::armFreeBytes(const QString& folder, qint64 bytes)
{
    // Error 0 sets the folder and resets the counters while everything stays disarmed. ENOSPC
    // follows only after the byte count, since with the count at -1 it would fail every write.
    arm(folder, 0);
    // A negative request becomes 0, a full disk, because negative values mean that no bytes are
    // counted.
    freeBytes.store(std::max<qint64>(bytes, 0));
    armedError.store(ENOSPC, std::memory_order_release);
}

void FileFaults::disarm()
{
    armedError.store(0, std::memory_order_release);
    freeBytes.store(-1);
}

void FileFaults::onFlush(std::function<void(const QString& path)> hook)
{
    std::lock_guard lock(flushHookMutex);
    flushHook = std::move(hook);
}

int FileFaults::failures()
{
    return failureCount.load();
}

SmallFileSystem::SmallFileSystem(qint64 bytes)
{
    QTemporaryDir dir;
    // The folder has to outlive this local object; the destructor of SmallFileSystem removes it.
    dir.setAutoRemove(false);
    m_path = dir.path();
    // Mounting needs root. Without it the folder exists, but available() stays false.
    if (geteuid() != 0)
        return;
    // The default size gives "size=524288,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    m_mounted = ::mount("tamber-test", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData())
                == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // Detaching works even while a file on the mount is still open. It comes before the removal,
    // so that the folder is no longer a mount point, which could not be removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    QDir(m_path).removeRecursively();
}

// Meant for a mounted file system: the loops end only when a write comes up short.
void SmallFileSystem::fill(qint64 leaveFree)
{
    QFile filler(m_path + QStringLiteral("/.filler"));
    // Unbuffered, so that each write reaches the kernel and a full disk shows in its result; a
    // buffer would accept the bytes and hide it.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block, byte by byte.
    while (filler.write("x", 1) == 1) {
    }
    if (leaveFree > 0) {
        // Whole pages go back to the file system when the file shrinks by them.
        const qint64 pages = (leaveFree + 4095) / 4096;
        filler.resize(std::max<qint64>(0, filler.size() - pages * 4096));
    }
}

void SmallFileSystem::makeRoom()
{
    QFile::remove(m_path + QStringLiteral("/.filler"));
}

}  // namespace testsupport
