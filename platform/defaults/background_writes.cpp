#include "platform/defaults/background_writes.h"

#include "platform/defaults/ini_file.h"
#include "platform/defaults/settings_file.h"
#include "platform/defaults/stored_values.h"
#include "platform/foundation/regular_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Why a write of the file at `filePath` failed: `captured`, the error the format's write met, or,
// when QSettings refused before it wrote (it checks that the file is writable, takes a lock file
// beside it and makes the new file there, none of which tells its error), what the file and its
// folder say now: not writable (EACCES, EROFS), or no room for a small file written and synced
// there (ENOSPC, EDQUOT, EIO). 0 when nothing names a cause.
int failureCause(const QString& filePath, int captured)
{
    if (captured != 0)
        return captured;
    const QFileInfo info(filePath);
    const QString target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray file = QFile::encodeName(target);
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return errno;
    QString folder = QFileInfo(target).absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const QByteArray dir = QFile::encodeName(folder);
    if (::access(dir.constData(), W_OK) != 0)
        return errno;
    // An unnamed file: nothing is left behind, even by a killed process.
    const int fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : errno;
    static const char block[4096] = {};
    int error = 0;
    errno = 0;
    if (::write(fd, block, sizeof block) != ssize_t(sizeof block))
        error = errno != 0 ? errno : ENOSPC;
    else if (::fdatasync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

// How long QSettings' lock waits before it takes a lock file as left behind (Qt's QLockFile).
constexpr qint64 kStaleLockMs = 30000;

// A key that no settings file holds, removed to make QSettings write the file when nothing else is
// pending (it writes only changes).
const QString kRewriteKey = QStringLiteral("\u0001rewrite");

// The number of the last change of `key` or of a group that holds it (a removed group removes its
// keys); 0 when `changes` has none. Every change has a number above 0.
quint64 lastChangeOf(const QHash<QString, quint64>& changes, const QString& key)
{
    quint64 last = 0;
    for (qsizetype at = key.size(); at > 0; at = key.lastIndexOf(u'/', at - 1))
        last = std::max(last, changes.value(key.left(at)));
    return last;
}

}  // namespace

void UserDefaults::BackgroundWrites::noteStamp()
{
    QMutexLocker lock(&mutex);
    stamp = seen = FileStamp::of(filePath);
}

void UserDefaults::BackgroundWrites::setKnown(QSettings::SettingsMap values)
{
    QMutexLocker lock(&knownMutex);
    known = std::move(values);
}

QSettings::SettingsMap UserDefaults::BackgroundWrites::guard(QSettings::SettingsMap read)
{
    QMutexLocker lock(&knownMutex);
    storedvalues::Judged judged = storedvalues::judge(std::move(read), known);
    noteJudged(judged);
    return judged.taken;
}

void UserDefaults::BackgroundWrites::noteJudged(const storedvalues::Judged& judged)
{
    known = judged.taken;
    for (auto it = judged.unreadable.cbegin(); it != judged.unreadable.cend(); ++it)
        unreadable.insert(it.key(), it.value());
    incomplete = incomplete || !judged.whole();
}

bool UserDefaults::BackgroundWrites::repairDue()
{
    QMutexLocker lock(&knownMutex);
    return incomplete;
}

void UserDefaults::BackgroundWrites::applyRepair()
{
    QSettings::SettingsMap bad;
    {
        QMutexLocker lock(&knownMutex);
        if (!incomplete)
            return;
        incomplete = false;
        bad.swap(unreadable);
    }
    QMutexLocker keys(&keysMutex);
    for (auto it = bad.cbegin(); it != bad.cend(); ++it) {
        const auto text = storedvalues::storedText(it.value());
        if (text && text->isEmpty())
            continue;  // nothing to keep
        const QString aside = UserDefaults::unreadableKey(it.key());
        scratch->setValue(aside, it.value());
        unsaved.insert(aside, ++changes);
    }
    // A removal of a key no file holds makes QSettings write the file whole, whatever its
    // read of the file then finds.
    scratch->remove(kRewriteKey);
}

void UserDefaults::BackgroundWrites::write()
{
    QMutexLocker lock(&mutex);
    if (closed || !pending.exchange(false))
        return;
    // Another program wrote the file since: the store takes it in once it has stopped changing,
    // and tells what it changed (a write here would take it in silently, perhaps half-written).
    if (changedOutside(FileStamp::of(filePath))) {
        QMetaObject::invokeMethod(owner, [owner = owner] { owner->outsideChangeSeen(); }, Qt::QueuedConnection);
        return;
    }
    reportWrite();
}

std::optional<StoreFailure> UserDefaults::BackgroundWrites::reportWrite()
{
    const quint64 since = changeNumber();
    const QHash<QString, QVariant> before = storedvalues::snapshotOf(*scratch);
    const std::optional<StoreFailure> failure = writeHere();
    report(failure, untold(storedvalues::changedKeys(before, storedvalues::snapshotOf(*scratch)), since));
    return failure;
}

bool UserDefaults::BackgroundWrites::flush(const std::function<void()>& then)
{
    QMutexLocker lock(&mutex);
    if (closed || !attached || changedOutside(FileStamp::of(filePath)))
        return false;
    pending = false;
    const std::optional<StoreFailure> failure = reportWrite();
    if (failure)
        return false;
    if (then)
        then();
    return true;
}

UserDefaults::Taken UserDefaults::BackgroundWrites::takeFile(bool settledOnly, bool waitForWhole)
{
    Taken taken;
    const quint64 since = changeNumber();
    const QHash<QString, QVariant> before = storedvalues::snapshotOf(*scratch);
    const FileStamp at = FileStamp::of(filePath);
    if (changedOutside(at)) {
        // Opened without waiting, and only when it is a file the store reads: anything else is
        // refused by the write below, which then leaves it as it is.
        const FileRead file = readFile(filePath, settingsfile::rules());
        const FileStamp after = FileStamp::of(filePath);
        if (settledOnly && after != at) {
            taken.settled = false;
            return taken;
        }
        std::optional<QSettings::SettingsMap> read;
        if (file.problem == FileProblem::missing)
            read = QSettings::SettingsMap();
        else if (file.ok())
            read = inifile::readSettingsBytes(filePath, file.bytes);
        if (read) {
            QSettings::SettingsMap values;
            QStringList gone;
            {
                QMutexLocker lock(&knownMutex);
                storedvalues::Judged judged = storedvalues::judge(std::move(*read), known);
                // Cut short or emptied: the program that writes it may not be done. Nothing is
                // noted of this read (what it could not read is not to be kept aside if the file
                // reads whole later), and nothing replaces the file it is writing.
                if (waitForWhole && !judged.whole() && file.problem != FileProblem::missing) {
                    taken.settled = false;
                    return taken;
                }
                noteJudged(judged);
                values = judged.taken;
                gone = judged.gone;
            }
            // QSettings reads an empty or missing file as no values at all, without asking the
            // format: what the file lost is put back before it reads, so that no reader here
            // ever sees it gone.
            {
                QMutexLocker keys(&keysMutex);
                for (const QString& key : std::as_const(gone)) {
                    if (!changedHere(key))  // (a change of this process waiting stands)
                        scratch->setValue(key, values.value(key));
                }
            }
            // The write's own read takes these values instead of reading the file again.
            if (file.ok())
                inifile::keepForNextRead(file.bytes, values);
            mergeOutsideChanges(values);
            if (joinPending && file.ok())
                joinChangesOfThisRun(before, values);
            stamp = after;
        }
        seen = after;
    }
    taken.failure = writeHere();
    taken.number = writes;
    taken.changed = untold(storedvalues::changedKeys(before, storedvalues::snapshotOf(*scratch)), since);
    return taken;
}

void UserDefaults::BackgroundWrites::joinChangesOfThisRun(const QHash<QString, QVariant>& ours,
                                                          const QSettings::SettingsMap& file)
{
    joinPending = false;
    QMutexLocker keys(&keysMutex);
    // Set again as changes waiting to be written: the write's read takes the file's values, and
    // these over them. Every other key, the program's own defaults included, is the file's. A key
    // with a merge rule (a task list) is merged with the file's, from nothing: both added theirs.
    for (const QString& key : std::as_const(changedThisRun)) {
        QVariant value = ours.value(key);
        if (const auto rule = rules.constFind(key); rule != rules.cend() && file.contains(key))
            value = rule.value()(QVariant(), inifile::unheld(value), inifile::unheld(file.value(key)));
        if (value.isValid())
            scratch->setValue(key, value);
        else
            scratch->remove(key);
        unsaved.insert(key, ++changes);
    }
    // What the program set on its own meanwhile and has not written yet gives way to the file's.
    for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it) {
        if (!changedThisRun.contains(it.key()) && file.contains(it.key()))
            scratch->setValue(it.key(), file.value(it.key()));
    }
}

