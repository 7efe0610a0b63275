#include "platform/defaults/user_defaults.h"

#include "platform/defaults/ini_file.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/regular_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <optional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// QSettings opens its file for every read and write, and an open of a FIFO waits for a writer
// that never comes: only a regular file (or none yet) is handed to it; else none.
std::unique_ptr<QSettings> openFile(const QString& filePath)
{
    if (checkFile(filePath, FileRules{}) != FileProblem::notRegular)
        return std::make_unique<QSettings>(filePath, inifile::formatFor(filePath));
    qWarning("%s", qPrintable(fileProblemText(filePath, FileProblem::notRegular) + QLatin1Char(' ')
                              + QCoreApplication::translate("UserDefaults",
                                                            "It is left where it is, and settings changed now are "
                                                            "kept only until TamberPlan quits.")));
    // No file at all: values live in memory, and every write of the file fails.
    return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}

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

// QSettings takes a lock file beside the file for each write and waits without end while one
// stands that a running process made (Qt takes it as stale only half a minute after it was made).
// One of this process's own is left where its removal failed, as when the folder turned read-only
// in the middle of a write; with the store's write lock held no write of this process is under way,
// so such a file only holds up the next write, on the pool or on the main thread: it goes first.
void removeOwnLeftLock(const QString& filePath)
{
    const QString lockPath = filePath + QStringLiteral(".lock");
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return;
    const QByteArray pid = lock.readLine(32).trimmed();
    lock.close();
    if (pid == QByteArray::number(QCoreApplication::applicationPid()))
        QFile::remove(lockPath);
}

// Whether two values in memory are the same stored value. A value held undecoded is compared by
// its bytes' stamp: telling a change must not decode a long list nobody asked for (a held value
// beside a decoded one counts as changed).
bool sameRawValue(const QVariant& a, const QVariant& b)
{
    const int held = qMetaTypeId<inifile::HeldValue>();
    if (a.typeId() == held || b.typeId() == held) {
        return a.typeId() == b.typeId() && a.value<inifile::HeldValue>().stamp() == b.value<inifile::HeldValue>().stamp();
    }
    if (a == b)
        return true;
    // INI files give every scalar back as text after a reload.
    const auto scalar = [](const QVariant& v) {
        const int t = v.typeId();
        return t != QMetaType::QVariantList && t != QMetaType::QVariantMap && t != QMetaType::QStringList
            && t != QMetaType::QVariantHash;
    };
    return a.isValid() == b.isValid() && scalar(a) && scalar(b) && a.toString() == b.toString();
}

}  // namespace

// The pending changes written on the background pool. Two QSettings objects of one file share
// its values and its pending changes (and a lock around them), so a QSettings made there writes
// exactly what this store's object holds, and a sync() here waits for a write in progress.
//
// QSettings keeps its pending changes when a write fails (Qt 6.4, syncConfFile: they are cleared
// only after the new file is committed), and a status once set stays with its object: every write
// is made by a QSettings of its own, whose status tells that write alone.
struct UserDefaults::BackgroundWrites {
    QString filePath;
    QSettings::Format format;
    std::atomic<bool> queued = false;
    std::atomic<bool> pending = false;
    QMutex mutex;              // held by a write in progress
    bool closed = false;       // the store is ending: its own last sync writes what is pending
    FileStamp stamp;           // the file as this process last read or wrote it
    FileStamp seen;            // the file as the store last looked for changes from outside
    quint64 writes = 0;        // counts the writes, so that a result that comes late is known
    UserDefaults* owner = nullptr;

    // The keys changed in this process that the file does not hold yet, each with the number of
    // its last change: a write clears those whose change it wrote.
    QMutex keysMutex;
    QHash<QString, quint64> unsaved;
    quint64 changes = 0;
    // For those with a merge rule: the value as this process last read or wrote it.
    QHash<QString, QVariant> bases;

    void noteStamp()
    {
        QMutexLocker lock(&mutex);
        stamp = seen = FileStamp::of(filePath);
    }

    // Runs on the pool.
    void write()
    {
        QMutexLocker lock(&mutex);
        if (closed || !pending.exchange(false))
            return;
        // Another process wrote the file since: its values are picked up by a sync() on the
        // store's thread, which tells what they changed (a write here would take them in
        // silently).
        if (FileStamp::of(filePath) != stamp) {
            QMetaObject::invokeMethod(owner, [owner = owner] { owner->sync(); }, Qt::QueuedConnection);
            return;
        }
        report(writeHere());
    }

    // Runs on any thread.
    bool flush(const std::function<void()>& then)
    {
        QMutexLocker lock(&mutex);
        if (closed || FileStamp::of(filePath) != stamp)
            return false;
        pending = false;
        const std::optional<StoreFailure> failure = writeHere();
        report(failure);
        if (failure)
            return false;
        if (then)
            then();
        return true;
    }

