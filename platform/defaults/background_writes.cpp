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

// Why a write of the file at `filePath` failed: `captured`, the error the write met, or, where no
// call named one, what the file and its folder say now: not writable (EACCES, EROFS), or no room
// for a small file written and synced there (ENOSPC, EDQUOT, EIO). 0 when nothing names a cause.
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

quint64 UserDefaults::BackgroundWrites::fingerprint(const QByteArray& bytes)
{
    return quint64(qHashBits(bytes.constData(), size_t(bytes.size()), 0x51ed270b)) ^ (quint64(bytes.size()) << 40);
}

void UserDefaults::BackgroundWrites::noteStart(const FileStamp& before, const QByteArray& bytes)
{
    QMutexLocker lock(&mutex);
    const FileStamp now = FileStamp::of(filePath);
    // Changed while it was read: what is there now is another program's change, read once it settles.
    stamp = now == before ? now : FileStamp{};
    content = fingerprint(bytes);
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

bool UserDefaults::BackgroundWrites::holdsKnown(const QSettings::SettingsMap& values)
{
    QMutexLocker lock(&knownMutex);
    if (values.size() != known.size())
        return false;
    for (auto a = values.cbegin(), b = known.cbegin(); a != values.cend(); ++a, ++b) {
        if (a.key() != b.key() || !storedvalues::sameRawValue(a.value(), b.value()))
            return false;
    }
    return true;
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
        memory->setValue(aside, it.value());
        unsaved.insert(aside, ++changes);
    }
}

void UserDefaults::BackgroundWrites::write()
{
    QMutexLocker lock(&mutex);
    if (closed || !pending.exchange(false))
        return;
    // Another program wrote the file since: the store takes it in once it has stopped changing,
    // and tells what it changed (a write here would take it in silently, perhaps half-written).
    if (changedOutside(FileStamp::of(filePath))) {
        tellOutsideChange();
        return;
    }
    reportWrite();
}

std::optional<StoreFailure> UserDefaults::BackgroundWrites::reportWrite()
{
    const quint64 since = changeNumber();
    const QHash<QString, QVariant> before = storedvalues::snapshotOf(*memory);
    const std::optional<StoreFailure> failure = writeHere();
    report(failure, untold(storedvalues::changedKeys(before, storedvalues::snapshotOf(*memory)), since));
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
    const QHash<QString, QVariant> before = storedvalues::snapshotOf(*memory);
    if (!takeIn(settledOnly, waitForWhole, before)) {
        taken.settled = false;
        // A take that may not wait (the process ends): what is there is left as it is, and said.
        if (!settledOnly && !waitForWhole) {
            taken.settled = true;
            taken.number = ++writes;
            taken.failure = StoreFailure{0, filePath, StoreFailure::Cause::keepsChanging};
        }
        return taken;
    }
    taken.failure = writeHere();
    taken.number = writes;
    taken.changed = untold(storedvalues::changedKeys(before, storedvalues::snapshotOf(*memory)), since);
    return taken;
}

