#pragma once
// The claim of one program on one folder of data: while a process holds the lock of a folder, no
// other process gets it. The lock is an flock() on a small file named by a hash of the folder's
// canonical path, kept in the user's runtime folder, never in the folder itself (which may not
// exist yet, or be read-only). The kernel drops an flock() with the last descriptor of its open
// file, so a process that ends in any way (kill -9 included) leaves no stale lock behind; the
// descriptor is closed on exec, so a program the holder starts does not keep the lock after it.
// QtCore and POSIX only.
#include <QString>

namespace platform {

class InstanceLock {
public:
    enum class State {
        held,  // this object holds the lock
        heldElsewhere,  // another open of the lock file (another process) holds it
        unavailable,  // no lock could be made (see problem()); nothing is guarded
    };

    // Tries, without waiting, to hold the lock of `folder`, keeping the lock file in `lockFolder`
    // (by default the runtime folder, see runtimeFolder()).
    static InstanceLock tryHold(const QString& folder);
    static InstanceLock tryHold(const QString& folder, const QString& lockFolder);

    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Lets go of the lock, if held.
    ~InstanceLock();

    State state() const { return m_state; }
    bool isHeld() const { return m_state == State::held; }
    // Why the lock is unavailable, in plain words.
    QString problem() const { return m_problem; }
    // The hash of the folder that names the lock (and anything else keyed to the folder).
    QString key() const { return m_key; }
    QString lockFilePath() const { return m_path; }

    // When another process holds the lock: tries once more; true when this object holds it now.
    bool retry();
    // Keeps the lock until the process ends: whatever the process writes on its way out (static
    // destructors included) still happens under it.
    void holdUntilExit();

    // The folder's absolute path with every symbolic link, "." and ".." resolved, also when the
    // folder (or some of its parents) does not exist yet.
    static QString canonicalFolder(const QString& folder);
    // 16 hexadecimal digits of the SHA-256 of the canonical path.
    static QString keyOf(const QString& folder);
    // $XDG_RUNTIME_DIR when it is a folder of the user's own that no one else may write; otherwise
    // the private folder "tamberplan-<uid>" in the temporary folder, made when missing. Empty when
    // neither can be trusted, and then `problem` says why.
    static QString runtimeFolder(QString* problem = nullptr);

private:
    void lockOrNote();

    State m_state = State::unavailable;
    int m_fd = -1;
    QString m_key;
    QString m_path;
    QString m_problem;
};

}  // namespace platform
