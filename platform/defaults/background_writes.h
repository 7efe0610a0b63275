#pragma once
// The store's writes of its file, made on the background pool or on any thread that asks for one;
// private to the settings store.
#include "platform/defaults/stored_values.h"
#include "platform/defaults/user_defaults.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace platform {

// The file as last seen. A replacement (a restored backup, a folder-syncing tool) changes the
// inode, a write in place the modification or change time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    static FileStamp of(const QString& filePath)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(filePath).constData(), &info) != 0)
            return {};
        return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The store's writes of its file, on the background pool or on any thread that asks for one. The
// store is the file's only reader and writer here: it reads the bytes itself, judges them
// (storedvalues::judge(), so that an emptied, cut or half-written file never counts as the user's
// deletions), and writes the whole file anew, under the file's lock taken without waiting. The file
// is replaced only when it holds what this process last read whole or wrote (told by its stamp and,
// where that cannot tell, by its bytes), or when nothing is there; anything else is read and taken
// in first.
struct UserDefaults::BackgroundWrites {
    QString filePath;
    std::atomic<bool> queued = false;
    std::atomic<bool> pending = false;
    QMutex mutex;              // held by a write in progress
    bool closed = false;       // the store is ending: its own last sync writes what is pending
    std::atomic<bool> ending = false;  // the process ends: a file not read whole is not replaced
    FileStamp stamp;           // the file as this process last read or wrote it
    quint64 content = 0;       // the fingerprint of its bytes then (see fingerprint())
    quint64 writes = 0;        // counts the writes, so that a result that comes late is known
    UserDefaults* owner = nullptr;
    // The store's values (its own, shared with it): changed here under `mutex`.
    std::shared_ptr<storedvalues::Values> memory;
    FileStamp settling;        // the file as the store's thread last looked while it settles
    // What sat in the file's place when a write was last refused (nothing readable, nothing this
    // store may replace): not looked at again until something else is there.
    FileStamp refusedAt;
    bool isRefused(const FileStamp& now) const { return refusedAt.exists && now == refusedAt; }
    // Whether the file is not as this process last read or wrote it, and not what it refused.
    bool changedOutside(const FileStamp& now) const { return now != stamp && !isRefused(now); }
    static quint64 fingerprint(const QByteArray& bytes);

    // The keys changed in this process that the file does not hold yet, each with the number of
    // its last change: a write clears those whose change it wrote.
    QMutex keysMutex;
    QHash<QString, quint64> unsaved;
    quint64 changes = 0;
    // For each key changed through the store's set() or remove() (and told of then), the number of
    // its last such change: what a write or a take finds changed because of those is not told again.
    QHash<QString, quint64> told;
    // The keys the user changed in this run (not the program's own defaults): where the file was
    // refused at the start, these win over the file once one is back.
    QSet<QString> changedThisRun;
    // The file's place held something the store refused when it started, so that what it holds is
    // no file of the user's: the first file read whole from outside is joined with this run's
    // changes. Until then, what the program set on its own is no change of the user's to ask
    // about or to tell as lost: the file it was meant for was never read.
    std::atomic<bool> joinPending = false;
    // Whether the store has been let at the file (not while the file's place held something else
    // at the start), and what stood there then.
    std::atomic<bool> attached = true;
    std::optional<StoreFailure> startRefusal;
    // For those with a merge rule: the value as this process last read or wrote it.
    QHash<QString, QVariant> bases;
    QHash<QString, MergeRule> rules;

    // The values as this process last read whole or wrote them; what reads since found that the
    // next write must put right: texts that could not be read (to keep aside), keys gone.
    QMutex knownMutex;
    QSettings::SettingsMap known;
    QSettings::SettingsMap unreadable;
    bool incomplete = false;

    // Notes the file as read at the start: `bytes` read between the stamps `before` and now.
    void noteStart(const FileStamp& before, const QByteArray& bytes);
    void setKnown(QSettings::SettingsMap values);
    // What a read of the file is taken as (judged against what this process knew).
    QSettings::SettingsMap guard(QSettings::SettingsMap read);

    // With knownMutex held.
    void noteJudged(const storedvalues::Judged& judged);

    bool repairDue();
    // Whether `values` are what this process last read whole or wrote: writing them changes nothing.
    bool holdsKnown(const QSettings::SettingsMap& values);

    // With the mutex held, before a write: what could not be read is kept under key + ".unreadable"
    // and the file is written whole, whether or not anything else is pending.
    void applyRepair();

    // Runs on the pool.
    void write();

    // With the mutex held: writes, and tells the store's thread how it went and which keys the
    // write's own read took from the file. Another program's change landing between the look at
    // the file and the write is read by the write; untold, the planner would never show it.
    std::optional<StoreFailure> reportWrite();

    // Runs on any thread.
    bool flush(const std::function<void()>& then);

    // With the mutex held: reads what another program wrote (when it did), merges it with what is
    // pending, and writes. With `settledOnly`, a file that changes while it is read is left for a
    // later look. Runs on any thread.
    // With `waitForWhole`, a file that does not read whole (another program may be writing it
    // still) is not written over either: it is left for a later look.
    Taken takeFile(bool settledOnly, bool waitForWhole = false);
    // With the mutex held: reads the file when it is not what this process last read whole or
    // wrote, and takes in what it holds as Qt's own re-read would: the file's values, with this
    // process's changes not written yet over them (and merged, where a key has a rule). False when
    // the file is left for a later look: it changed while it was read (with `settledOnly`), or it
    // does not read whole (with `waitForWhole`, or at the end of the process).
    bool takeIn(bool settledOnly, bool waitForWhole, const QHash<QString, QVariant>& before);
    // With keysMutex held: the values become `file`'s, but for the keys changed here and not
    // written yet.
    void adopt(const QSettings::SettingsMap& file);
    // With the mutex held: none when the file's place holds a regular file of this user it may
    // read, or nothing; else the failure that tells what is there (the write must not go on). A
    // regular file of this user too large to read is moved aside first, never read.
    std::optional<StoreFailure> gate();

    // With the mutex held: where another program changed a key that has a change of this process
    // waiting and a merge rule, the change becomes the rule's merge. The rule runs without the
    // keys' lock: a change made meanwhile (on the store's thread) is merged again.
    void mergeOutsideChanges(const QSettings::SettingsMap& file);

    // With the mutex held, as a file from outside is taken in after a start that refused what was
    // there: the user's changes of this run, with their values in `ours` (the store's before the
    // file was read), are set again over the file's values (`file`).
    void joinChangesOfThisRun(const QHash<QString, QVariant>& ours, const QSettings::SettingsMap& file);

    // With keysMutex held: whether this process changed or removed `key`, or removed a group that
    // holds it, and has not written that yet.
    bool changedHere(const QString& key) const;

    // The keys of `changed` that were not changed through the store (itself or a group that holds
    // it) after change number `since`: those were told of when they were made. A key with a merge
    // rule stays, as its value may be a merge with another program's change.
    QStringList untold(QStringList changed, quint64 since);
    quint64 changeNumber();

    // With the mutex held: writes what is pending; the failure, if any.
    std::optional<StoreFailure> writeHere();

    // Has the store's thread take in what another program put in the file, once it has settled.
    void tellOutsideChange();
    // Hands a write's result to the store's thread.
    void report(const std::optional<StoreFailure>& failure, const QStringList& changed);
};

}  // namespace platform