void UserDefaults::BackgroundWrites::joinFileBack()
{
    // Put back just before a write, the file is joined here, as a take would: QSettings' own
    // read would let what the program set on its own win over it.
    const FileStamp now = FileStamp::of(filePath);
    if (!joinPending || !now.exists || !changedOutside(now))
        return;
    const FileRead file = readFile(filePath, settingsfile::rules());
    if (!file.ok() || file.bytes.isEmpty())
        return;
    std::optional<QSettings::SettingsMap> read = inifile::readSettingsBytes(filePath, file.bytes);
    if (!read)
        return;
    QSettings::SettingsMap values;
    {
        QMutexLocker lock(&knownMutex);
        const storedvalues::Judged judged = storedvalues::judge(std::move(*read), known);
        noteJudged(judged);
        values = judged.taken;
    }
    inifile::keepForNextRead(file.bytes, values);
    joinChangesOfThisRun(storedvalues::snapshotOf(*scratch), values);
}

void UserDefaults::BackgroundWrites::mergeOutsideChanges(const QSettings::SettingsMap& file)
{
    QHash<QString, QVariant> bases;
    {
        QMutexLocker keys(&keysMutex);
        for (auto it = this->bases.cbegin(); it != this->bases.cend(); ++it) {
            if (unsaved.contains(it.key()) && rules.contains(it.key()))
                bases.insert(it.key(), it.value());
        }
    }
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        const QVariant theirs = file.value(it.key());
        if (storedvalues::sameRawValue(it.value(), theirs))
            continue;  // the file did not change this key: ours stands
        for (;;) {
            quint64 change = 0;
            MergeRule rule;
            {
                QMutexLocker keys(&keysMutex);
                change = unsaved.value(it.key());
                rule = rules.value(it.key());
            }
            const QVariant merged = rule(inifile::unheld(it.value()), inifile::unheld(scratch->value(it.key())),
                                         inifile::unheld(theirs));
            QMutexLocker keys(&keysMutex);
            if (unsaved.value(it.key()) != change)
                continue;
            if (merged.isValid())
                scratch->setValue(it.key(), merged);
            else
                scratch->remove(it.key());
            this->bases.insert(it.key(), theirs);
            unsaved.insert(it.key(), ++changes);
            break;
        }
    }
}

