// The settings store's watch of its file: another program's change is heard of through the
// system's notifications, taken in once the file has stopped changing, and told.
#include "platform/defaults/background_writes.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_work.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

namespace platform {

void UserDefaults::watchForOutsideChanges()
{
    if (m_closed || m_watching)
        return;
    m_watching = true;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    const auto changed = [this] {
        rewatch();
        lookForOutsideChange();
    };
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, changed);
    rewatch();
}

void UserDefaults::rewatch()
{
    if (!m_watcher)
        return;
    // The folder tells of a file made, removed or renamed over this one; the file of writes in
    // place and of a touch. A link is watched in the folder of the file it names too.
    QStringList folders{QFileInfo(m_filePath).absolutePath()};
    const QString target = QFileInfo(m_filePath).canonicalFilePath();
    if (!target.isEmpty() && QFileInfo(target).absolutePath() != folders.first())
        folders.append(QFileInfo(target).absolutePath());
    // A folder moved away keeps its watch (the system watches the folder, not its name): what is
    // watched is what is at those names now.
    for (const QString& folder : m_watcher->directories()) {
        if (!QFileInfo(folder).isDir())
            m_watcher->removePath(folder);
    }
    const QStringList watched = m_watcher->directories();
    for (const QString& folder : std::as_const(folders)) {
        if (!watched.contains(folder) && QFileInfo(folder).isDir())
            m_watcher->addPath(folder);
    }
    // (The system watches only a file the user may read; the folder still tells of another
    // put in its place.)
    if (!m_watcher->files().contains(m_filePath) && QFileInfo(m_filePath).isReadable())
        m_watcher->addPath(m_filePath);
    // Where the system tells of nothing (no folder yet, no notifications), it looks every few
    // seconds instead, until it can watch.
    if (m_watcher->directories().isEmpty())
        m_watch.start();
    else
        m_watch.stop();
}

void UserDefaults::setWatchInterval(std::chrono::milliseconds interval)
{
    m_watch.setInterval(interval);
}

void UserDefaults::setSettleInterval(std::chrono::milliseconds interval)
{
    m_settle.setInterval(interval);
}

void UserDefaults::setSettleBound(std::chrono::milliseconds bound)
{
    m_settleBound = bound;
}

void UserDefaults::lookForOutsideChange()
{
    if (m_closed)
        return;
    if (!m_attached) {
        if (m_watch.isActive())
            rewatch();
        attach();
        return;
    }
    // Looking every few seconds only until the folder is there to be watched.
    if (m_watch.isActive())
        rewatch();
    // Not while a change is being taken in: it looks again once that is done.
    if (m_taking) {
        m_takeAgain = true;
        return;
    }
    lookAgainOrTake(fileChangedOutside());
}

std::optional<bool> UserDefaults::fileChangedOutside() const
{
    // Not while a write is in progress on the pool: it may be replacing the file as it is looked at.
    if (!m_writes->mutex.tryLock())
        return std::nullopt;
    const bool changed = m_writes->changedOutside(FileStamp::of(m_filePath));
    m_writes->mutex.unlock();
    return changed;
}

void UserDefaults::lookAgainOrTake(std::optional<bool> changed)
{
    // What comes during a write is looked for once it is done: the write takes in only what was
    // there when it began, and the system tells of a change once.
    if (!changed)
        m_lookAgain.start();
    else if (*changed)
        outsideChangeSeen();
}

void UserDefaults::outsideChangeSeen()
{
    // (Before the file is let at, a file there is taken by the attaching itself.)
    if (!m_attached) {
        attach();
        return;
    }
    // A store that does not watch its file takes it in at once, as sync() always did; but a file
    // put back after a start that could not read what was there is taken only once it has
    // stopped changing and reads whole, watched or not: it may be a copy still being made.
    if (!m_watching && !m_writes->joinPending) {
        sync();
        return;
    }
    if (!m_unsettled.isValid())
        m_unsettled.start();
    if (m_taking) {
        m_takeAgain = true;
        return;
    }
    if (m_settle.isActive())
        return;
    m_writes->settling = FileStamp::of(m_filePath);
    m_settle.start();
}

void UserDefaults::settleLooked()
{
    const FileStamp now = FileStamp::of(m_filePath);
    const bool bounded = m_unsettled.isValid() && m_unsettled.elapsed() >= m_settleBound.count();
    if (now != m_writes->settling && !bounded) {
        // Still being written: looked at again after another interval.
        m_writes->settling = now;
        m_settle.start();
        return;
    }
    const std::optional<bool> changed = fileChangedOutside();
    if (!changed) {
        m_settle.start();
        return;
    }
    if (!*changed) {
        // Taken in meanwhile (by a sync() on this thread), or back as this process left it: the
        // file has settled.
        m_unsettled.invalidate();
        setKeepsChanging(false);
        if (hasUnsavedChanges())
            writeInBackground();
        if (std::exchange(m_syncWaiting, false))
            emit writeStateChanged();
        return;
    }
    // Past the bound, what reads whole is taken and the rest kept aside, whether or not it has
    // stopped changing: another program that never stops must not hold this one's edits back.
    startTake(bounded);
}

void UserDefaults::startTake(bool forced)
{
    m_taking = true;
    const quint64 generation = ++m_takeGeneration;
    // Reading, checking and merging a long task list and flushing the file to the disk take
    // longer than a frame: done on the pool, the result handed back here.
    backgroundWorkPool()->start([writes = m_writes, owner = QPointer<UserDefaults>(this), generation, forced] {
        Taken taken;
        {
            QMutexLocker lock(&writes->mutex);
            if (writes->closed)
                return;
            writes->pending = false;
            taken = forced ? writes->takeFile(false) : writes->takeFile(true, true);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [owner, taken, generation, forced] {
                if (owner)
                    owner->takeResult(taken, generation, forced);
            },
            Qt::QueuedConnection);
    });
}

void UserDefaults::takeResult(const Taken& taken, quint64 generation, bool forced)
{
    if (generation != m_takeGeneration)
        return;
    m_taking = false;
    if (!taken.settled) {
        // Changed while it was read, or read cut short: looked at again, until the bound.
        m_takeAgain = false;
        m_writes->settling = FileStamp::of(m_filePath);
        m_settle.start();
        return;
    }
    if (forced) {
        // Told until the file settles: the next bound's wait starts now, and a look after one
        // more interval sees whether it still changes.
        setKeepsChanging(true);
        m_unsettled.start();
        m_writes->settling = FileStamp::of(m_filePath);
        m_settle.start();
    } else {
        m_unsettled.invalidate();
        setKeepsChanging(false);
    }
    noteWriteResult(taken.failure, taken.number);
    for (const QString& key : taken.changed)
        emitOutsideChange(key);
    if (std::exchange(m_takeAgain, false))
        lookAgainOrTake(fileChangedOutside());
    // A sync() that found the change being taken in left its write to it: those waiting on
    // the store hear that it is written.
    if (std::exchange(m_syncWaiting, false) && !taken.failure)
        emit writeStateChanged();
    // Changes made while it was taken in.
    if (hasUnsavedChanges())
        writeInBackground();
}

}  // namespace platform
