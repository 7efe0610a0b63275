#include "platform/defaults/user_defaults.h"

#include "platform/defaults/ini_file.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/regular_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <optional>
#include <map>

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

// The file as last seen: its size and modification time, as QSettings tells a change by another
// process.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    static FileStamp of(const QString& filePath)
    {
        const QFileInfo info(filePath);
        if (!info.exists())
            return {};
        return {info.size(), info.lastModified()};
    }
    bool operator==(const FileStamp&) const = default;
};

}  // namespace

// The pending changes written on the background pool. Two QSettings objects of one file share
// its values and its pending changes (and a lock around them), so a QSettings made there writes
// exactly what this store's object holds, and a sync() here waits for a write in progress.
struct UserDefaults::BackgroundWrites {
    QString filePath;
    QSettings::Format format;
    std::atomic<bool> queued = false;
    std::atomic<bool> pending = false;
    QMutex mutex;              // held by a write in progress
    bool closed = false;       // the store is ending: its own last sync writes what is pending
    FileStamp stamp;           // the file as this process last read or wrote it
    UserDefaults* owner = nullptr;

    void noteStamp()
    {
        QMutexLocker lock(&mutex);
        stamp = FileStamp::of(filePath);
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
        writeHere();
    }

    // Runs on any thread.
    bool flush(const std::function<void()>& then)
    {
        QMutexLocker lock(&mutex);
        if (closed || FileStamp::of(filePath) != stamp)
            return false;
        pending = false;
        writeHere();
        if (then)
            then();
        return true;
    }

private:
    // With the mutex held.
    void writeHere()
    {
        {
            QSettings settings(filePath, format);  // made, it merges and writes what is pending
            settings.sync();
        }
        stamp = FileStamp::of(filePath);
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
}

UserDefaults::~UserDefaults()
{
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
    m_settings->setValue(key, value);
    writeInBackground();
    emit changed(key);
}

void UserDefaults::remove(const QString& key)
{
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    writeInBackground();
    emit changed(key);
}

QHash<QString, QVariant> UserDefaults::snapshot() const
{
    QHash<QString, QVariant> out;
    for (const QString& k : m_settings->allKeys())
        out.insert(k, value(k));
    return out;
}

UserDefaults::Flush UserDefaults::flushOnAnyThread() const
{
    return [writes = m_writes](const std::function<void()>& then) { return writes && writes->flush(then); };
}

void UserDefaults::sync()
{
    const auto before = snapshot();
    m_settings->sync();
    if (m_writes)
        m_writes->noteStamp();
    const auto after = snapshot();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || old.value().toString() != it.value().toString())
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

// Placeholders until the store reports its writes: nothing fails, nothing is pending.
QString StoreFailure::folder() const
{
    return QFileInfo(filePath).absolutePath();
}

std::optional<StoreFailure> UserDefaults::writeFailure() const
{
    return std::nullopt;
}

QStringList UserDefaults::unsavedKeys() const
{
    return {};
}

bool UserDefaults::retryWrite()
{
    sync();
    return true;
}

void UserDefaults::discardUnsavedChanges() {}

void UserDefaults::setMergeRule(const QString&, MergeRule) {}

void UserDefaults::watchForOutsideChanges() {}

}  // namespace platform