    // With the mutex held: writes what is pending; the failure, if any.
    std::optional<StoreFailure> writeHere()
    {
        ++writes;
        QHash<QString, quint64> writing;
        {
            QMutexLocker keys(&keysMutex);
            writing = unsaved;
        }
        inifile::clearWriteError();
        removeOwnLeftLock(filePath);
        QSettings::Status status = QSettings::NoError;
        {
            QSettings settings(filePath, format);  // made, it merges and writes what is pending
            status = settings.status();
        }
        const int error = inifile::lastWriteError();
        // A file that another program left unreadable in part still takes the write.
        if (status == QSettings::AccessError || (status != QSettings::NoError && error != 0))
            return StoreFailure{failureCause(filePath, error), filePath};
        stamp = seen = FileStamp::of(filePath);
        QMutexLocker keys(&keysMutex);
        for (auto it = writing.cbegin(); it != writing.cend(); ++it) {
            if (unsaved.value(it.key()) == it.value()) {
                unsaved.remove(it.key());
                bases.remove(it.key());
            }
        }
        return std::nullopt;
    }

private:
    // Hands a write's result to the store's thread.
    void report(const std::optional<StoreFailure>& failure)
    {
        QMetaObject::invokeMethod(
            owner, [owner = owner, failure, number = writes] { owner->noteWriteResult(failure, number); },
            Qt::QueuedConnection);
    }
};

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(QFileInfo(filePath).absoluteFilePath()), m_settings(openFile(m_filePath))
{
    if (!m_settings->fileName().isEmpty()) {
        m_writes = std::make_shared<BackgroundWrites>();
        m_writes->filePath = m_filePath;
        m_writes->format = m_settings->format();
        m_writes->owner = this;
        m_writes->noteStamp();
        // QSettings would write every change itself on the next turn of the loop, here.
        m_settings->installEventFilter(this);
    }
    m_retry.setInterval(std::chrono::seconds(3));
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_failure)
            writeInBackground();
    });
    m_watch.setInterval(std::chrono::seconds(2));
    connect(&m_watch, &QTimer::timeout, this, &UserDefaults::lookForOutsideChange);
}

UserDefaults::~UserDefaults()
{
    m_retry.stop();
    m_watch.stop();
    if (m_writes) {
        // A write in progress ends first; one not yet started is left to the sync below.
        QMutexLocker lock(&m_writes->mutex);
        m_writes->closed = true;
    }
    m_settings->sync();
}

bool UserDefaults::eventFilter(QObject* watched, QEvent* event)
{
    // QSettings asks for it once until its next sync; writes are started by set() and remove().
    if (m_writes && watched == m_settings.get() && event->type() == QEvent::UpdateRequest)
        return true;
    return QObject::eventFilter(watched, event);
}

void UserDefaults::writeInBackground()
{
    if (!m_writes)
        return;
    m_writes->pending = true;
    if (m_writes->queued.exchange(true))
        return;
    // On the next turn of the loop, as QSettings would: a burst of changes is written once.
    QMetaObject::invokeMethod(
        this,
        [writes = m_writes] {
            writes->queued = false;
            backgroundWorkPool()->start([writes] { writes->write(); });
        },
        Qt::QueuedConnection);
}

QString UserDefaults::configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/TamberPlan");
}

QString UserDefaults::suitesFolder()
{
    return configFolder() + QStringLiteral("/suites");
}

QString UserDefaults::standardFilePath()
{
    return configFolder() + QStringLiteral("/standard.ini");
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults store(standardFilePath());
    return store;
}

UserDefaults& UserDefaults::suite(const QString& name)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<UserDefaults>> suites;
    QMutexLocker lock(&mutex);
    auto it = suites.find(name);
    if (it == suites.end()) {
        // The name becomes a file name: keep only safe characters.
        QString safe;
        for (QChar c : name)
            safe.append((c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : QChar(u'_'));
        if (safe.isEmpty() || safe.startsWith(u'.'))
            safe.prepend(u'_');
        it = suites.emplace(name, std::make_unique<UserDefaults>(suitesFolder() + u'/' + safe + QStringLiteral(".ini"))).first;
    }
    return *it->second;
}

std::optional<inifile::HeldValue> UserDefaults::heldValue(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (v.typeId() != qMetaTypeId<inifile::HeldValue>())
        return std::nullopt;
    return v.value<inifile::HeldValue>();
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    // A value the reader still holds undecoded reads as what it stands for.
    return inifile::unheld(m_settings->value(key));
}

