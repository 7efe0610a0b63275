#pragma once
// The persisted key–value store of the application and of the suite it shares with the widget.
// Backed by an INI file that it alone reads and writes, byte for byte as QSettings::IniFormat
// would; unlike QSettings it says what changed, and nothing but the store decides when and what
// is written. A symbolic link in the
// file's place is followed (dotfile managers keep settings that way); anything that is no regular
// file (a FIFO, a folder, a device) is never opened: it is left where it is, and the store keeps
// its values in memory, says so (writeFailure()), and stores them once a file it reads (or none) is
// there again, joined with what that file holds.
//
// A change reaches the disk on the next turn of the event loop, as QSettings would write it, but the
// writing (the whole file, saved atomically and flushed to the disk) is done on a background
// thread: with a long task list in the file it costs more than a frame. sync() still writes at
// once, and the store's end writes whatever is still pending.
//
// What the store holds is what it last read whole or wrote. Another program's file is taken only
// as far as it reads whole: a key gone from it, or stored records (a JSON list or object) that no
// longer parse, keep the store's value, and the next write makes the file whole again, the text
// that could not be read kept under key + ".unreadable".
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSettings>
#include <QTimer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/defaults/ini_file.h"
#include "platform/defaults/stored_values.h"

namespace platform {

// Why the last write of a store's file failed: the system's error (ENOSPC, EDQUOT, EROFS, EACCES,
// EIO, …; 0 when no call named one, e.g. a file that is not writable) and the file.
struct StoreFailure {
    // What stands in the way: a write the system refused (see error), or what another program put
    // in the file's place (which the store leaves as it is), or another program that keeps changing
    // the file, so that it never settles long enough to be read whole; or, in the place of the
    // file's lock (the file's name with ".lock"), a lock another running program holds, or
    // something that is no lock file (a folder, a FIFO), which the store leaves as it is.
    enum class Cause { write, notRegularFile, tooLarge, otherOwner, noReadPermission, keepsChanging, lockHeld, lockInTheWay };
    int error = 0;
    QString filePath;
    Cause cause = Cause::write;
    QString folder() const;
    friend bool operator==(const StoreFailure&, const StoreFailure&) = default;
};

class UserDefaults : public QObject {
    Q_OBJECT
public:
    // A store backed by the INI file at `filePath`.
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The application's own store: <config>/TamberPlan/standard.ini.
    static UserDefaults& standard();
    // Its file.
    static QString standardFilePath();
    // A named suite shared between programs, e.g. "group.kelp.marsh.TamberCourseOptimizer":
    // <config>/TamberPlan/suites/<name>.ini. One object per name in this process.
    static UserDefaults& suite(const QString& name);
    // The folder that holds the suites' files (the widget host watches stamps there).
    static QString suitesFolder();
    static QString configFolder();

    QString filePath() const { return m_filePath; }
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    QStringList keys() const;
    // The value of `key` as it stands in the file, while it is held there undecoded
    // (inifile::holdValue) and nothing replaced it since; value() and string() decode it.
    std::optional<inifile::HeldValue> heldValue(const QString& key) const;

    // Typed reads: a missing value, or one stored with a type that does not convert cleanly,
    // reads as `fallback`.
    QString string(const QString& key, const QString& fallback = {}) const;
    bool boolean(const QString& key, bool fallback = false) const;
    double number(const QString& key, double fallback = 0) const;
    qint64 integer(const QString& key, qint64 fallback = 0) const;

    // Writes; `changed(key)` fires only when the stored value really differs.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // The store's changes made while one lives are the program's own defaults (values it seeds at
    // a first start), not the user's: where the file could not be read at the start and a file is
    // back later, its values are taken for these keys, while the user's own changes of this run
    // win over it.
    class SettingDefaults {
    public:
        explicit SettingDefaults(UserDefaults& store) : m_store(store) { ++m_store.m_settingDefaults; }
        ~SettingDefaults() { --m_store.m_settingDefaults; }
        SettingDefaults(const SettingDefaults&) = delete;
        SettingDefaults& operator=(const SettingDefaults&) = delete;

    private:
        UserDefaults& m_store;
    };

    // Writes what is pending and lets go of the file, while the rest of the process is still there
    // (the shared stores do it as the application object ends): what runs at exit, after the
    // library's own caches are gone, then writes nothing. Nothing is stored after it.
    void close();

