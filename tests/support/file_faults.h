#pragma once
// Failures of the file system that a test cannot always make for real: a full disk (ENOSPC,
// EDQUOT), a failing device (EIO), a read-only mount (EROFS) or a folder the user may not write
// (EACCES, which root would ignore). While armed, every call of this process that would change a
// file below one folder fails with the error, as the system's own call would fail there:
//  - ENOSPC, EDQUOT, EIO: writes, flushes to the disk (fsync, fdatasync), growing a file
//    (ftruncate, fallocate); an open still succeeds, as it does on a full disk;
//  - EROFS, EACCES: opening a file there for writing, creating, renaming, linking or removing one
//    there, and access() for writing; what is already open is left alone.
// The calls are the C library's own, taken over for the whole process (Qt's files included) by
// the test program that links this; when nothing is armed they only pass the call on.
// Real conditions are used where they can be made (see SmallFileSystem).
#include <QString>

#include <functional>

namespace testsupport {

class FileFaults {
public:
    // Arms `error` for everything below `folder` (and `folder` itself); replaces what was armed.
    static void arm(const QString& folder, int error);
    // A disk below `folder` with `freeBytes` left: writes there take bytes until they are used
    // up; the write that reaches the end writes what fits and reports that count, every later one
    // fails with ENOSPC (flushes still succeed, as what was written is on the disk).
    static void armFreeBytes(const QString& folder, qint64 freeBytes);
    static void disarm();
    // How many calls failed since the last arm().
    static int failures();
    // Calls `hook` with the file's path in every flush to the disk (fsync, fdatasync) of this
    // process, on the flushing thread, before the flush: the moment a writer has its new file
    // whole and has not put it in place yet. An empty hook removes it.
    static void onFlush(std::function<void(const QString& path)> hook);
};

// Arms a fault for the lifetime of the object.
class ArmedFileFault {
public:
    ArmedFileFault(const QString& folder, int error) { FileFaults::arm(folder, error); }
    ~ArmedFileFault() { FileFaults::disarm(); }
    ArmedFileFault(const ArmedFileFault&) = delete;
    ArmedFileFault& operator=(const ArmedFileFault&) = delete;
};

// A real small file system (tmpfs) mounted on a new folder, for the tests that can make a full
// disk for real: it needs root (and a mount namespace that allows it). `available()` tells.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes = 512 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool available() const { return m_mounted; }
    QString path() const { return m_path; }
    // Fills every free byte but about `leaveFree` (whole pages) with a file of its own, so that
    // the next write fails with ENOSPC (or, when bytes are left, the write that goes past them).
    void fill(qint64 leaveFree = 0);
    // Removes that file again.
    void makeRoom();

private:
    QString m_path;
    bool m_mounted = false;
};

}  // namespace testsupport