QStringList UserDefaults::keys() const
{
    return m_settings->allKeys();
}

QString UserDefaults::string(const QString& key, const QString& fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList
        || v.typeId() == QMetaType::QVariantMap)
        return fallback;
    return v.canConvert<QString>() ? v.toString() : fallback;
}

bool UserDefaults::boolean(const QString& key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    // INI files keep every scalar as text.
    const QString s = v.toString().trimmed().toLower();
    if (s == u"true" || s == u"1" || s == u"yes")
        return true;
    if (s == u"false" || s == u"0" || s == u"no")
        return false;
    return fallback;
}

double UserDefaults::number(const QString& key, double fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString)
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    else if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    else
        d = v.toDouble(&ok);
    return ok ? d : fallback;
}

qint64 UserDefaults::integer(const QString& key, qint64 fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        const qint64 i = QLocale::c().toLongLong(s, &ok);
        if (ok)
            return i;
        // A whole number written as a decimal ("30.0") still reads as that number.
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return qint64(d);
        return fallback;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    const qint64 i = v.toLongLong(&ok);
    return ok ? i : fallback;
}

namespace {
bool isScalar(const QVariant& v)
{
    const int t = v.typeId();
    return t != QMetaType::QVariantList && t != QMetaType::QVariantMap && t != QMetaType::QStringList
        && t != QMetaType::QVariantHash;
}

// INI files give every scalar back as text after a reload, so "true" and true are one value.
bool sameStoredValue(const QVariant& old, const QVariant& value)
{
    if (old == value)
        return true;
    return isScalar(old) && isScalar(value) && old.toString() == value.toString();
}
}  // namespace

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant old = UserDefaults::value(key);
    if (old.isValid() && sameStoredValue(old, value))
        return;
    const QVariant before = m_mergeRules.contains(key) ? m_settings->value(key) : QVariant();
    m_settings->setValue(key, value);
    noteChange(key, before);
    writeInBackground();
    emit changed(key);
}

void UserDefaults::remove(const QString& key)
{
    if (!m_settings->contains(key))
        return;
    const QVariant before = m_mergeRules.contains(key) ? m_settings->value(key) : QVariant();
    m_settings->remove(key);
    noteChange(key, before);
    writeInBackground();
    emit changed(key);
}

void UserDefaults::noteChange(const QString& key, const QVariant& before)
{
    if (!m_writes)
        return;
    QMutexLocker keys(&m_writes->keysMutex);
    if (!m_writes->unsaved.contains(key) && m_mergeRules.contains(key))
        m_writes->bases.insert(key, before);
    m_writes->unsaved.insert(key, ++m_writes->changes);
}

QHash<QString, QVariant> UserDefaults::rawSnapshot() const
{
    QHash<QString, QVariant> out;
    for (const QString& k : m_settings->allKeys())
        out.insert(k, m_settings->value(k));
    return out;
}

UserDefaults::Flush UserDefaults::flushOnAnyThread() const
{
    return [writes = m_writes](const std::function<void()>& then) { return writes && writes->flush(then); };
}

void UserDefaults::sync()
{
    const auto before = rawSnapshot();
    if (m_writes) {
        std::optional<StoreFailure> failure;
        quint64 number = 0;
        {
            QMutexLocker lock(&m_writes->mutex);
            m_writes->pending = false;
            const FileStamp now = FileStamp::of(m_filePath);
            if (now != m_writes->seen) {
                mergeOutsideChanges();
                m_writes->seen = now;
            }
            failure = m_writes->writeHere();
            number = m_writes->writes;
        }
        noteWriteResult(failure, number);
    } else {
        m_settings->sync();
    }
    const auto after = rawSnapshot();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || !sameRawValue(old.value(), it.value()))
            emit changed(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            emit changed(it.key());
}

namespace {
// The stored value as text when it is text (INI files give every scalar back as text after a
// reload; bytes are read as UTF-8); nullopt for a value of any other type.
std::optional<QString> storedText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return std::nullopt;
}
}  // namespace

void UserDefaults::setPreservingUnreadable(const QString& key, const QString& newText)
{
    // The raw value is what is kept: the typed text read gives "" for a list or a map, and saving
    // that would keep nothing.
    const QVariant old = value(key);
    const auto oldText = storedText(old);
    const bool empty = !old.isValid() || (oldText && oldText->isEmpty());
    if (!empty && !(oldText && *oldText == newText))
        set(unreadableKey(key), old);
    set(key, newText);
}

bool UserDefaults::holdsUnreadable(const QString& key, const std::function<bool(const QString&)>& decodes) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return false;
    const auto text = storedText(v);
    if (!text)
        return true;
    return !text->isEmpty() && !decodes(*text);
}