    // Writes pending changes to disk and picks up what other processes wrote; emits `changed`
    // for every key that another process changed.
    void sync();
    // A flush that may run on any thread, for a caller that must not wait on the disk: it writes
    // the pending changes as sync() does, then runs `then` before another write of the file can
    // start. It writes nothing and gives false where only sync() on the store's own thread will
    // do: the store has no file or is ending, or another process wrote the file since (sync()
    // takes in what that changed and tells it); it gives false without running `then` when the
    // write fails (writeFailure() tells why).
    using Flush = std::function<bool(const std::function<void()>& then)>;
    Flush flushOnAnyThread() const;

    // Replaces a stored value that its reader could not decode: the old value is kept once under
    // key + ".unreadable" (the newest such copy), exactly as it was stored and whatever its type,
    // before `newText` is written.
    void setPreservingUnreadable(const QString& key, const QString& newText);
    // Whether `key` holds something its record reader cannot read: a text that `decodes` rejects,
    // or a value that is not text at all (a list or a map that an unquoted hand edit in the file
    // turned the text into, a rectangle, a number written by another program). Nothing stored and
    // the empty text are not unreadable.
    bool holdsUnreadable(const QString& key, const std::function<bool(const QString&)>& decodes) const;
    // Writes the text of a record list: through `setPreservingUnreadable` when the stored value is
    // unreadable by `decodes`, else as a plain `set`.
    void storeRecordText(const QString& key, const QString& newText,
                         const std::function<bool(const QString&)>& decodes);
    static QString unreadableKey(const QString& key) { return key + QStringLiteral(".unreadable"); }
    // Makes ready, on any thread, the file's form of a long text about to be stored, so that the
    // next write of the file (a sync() on the main thread) takes it instead of making it then.
    static void prepareText(const QString& text);

    // Writing that fails (a full disk, a read-only folder or file, a failing device) never loses a
    // change: the values stay in memory, the file stays as it was, and every later write (a new
    // change, retryWrite(), or the store's own retry every few seconds while a failure stands)
    // writes them all once it can.
    // The failure of the last write of the file; nullopt once a write has succeeded again.
    std::optional<StoreFailure> writeFailure() const;
    // Why changes are not in the file yet, for one who asks before they are lost (the prompt at
    // close): writeFailure(), or, while a change another program is making to the file has not
    // settled, that another program keeps changing it. writeFailure() tells the latter only once
    // the settle bound has passed (a save that settles within a moment needs no notice); a
    // question at close must not blame a write that never failed.
    std::optional<StoreFailure> unsavedCause() const;
    // Where the bytes found in the file's place as the store started were kept, when they were no
    // settings at all (settingsfile::asidePath): the store started without them. Told until a file
    // of settings put back in its place has been read and joined with this run's changes; a change
    // of it is told through writeStateChanged().
    std::optional<QString> keptAsideAtStart() const;
    // The keys changed in this process that the file does not hold yet (pending or failed). While
    // the file refused at the start has not been read, only the user's changes count (see
    // SettingDefaults): the program's own defaults were meant for a file it never read.
    QStringList unsavedKeys() const;
    bool hasUnsavedChanges() const { return !unsavedKeys().isEmpty(); }
    // Writes what is pending now, on this thread; true when the file then holds every change.
    bool retryWrite();
    // As retryWrite(), for a process about to end: a change another program is making to the file
    // is not waited for (what reads whole is merged, as when the settle bound has passed).
    bool writeBeforeExit();
    // Drops the changes that the file does not hold yet (the user chose to lose them): their keys
    // read as the file has them again, and no later write, the store's end included, writes them.
    void discardUnsavedChanges();
    // How long the store waits between its own retries while a failure stands (3 s).
    void setRetryInterval(std::chrono::milliseconds interval);