bool UserDefaults::BackgroundWrites::takeIn(bool settledOnly, bool waitForWhole, const QHash<QString, QVariant>& before)
{
    const FileStamp at = FileStamp::of(filePath);
    // A write in place within the same tick of the file system's clock as this process's own
    // write keeps the stamp: while the file is that new, its bytes tell.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool fresh = at.exists && at == stamp && !isRefused(at) && now.tv_sec - at.changed.tv_sec <= kSettledSeconds;
    if (!changedOutside(at) && !fresh)
        return true;
    // Opened without waiting, and only when it is a file the store reads: anything else is
    // refused by the write that follows, which then leaves it as it is.
    const FileRead file = readFile(filePath, settingsfile::rules());
    const FileStamp after = FileStamp::of(filePath);
    if (settledOnly && after != at)
        return false;
    // What is there now is known only when nothing replaced or changed it while it was read: a
    // file renamed in during the read may not be the one read, and noted as read, it never would be.
    const FileStamp readAt = after == at ? after : FileStamp{true};
    // The very bytes this process last read or wrote (touched, or a copy of it put back).
    if (file.ok() && stamp.exists && fingerprint(file.bytes) == content) {
        stamp = readAt;
        return true;
    }
    if (fresh && !changedOutside(at) && !file.ok())
        return true;
    std::optional<QSettings::SettingsMap> read;
    if (file.problem == FileProblem::missing) {
        read = QSettings::SettingsMap();
    } else if (file.ok()) {
        inifile::takeReadFoundNoSettings();
        read = inifile::readSettingsBytes(filePath, file.bytes);
        // Bytes that are no settings (kept aside as they were) give none: the file is written
        // whole again with what this process knows.
        if (inifile::takeReadFoundNoSettings())
            read = QSettings::SettingsMap();
    }
    if (!read)
        return true;  // refused: the write that follows says what is there
    // A file put back after a start that could not read what was there has nothing known to be
    // judged against: it must at least hold something, and its stored records must parse.
    const bool joinable = !joinPending || (file.ok() && !file.bytes.isEmpty() && storedvalues::recordsParse(*read));
    const bool strict = waitForWhole || ending || closed;
    QSettings::SettingsMap values;
    {
        QMutexLocker lock(&knownMutex);
        storedvalues::Judged judged = storedvalues::judge(std::move(*read), known);
        // Cut short or emptied: the program that writes it may not be done. Nothing is noted of
        // this read (what it could not read is not to be kept aside if the file reads whole
        // later), and nothing replaces the file it is writing.
        if (strict && file.problem != FileProblem::missing && (!judged.whole() || !joinable))
            return false;
        noteJudged(judged);
        values = judged.taken;
    }
    {
        QMutexLocker keys(&keysMutex);
        adopt(values);
    }
    mergeOutsideChanges(values);
    if (joinPending && file.ok() && !file.bytes.isEmpty())
        joinChangesOfThisRun(before, values);
    stamp = readAt;
    content = file.ok() ? fingerprint(file.bytes) : 0;
    return true;
}

void UserDefaults::BackgroundWrites::adopt(const QSettings::SettingsMap& file)
{
    QSettings::SettingsMap next = file;
    const QSettings::SettingsMap ours = memory->map();
    for (auto it = next.begin(); it != next.end();) {
        if (changedHere(it.key()) && !ours.contains(it.key()))
            it = next.erase(it);
        else
            ++it;
    }
    for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
        if (changedHere(it.key()))
            next.insert(it.key(), it.value());
    }
    memory->assign(std::move(next));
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
            memory->setValue(key, value);
        else
            memory->remove(key);
        unsaved.insert(key, ++changes);
    }
    // What the program set on its own meanwhile and has not written yet gives way to the file's.
    for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it) {
        if (!changedThisRun.contains(it.key()) && file.contains(it.key()))
            memory->setValue(it.key(), file.value(it.key()));
    }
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
            const QVariant merged = rule(inifile::unheld(it.value()), inifile::unheld(memory->value(it.key())),
                                         inifile::unheld(theirs));
            QMutexLocker keys(&keysMutex);
            if (unsaved.value(it.key()) != change)
                continue;
            if (merged.isValid())
                memory->setValue(it.key(), merged);
            else
                memory->remove(it.key());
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