void UserDefaults::prepareText(const QString& text)
{
    inifile::escapeAhead(text);
}

void UserDefaults::storeRecordText(const QString& key, const QString& newText,
                                   const std::function<bool(const QString&)>& decodes)
{
    if (holdsUnreadable(key, decodes))
        setPreservingUnreadable(key, newText);
    else
        set(key, newText);
}

QString StoreFailure::folder() const
{
    return QFileInfo(filePath).absolutePath();
}

std::optional<StoreFailure> UserDefaults::writeFailure() const
{
    return m_failure;
}

QStringList UserDefaults::unsavedKeys() const
{
    if (!m_writes)
        return {};
    QStringList keys;
    {
        QMutexLocker lock(&m_writes->keysMutex);
        keys = m_writes->unsaved.keys();
    }
    keys.sort();
    return keys;
}

bool UserDefaults::retryWrite()
{
    sync();
    return !m_failure && !hasUnsavedChanges();
}

void UserDefaults::discardUnsavedChanges()
{
    if (!m_writes)
        return;
    QStringList dropped;
    {
        // No write is in progress meanwhile: none can store a dropped value after this.
        QMutexLocker lock(&m_writes->mutex);
        const std::optional<QSettings::SettingsMap> file = inifile::readSettingsFile(m_filePath);
        // A file that cannot be read back gives nothing to go back to: the changes stay.
        if (!file)
            return;
        QMutexLocker keys(&m_writes->keysMutex);
        dropped = m_writes->unsaved.keys();
        // Each key goes back to what the file holds; a later write writes that, the same again.
        for (const QString& key : std::as_const(dropped)) {
            if (const auto stored = file->constFind(key); stored != file->cend())
                m_settings->setValue(key, stored.value());
            else
                m_settings->remove(key);
        }
        m_writes->unsaved.clear();
        m_writes->bases.clear();
    }
    for (const QString& key : std::as_const(dropped))
        emit changed(key);
}

void UserDefaults::setRetryInterval(std::chrono::milliseconds interval)
{
    m_retry.setInterval(interval);
}

void UserDefaults::noteWriteResult(const std::optional<StoreFailure>& failure, quint64 write)
{
    // The result of a write before the one last taken is no news.
    if (write < m_lastWrite)
        return;
    m_lastWrite = write;
    if (failure)
        m_retry.start();
    else
        m_retry.stop();
    if (failure == m_failure)
        return;
    m_failure = failure;
    emit writeStateChanged();
}

void UserDefaults::setMergeRule(const QString& key, MergeRule rule)
{
    if (rule)
        m_mergeRules.insert(key, std::move(rule));
    else
        m_mergeRules.remove(key);
}

void UserDefaults::mergeOutsideChanges()
{
    QHash<QString, QVariant> bases;
    {
        QMutexLocker keys(&m_writes->keysMutex);
        for (auto it = m_writes->bases.cbegin(); it != m_writes->bases.cend(); ++it) {
            if (m_writes->unsaved.contains(it.key()) && m_mergeRules.contains(it.key()))
                bases.insert(it.key(), it.value());
        }
    }
    if (bases.isEmpty())
        return;
    // Read here as well as by QSettings: that read takes the file in, with this process's
    // pending changes over it, key by key.
    const std::optional<QSettings::SettingsMap> file = inifile::readSettingsFile(m_filePath);
    if (!file)
        return;
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        const QVariant theirs = file->value(it.key());
        if (sameRawValue(it.value(), theirs))
            continue;  // the file did not change this key: ours stands
        const QVariant merged = m_mergeRules.value(it.key())(inifile::unheld(it.value()),
                                                             inifile::unheld(m_settings->value(it.key())),
                                                             inifile::unheld(theirs));
        if (merged.isValid())
            m_settings->setValue(it.key(), merged);
        else
            m_settings->remove(it.key());
        QMutexLocker keys(&m_writes->keysMutex);
        m_writes->bases.insert(it.key(), theirs);
        m_writes->unsaved.insert(it.key(), ++m_writes->changes);
    }
}

void UserDefaults::watchForOutsideChanges()
{
    if (m_writes)
        m_watch.start();
}

void UserDefaults::setWatchInterval(std::chrono::milliseconds interval)
{
    m_watch.setInterval(interval);
}

void UserDefaults::lookForOutsideChange()
{
    // Not while a write is in progress: it notes the file it leaves, and the next look sees
    // whatever came after.
    if (!m_writes->mutex.tryLock())
        return;
    const bool changed = FileStamp::of(m_filePath) != m_writes->seen;
    m_writes->mutex.unlock();
    if (changed)
        sync();
}

}  // namespace platform