    // How a key's value is combined when another program changed the file while a change of this
    // process to the same key was not written yet: `base` is the value both started from (as this
    // process last read or wrote it), `ours` the value not written yet, `theirs` the file's.
    // Without a rule, ours wins (as for any key only this process changed).
    using MergeRule = std::function<QVariant(const QVariant& base, const QVariant& ours, const QVariant& theirs)>;
    void setMergeRule(const QString& key, MergeRule rule);
    // Watches the file (through the system's change notifications on it and on its folder), and
    // reads it again (as sync() does, with the merge rules) when another program changed or
    // replaced it and it has stopped changing. Off unless asked for.
    void watchForOutsideChanges();
    // How often it looks where the system cannot tell of changes (2 s).
    void setWatchInterval(std::chrono::milliseconds interval);
    // While it watches, another program's change is taken in only once the file has stopped
    // changing for this long (0.6 s) and reads whole (a file another program is still writing
    // reads cut short, and replaced then, the rest of its save would go nowhere): read, checked
    // and merged on the background pool; meanwhile sync() and the writes of this process's
    // changes wait for it.
    void setSettleInterval(std::chrono::milliseconds interval);
    // How long it waits at most for that (6 s): then it takes what reads whole, keeps aside what
    // does not, writes, and tells (writeFailure()) that another program keeps changing the file
    // until the file settles.
    void setSettleBound(std::chrono::milliseconds bound);

    // While `changed` is emitted: whether the change is another program's, taken in from the file
    // (a file put back, a restored backup), rather than one made through set() or remove().
    bool changeFromOutside() const { return m_changeFromOutside; }

signals:
    void changed(const QString& key);
    // writeFailure() changed: a write failed, or one succeeded after a failure.
    void writeStateChanged();

private:
    // What took in the file another program changed: whether it had stopped changing, the write
    // that followed, and the keys whose values changed.
    struct Taken {
        bool settled = true;  // false: changed while it was read, or read cut short; not written
        std::optional<StoreFailure> failure;
        quint64 number = 0;
        QStringList changed;
    };

    // Lets the store at the file once its place holds a file it reads (or none), after a start
    // that found something else there; true once it has. A file there is taken in as another
    // program's change: once it has stopped changing and reads whole.
    bool attach();
    void writeInBackground();
    // Sets (or, with an invalid value, removes) `key` as this process's change: it is unsaved
    // until a write holds it.
    void change(const QString& key, QVariant value);
    void emitChanged(const QString& key);
    // Tells of a change another program made to the file (see changeFromOutside()).
    void emitOutsideChange(const QString& key);
    // Takes the result of a write (on the store's thread): tells a change of the failure, and
    // retries while one stands.
    void noteWriteResult(const std::optional<StoreFailure>& failure, quint64 write);
    void lookForOutsideChange();
    // Watches the file's folder and the file as it is now (a replaced file is a new one to watch).
    void rewatch();
    // Sets whether another program keeps changing the file (told through writeFailure()).
    void setKeepsChanging(bool keepsChanging);
    void startTake(bool forced);
    // Whether another program changed the file; none while a write is in progress.
    std::optional<bool> fileChangedOutside() const;
    void lookAgainOrTake(std::optional<bool> changed);
    // Another program changed the file: it is taken in once it has stopped changing.
    void outsideChangeSeen();
    void settleLooked();
    void takeResult(const Taken& taken, quint64 generation, bool forced);
    struct BackgroundWrites;
    QString m_filePath;
    std::shared_ptr<storedvalues::Values> m_values;
    std::shared_ptr<BackgroundWrites> m_writes;
    std::optional<StoreFailure> m_failure;
    QString m_keptAtStart;  // see keptAsideAtStart()
    quint64 m_lastWrite = 0;  // the number of the write whose result was taken last
    QHash<QString, MergeRule> m_mergeRules;
    // For the keys with a merge rule: the value as the store last told of it (what the screens
    // show), which an edit of it is made on.
    QHash<QString, QVariant> m_shown;
    QTimer m_retry;
    QTimer m_watch;
    QTimer m_settle;
    QTimer m_lookAgain;  // a look that found a write in progress
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    bool m_watching = false;
    QElapsedTimer m_unsettled;  // since another program's change was seen and not taken whole
    std::chrono::milliseconds m_settleBound{6000};
    bool m_keepsChanging = false;
    bool m_taking = false;       // a change from outside is being taken in on the pool
    bool m_takeAgain = false;    // the file changed again meanwhile
    bool m_ending = false;       // the process ends: a write waits for no settle
    bool m_syncWaiting = false;  // a sync() left its write to the change being taken in
    bool m_closed = false;
    bool m_attached = true;
    bool m_changeFromOutside = false;
    int m_settingDefaults = 0;   // SettingDefaults alive
    quint64 m_takeGeneration = 0;
};

// A typed key with its declared default, for the one table of settings keys.
template <typename T>
struct DefaultsKey {
    const char* name;
    T fallback;
    QString key() const { return QString::fromLatin1(name); }
};

}  // namespace platform