std::optional<StoreFailure> UserDefaults::BackgroundWrites::writeHere()
{
    ++writes;
    // Read and replaced only once it is known to be a file the store may read and replace, and
    // the store's thread has let it at the file.
    if (std::optional<StoreFailure> refused = gate())
        return refused;
    if (!attached)
        return startRefusal;
    QHash<QString, quint64> writing;
    QSettings::SettingsMap written;
    // A file still changing: the store's thread takes it in once it settles, and the write waits.
    const auto takenLater = [this] {
        if (!closed && !ending)
            tellOutsideChange();
        return StoreFailure{0, filePath, StoreFailure::Cause::keepsChanging};
    };
    // A second and third round when the folder went (removed, or renamed away) as the file was
    // put in place: it is made again, whole.
    for (int round = 0;; ++round) {
        const bool last = round == 2;
        const QString folder = QFileInfo(filePath).absolutePath();
        if (!QFileInfo::exists(folder)) {
            if (const FileWrite made = makeFolders(folder); !made.ok())
                return StoreFailure{failureCause(filePath, made.error), filePath};
        }
        // Never waited for: what stands in the lock's place is said, and the write tried again later.
        const settingsfile::Lock lock(filePath);
        switch (lock.refusal()) {
        case settingsfile::Lock::Refusal::none: break;
        case settingsfile::Lock::Refusal::held: return StoreFailure{0, filePath, StoreFailure::Cause::lockHeld};
        case settingsfile::Lock::Refusal::inTheWay:
            return StoreFailure{0, filePath, StoreFailure::Cause::lockInTheWay};
        case settingsfile::Lock::Refusal::failed:
            if (lock.error() == ENOENT && !last)
                continue;
            return StoreFailure{failureCause(filePath, lock.error()), filePath};
        }
        // What another program put there since this process last read or wrote it is taken in first.
        // (A file put back after a start that could not read what was there is waited for until
        // it reads whole, as the store's thread waits for it.)
        if (!takeIn(false, joinPending, storedvalues::snapshotOf(*memory)))
            return takenLater();
        const bool repair = repairDue();
        applyRepair();
        {
            QMutexLocker keys(&keysMutex);
            writing = unsaved;
        }
        written = memory->map();
        // Nothing to change in a file that is there as this process knows it: left as it is, its
        // bytes as they were (a hand-edited file keeps its order and its comments until a change).
        if (!repair && stamp.exists && FileStamp::of(filePath) == stamp && (writing.isEmpty() || holdsKnown(written))) {
            QMutexLocker keys(&keysMutex);
            for (auto it = writing.cbegin(); it != writing.cend(); ++it) {
                if (unsaved.value(it.key()) == it.value())
                    unsaved.remove(it.key());
            }
            return std::nullopt;
        }
        int error = 0;
        const std::optional<QByteArray> bytes = inifile::fileBytes(filePath, written, error);
        if (!bytes)
            return StoreFailure{failureCause(filePath, error), filePath};
        PreparedReplacement prepared = prepareReplacement(filePath, *bytes, settingsfile::rules());
        // Where nothing was there, a file another program makes meanwhile (a copy being put back)
        // is not replaced: it is read once it settles.
        prepared.onlyIfMissing = !stamp.exists;
        // Another program's file renamed into place while the new one was made and flushed is read
        // and joined first: replacing it now would put back what it changed.
        if (prepared.ok() && stamp.exists && FileStamp::of(filePath) != stamp) {
            discardReplacement(prepared);
            if (!last)
                continue;
            return takenLater();
        }
        struct stat made {};
        const bool madeSeen = prepared.ok() && ::stat(QFile::encodeName(prepared.temporaryPath).constData(), &made) == 0;
        const FileWrite put = commitReplacement(prepared);
        if (!put.ok()) {
            if (std::optional<StoreFailure> refused = gate())
                return refused;
            if (prepared.onlyIfMissing && put.error == EEXIST) {
                tellOutsideChange();
                return std::nullopt;
            }
            if ((put.error == ENOENT || prepared.error == ENOENT) && !last)
                continue;
            if (put.problem == FileProblem::tooLarge)
                return StoreFailure{EFBIG, filePath};
            return StoreFailure{failureCause(filePath, put.error), filePath};
        }
        stamp = FileStamp::of(filePath);
        content = fingerprint(*bytes);
        if (!stamp.exists && !last)
            continue;
        // Another program's file renamed over this one just after the write is not this process's:
        // left unnoted, the next look takes it in (noted, it would never be read).
        if (madeSeen && stamp.exists && (stamp.inode != made.st_ino || stamp.device != made.st_dev))
            stamp = FileStamp{true};
        break;
    }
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

void UserDefaults::BackgroundWrites::tellOutsideChange()
{
    QMetaObject::invokeMethod(owner, [owner = owner] { owner->outsideChangeSeen(); }, Qt::QueuedConnection);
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