quint64 UserDefaults::BackgroundWrites::changeNumber()
{
    QMutexLocker keys(&keysMutex);
    return changes;
}

QStringList UserDefaults::BackgroundWrites::untold(QStringList changed, quint64 since)
{
    QMutexLocker keys(&keysMutex);
    changed.removeIf([&](const QString& key) { return !rules.contains(key) && lastChangeOf(told, key) > since; });
    return changed;
}

bool UserDefaults::BackgroundWrites::changedHere(const QString& key) const
{
    return lastChangeOf(unsaved, key) != 0;
}

std::optional<StoreFailure> UserDefaults::BackgroundWrites::lockGate()
{
    // QSettings takes a lock file beside the file for each write and waits without end while one
    // stands that a running process made (it takes one as left behind only when its process is
    // gone or half a minute after it was made), and for good where a folder stands there or where
    // its read of a FIFO there waits for a writer. Looked at without waiting: what QSettings would
    // wait for is left as it is, and the write tried again later.
    const QString lockPath = filePath + QStringLiteral(".lock");
    const QByteArray native = QFile::encodeName(lockPath);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return StoreFailure{0, filePath, StoreFailure::Cause::lockInTheWay};
    QByteArray content(512, Qt::Uninitialized);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    const ssize_t n = fd >= 0 ? ::read(fd, content.data(), size_t(content.size())) : -1;
    if (fd >= 0)
        ::close(fd);
    content.resize(n > 0 ? n : 0);
    const QList<QByteArray> lines = content.split('\n');
    bool valid = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&valid);
    valid = valid && pid > 0;
    // One of this process's own is left where its removal failed, as when the folder turned
    // read-only in the middle of a write; with the store's write lock held no write of this
    // process is under way, so it only holds up the next write: it goes first.
    if (valid && pid == QCoreApplication::applicationPid()) {
        ::unlink(native.constData());
        return std::nullopt;
    }
    const QByteArray host = lines.value(2).trimmed();
    const bool sameHost = host.isEmpty() || host == QSysInfo::machineHostName().toUtf8();
    const bool alive = valid && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ageMs = (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1000
        + (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec)) / 1000000;
    if ((valid && sameHost && !alive) || std::abs(ageMs) > kStaleLockMs)
        return std::nullopt;  // QSettings takes it as left behind and removes it
    return StoreFailure{0, filePath, StoreFailure::Cause::lockHeld};
}

std::optional<StoreFailure> UserDefaults::BackgroundWrites::gate()
{
    using settingsfile::Refusal;
    settingsfile::Look there = settingsfile::look(filePath);
    // Kept beside it as it is (a rename: nothing of it is read), and the file written anew. (Not
    // one found there at the start: that may be the user's own file, grown too large or not, and
    // is left where it is, as anything else refused then, until a file is back.)
    if (there.refusal == Refusal::tooLarge && !joinPending && settingsfile::moveAside(filePath))
        there = settingsfile::look(filePath);
    if (there.ok()) {
        refusedAt = FileStamp{};
        if (there.missing)
            keepKnown();
        return std::nullopt;
    }
    refusedAt = FileStamp::of(filePath);
    const auto cause = [&] {
        switch (there.refusal) {
        case Refusal::notRegular: return StoreFailure::Cause::notRegularFile;
        case Refusal::tooLarge: return StoreFailure::Cause::tooLarge;
        case Refusal::otherOwner: return StoreFailure::Cause::otherOwner;
        case Refusal::noPermission: return StoreFailure::Cause::noReadPermission;
        case Refusal::none:
        case Refusal::failed: break;
        }
        return StoreFailure::Cause::write;
    }();
    return StoreFailure{there.error, filePath, cause};
}

void UserDefaults::BackgroundWrites::keepKnown()
{
    QSettings::SettingsMap values;
    {
        QMutexLocker lock(&knownMutex);
        values = known;
    }
    QMutexLocker keys(&keysMutex);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!changedHere(it.key()))
            scratch->setValue(it.key(), it.value());
    }
}

std::optional<StoreFailure> UserDefaults::BackgroundWrites::writeHere()
{
    ++writes;
    // QSettings opens the file to read it and replaces it to write: only once it is known to be
    // a file the store may read and replace, and the store's thread has let its objects at it.
    if (std::optional<StoreFailure> refused = gate())
        return refused;
    if (!attached)
        return startRefusal;
    applyRepair();
    QHash<QString, quint64> writing;
    {
        QMutexLocker keys(&keysMutex);
        writing = unsaved;
    }
    QSettings::SettingsMap written;
    // A second round when the write's read found the file changed again and not whole.
    for (int round = 0; round < 2; ++round) {
        if (round > 0) {
            if (std::optional<StoreFailure> refused = gate())
                return refused;
            applyRepair();
            QMutexLocker keys(&keysMutex);
            writing = unsaved;
        }
        inifile::clearWriteError();
        if (std::optional<StoreFailure> held = lockGate())
            return held;
        joinFileBack();
        // Changed since this process last read or wrote it: QSettings reads it again.
        const bool changedOutside = FileStamp::of(filePath) != stamp;
        QSettings::Status status = QSettings::NoError;
        {
            // (Something put in the file's place, or in its lock's, since the looks above must not
            // hold the open.)
            const settingsfile::OpenRelease release(filePath);
            const settingsfile::OpenRelease releaseLock(filePath + QStringLiteral(".lock"));
            QSettings settings(filePath, format);  // made, it merges and writes what is pending
            status = settings.status();
            const int error = inifile::lastWriteError();
            // A file that another program left unreadable in part still takes the write.
            if (status == QSettings::AccessError || (status != QSettings::NoError && error != 0)) {
                // What took the file's place meanwhile: QSettings, which read nothing of it, shows
                // the values again.
                if (std::optional<StoreFailure> refused = gate()) {
                    keepKnown();
                    return refused;
                }
                return StoreFailure{failureCause(filePath, error), filePath};
            }
            written.clear();
            for (const QString& k : settings.allKeys())
                written.insert(k, settings.value(k));
        }
        // QSettings reads an emptied file as no values, without the guard: whatever this
        // process knew and did not remove itself is put back and written again.
        bool lost = false;
        QSettings::SettingsMap wasKnown;
        if (changedOutside) {
            QMutexLocker lock(&knownMutex);
            wasKnown = known;
        }
        {
            QMutexLocker keys(&keysMutex);
            for (auto it = wasKnown.cbegin(); it != wasKnown.cend(); ++it) {
                if (!written.contains(it.key()) && !changedHere(it.key())) {
                    scratch->setValue(it.key(), it.value());
                    lost = true;
                }
            }
        }
        if (!lost && !repairDue())
            break;
    }
    stamp = seen = FileStamp::of(filePath);
    // Another program's file renamed over this one just after the write is not this
    // process's: left unnoted, the next look takes it in (noted, it would never be read).
    const quint64 ours = inifile::lastWrittenInode();
    if (ours != 0 && stamp.exists && quint64(stamp.inode) != ours)
        stamp = FileStamp{};
    setKnown(written);
    QMutexLocker keys(&keysMutex);
    for (auto it = writing.cbegin(); it != writing.cend(); ++it) {
        if (unsaved.value(it.key()) == it.value()) {
            unsaved.remove(it.key());
            bases.remove(it.key());
        }
    }
    return std::nullopt;
}

void UserDefaults::BackgroundWrites::report(const std::optional<StoreFailure>& failure, const QStringList& changed)
{
    QMetaObject::invokeMethod(
        owner,
        [owner = owner, failure, changed, number = writes] {
            owner->noteWriteResult(failure, number);
            for (const QString& key : changed)
                owner->emitOutsideChange(key);
        },
        Qt::QueuedConnection);
}

}  // namespace platform
