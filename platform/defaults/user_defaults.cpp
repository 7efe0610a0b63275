#include "platform/defaults/user_defaults.h"

#include "platform/defaults/background_writes.h"
#include "platform/defaults/ini_file.h"
#include "platform/defaults/settings_file.h"
#include "platform/defaults/stored_values.h"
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
#include <QPointer>
#include <QStandardPaths>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// What the look at the file's place found, as the store's failure; none for a file it reads.
std::optional<StoreFailure> refusalOf(const QString& filePath, const settingsfile::Look& there)
{
    using settingsfile::Refusal;
    switch (there.refusal) {
    case Refusal::none: return std::nullopt;
    case Refusal::notRegular: return StoreFailure{there.error, filePath, StoreFailure::Cause::notRegularFile};
    case Refusal::tooLarge: return StoreFailure{there.error, filePath, StoreFailure::Cause::tooLarge};
    case Refusal::otherOwner: return StoreFailure{there.error, filePath, StoreFailure::Cause::otherOwner};
    case Refusal::noPermission: return StoreFailure{there.error, filePath, StoreFailure::Cause::noReadPermission};
    case Refusal::failed: break;
    }
    return StoreFailure{there.error, filePath, StoreFailure::Cause::write};
}

// Says on standard error what stands in the file's place as the store starts.
void warnRefused(const QString& filePath, const settingsfile::Look& there)
{
    const FileProblem problem = there.refusal == settingsfile::Refusal::notRegular ? FileProblem::notRegular
                                : there.refusal == settingsfile::Refusal::tooLarge ? FileProblem::tooLarge
                                : there.refusal == settingsfile::Refusal::otherOwner ? FileProblem::otherOwner
                                                                                    : FileProblem::failed;
    qWarning("%s", qPrintable(fileProblemText(filePath, problem, there.error ? qt_error_string(there.error) : QString())
                              + QLatin1Char(' ')
                              + QCoreApplication::translate("UserDefaults",
                                                            "It is left where it is; settings changed now are "
                                                            "stored once a settings file can be read there again.")));
}

}  // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(QFileInfo(filePath).absoluteFilePath()), m_values(std::make_shared<storedvalues::Values>())
{
    settingsfile::Look there = settingsfile::look(m_filePath);
    m_attached = there.ok();
    const FileStamp before = FileStamp::of(m_filePath);
    inifile::StoreFileRead read;
    if (m_attached) {
        read = inifile::readStoreFile(m_filePath);
        // (Something else put in its place between the look and the read.)
        if (!read.ok) {
            there = settingsfile::look(m_filePath);
            m_attached = false;
            if (there.ok())
                there.refusal = settingsfile::Refusal::failed;
        }
    }
    if (!m_attached)
        warnRefused(m_filePath, there);
    m_values->assign(read.map);
    // Bytes that are no settings were kept aside and nothing of them taken: as with anything else
    // refused, what stands there is no file of the user's.
    const bool noSettings = m_attached && read.noSettings;
    m_writes = std::make_shared<BackgroundWrites>();
    m_writes->filePath = m_filePath;
    m_writes->owner = this;
    m_writes->memory = m_values;
    m_writes->attached = m_attached;
    if (m_attached)
        m_writes->noteStart(before, read.bytes);
    m_writes->joinPending = !m_attached || noSettings;
    // (Bytes that could not even be kept aside are not said to be kept.)
    if (noSettings && QFileInfo::exists(settingsfile::asidePath(m_filePath)))
        m_keptAtStart = settingsfile::asidePath(m_filePath);
    m_writes->setKnown(read.map);
    m_retry.setInterval(std::chrono::seconds(3));
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_failure && attach())
            writeInBackground();
    });
    m_watch.setInterval(std::chrono::seconds(2));
    connect(&m_watch, &QTimer::timeout, this, &UserDefaults::lookForOutsideChange);
    m_lookAgain.setSingleShot(true);
    m_lookAgain.setInterval(std::chrono::milliseconds(200));
    connect(&m_lookAgain, &QTimer::timeout, this, &UserDefaults::lookForOutsideChange);
    m_settle.setSingleShot(true);
    m_settle.setInterval(std::chrono::milliseconds(600));
    connect(&m_settle, &QTimer::timeout, this, &UserDefaults::settleLooked);
    // Said from the start as it is while the store runs: what stands in the file's place is left
    // as it is until a file it reads is there again, and looked at again meanwhile.
    if ((m_failure = refusalOf(m_filePath, there))) {
        QMutexLocker lock(&m_writes->mutex);
        m_writes->refusedAt = FileStamp::of(m_filePath);
        m_writes->startRefusal = m_failure;
        m_retry.start();
    }
}

bool UserDefaults::attach()
{
    if (m_attached || m_closed)
        return m_attached;
    if (!settingsfile::look(m_filePath).ok())
        return false;
    {
        QMutexLocker lock(&m_writes->mutex);
        // Nothing of what is there now has been read: it is read whole before anything replaces it.
        m_writes->stamp = FileStamp{};
        m_writes->content = 0;
        m_writes->refusedAt = FileStamp{};
        m_writes->attached = true;
        m_attached = true;
    }
    if (FileStamp::of(m_filePath).exists)
        outsideChangeSeen();
    else
        writeInBackground();
    return true;
}

UserDefaults::~UserDefaults()
{
    close();
}

void UserDefaults::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_retry.stop();
    m_watch.stop();
    m_settle.stop();
    m_lookAgain.stop();
    m_watcher.reset();
    // A write in progress ends first; what is still pending is written here, as every write is
    // (nothing in the file's place or its lock's is waited for).
    QMutexLocker lock(&m_writes->mutex);
    m_writes->closed = true;
    bool due = m_writes->pending || m_writes->repairDue();
    {
        QMutexLocker keys(&m_writes->keysMutex);
        due = due || !m_writes->unsaved.isEmpty();
    }
    if (due)
        m_writes->writeHere();
    // Read after this, the store holds nothing, and it takes no change: this one has nothing to
    // write as it ends, whenever that is.
    m_values = std::make_shared<storedvalues::Values>();
}

void UserDefaults::writeInBackground()
{
    if (m_closed)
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

namespace {

// The shared stores live to the end of the process, past the exit handlers that free the caches
// of the library's settings and of the settings format: they are closed (their last write made)
// as the application object ends, while all of that is still there.
void closeSharedStoresAtEnd();

void closeSharedStoresLater()
{
    static std::once_flag added;
    std::call_once(added, [] { qAddPostRoutine(closeSharedStoresAtEnd); });
}

QMutex suitesMutex;
std::map<QString, std::unique_ptr<UserDefaults>>& suiteStores()
{
    static std::map<QString, std::unique_ptr<UserDefaults>> suites;
    return suites;
}

UserDefaults* standardStore = nullptr;

void closeSharedStoresAtEnd()
{
    if (standardStore)
        standardStore->close();
    const QMutexLocker lock(&suitesMutex);
    for (auto& [name, store] : suiteStores())
        store->close();
}

}  // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults store(standardFilePath());
    static const bool closing = [] {
        standardStore = &store;
        closeSharedStoresLater();
        return true;
    }();
    Q_UNUSED(closing);
    return store;
}

UserDefaults& UserDefaults::suite(const QString& name)
{
    QMutexLocker lock(&suitesMutex);
    auto& suites = suiteStores();
    closeSharedStoresLater();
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
    const QVariant v = m_values->value(key);
    if (v.typeId() != qMetaTypeId<inifile::HeldValue>())
        return std::nullopt;
    return v.value<inifile::HeldValue>();
}

bool UserDefaults::contains(const QString& key) const
{
    return m_values->contains(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    // A value the reader still holds undecoded reads as what it stands for.
    return inifile::unheld(m_values->value(key));
}

QStringList UserDefaults::keys() const
{
    return m_values->allKeys();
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
    const bool wasStored = m_keepsChanging && !hasUnsavedChanges();
    change(key, value);
    writeInBackground();
    emitChanged(key);
    if (wasStored)
        emit writeStateChanged();
}

void UserDefaults::remove(const QString& key)
{
    if (!m_values->contains(key))
        return;
    const bool wasStored = m_keepsChanging && !hasUnsavedChanges();
    change(key, QVariant());
    writeInBackground();
    emitChanged(key);
    if (wasStored)
        emit writeStateChanged();
}

void UserDefaults::change(const QString& key, QVariant value)
{
    if (m_closed)
        return;
    const bool ruled = m_mergeRules.contains(key);
    // Under the keys' lock: a merge made on the pool meanwhile is either seen here or made again.
    QMutexLocker keys(&m_writes->keysMutex);
    const QVariant before = m_values->value(key);
    if (ruled) {
        // The store took in another program's change of this value that the screens have not
        // been told of yet: the edit, made on what they show, is merged with it.
        const auto shown = m_shown.constFind(key);
        if (shown != m_shown.cend() && !storedvalues::sameRawValue(shown.value(), before))
            value = m_mergeRules.value(key)(inifile::unheld(shown.value()), value, inifile::unheld(before));
    }
    if (value.isValid())
        m_values->setValue(key, value);
    else
        m_values->remove(key);
    if (!m_writes->unsaved.contains(key) && ruled)
        m_writes->bases.insert(key, before);
    m_writes->unsaved.insert(key, ++m_writes->changes);
    m_writes->told.insert(key, m_writes->changes);
    if (m_settingDefaults == 0)
        m_writes->changedThisRun.insert(key);
}

void UserDefaults::emitOutsideChange(const QString& key)
{
    const bool wasOutside = std::exchange(m_changeFromOutside, true);
    emitChanged(key);
    m_changeFromOutside = wasOutside;
}

void UserDefaults::emitChanged(const QString& key)
{
    if (m_mergeRules.contains(key))
        m_shown.insert(key, m_values->value(key));
    emit changed(key);
}

UserDefaults::Flush UserDefaults::flushOnAnyThread() const
{
    return [writes = m_writes](const std::function<void()>& then) { return writes && writes->flush(then); };
}

void UserDefaults::sync()
{
    if (m_closed)
        return;
    // Not yet let near the file's place: tried again as soon as it holds a file to read.
    if (!attach()) {
        QMutexLocker lock(&m_writes->mutex);
        const std::optional<StoreFailure> failure = m_writes->gate();
        const quint64 number = ++m_writes->writes;
        lock.unlock();
        noteWriteResult(failure ? failure : m_writes->startRefusal, number);
        return;
    }
    Taken taken;
    {
        QMutexLocker lock(&m_writes->mutex);
        m_writes->pending = false;
        // A store that watches its file takes another program's change only once the file has
        // stopped changing, and on the pool: the write waits for that. (One being taken in on the
        // pool is done once the lock is held here; what it changed is told when its result comes.)
        // (Not what it refused already, nor a file that has kept changing past the bound: that
        // is written at once, as the refusal or the bound's take would.)
        if ((m_watching || m_writes->joinPending) && !m_keepsChanging && !m_ending
            && (m_settle.isActive() || m_writes->changedOutside(FileStamp::of(m_filePath)))) {
            lock.unlock();
            m_syncWaiting = true;
            outsideChangeSeen();
            return;
        }
        taken = m_writes->takeFile(false);
    }
    noteWriteResult(taken.failure, taken.number);
    for (const QString& key : std::as_const(taken.changed))
        emitOutsideChange(key);
}

void UserDefaults::setPreservingUnreadable(const QString& key, const QString& newText)
{
    // The raw value is what is kept: the typed text read gives "" for a list or a map, and saving
    // that would keep nothing.
    const QVariant old = value(key);
    const auto oldText = storedvalues::storedText(old);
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
    const auto text = storedvalues::storedText(v);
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
    if (!m_failure && m_keepsChanging)
        return StoreFailure{0, m_filePath, StoreFailure::Cause::keepsChanging};
    return m_failure;
}

std::optional<StoreFailure> UserDefaults::unsavedCause() const
{
    if (std::optional<StoreFailure> failure = writeFailure())
        return failure;
    if (m_watching && m_unsettled.isValid())
        return StoreFailure{0, m_filePath, StoreFailure::Cause::keepsChanging};
    return std::nullopt;
}

void UserDefaults::setKeepsChanging(bool keepsChanging)
{
    if (m_keepsChanging == keepsChanging)
        return;
    m_keepsChanging = keepsChanging;
    if (!m_failure)
        emit writeStateChanged();
}

QStringList UserDefaults::unsavedKeys() const
{
    if (!m_writes)
        return {};
    QStringList keys;
    {
        QMutexLocker lock(&m_writes->keysMutex);
        keys = m_writes->unsaved.keys();
        if (m_writes->joinPending)
            keys.removeIf([this](const QString& key) { return !m_writes->changedThisRun.contains(key); });
    }
    keys.sort();
    return keys;
}

bool UserDefaults::retryWrite()
{
    sync();
    return !m_failure && !hasUnsavedChanges();
}

bool UserDefaults::writeBeforeExit()
{
    m_ending = true;
    m_writes->ending = true;
    return retryWrite();
}

void UserDefaults::discardUnsavedChanges()
{
    if (m_closed)
        return;
    QStringList dropped;
    {
        // No write is in progress meanwhile: none can store a dropped value after this.
        QMutexLocker lock(&m_writes->mutex);
        std::optional<QSettings::SettingsMap> file = inifile::readSettingsFile(m_filePath);
        // A file that cannot be read back gives nothing to go back to: the changes stay.
        if (!file)
            return;
        // Nor does a file another program emptied or cut short give back what it lost.
        file = m_writes->guard(std::move(*file));
        QMutexLocker keys(&m_writes->keysMutex);
        dropped = m_writes->unsaved.keys();
        // Each key goes back to what the file holds; a later write writes that, the same again.
        for (const QString& key : std::as_const(dropped)) {
            if (const auto stored = file->constFind(key); stored != file->cend())
                m_values->setValue(key, stored.value());
            else
                m_values->remove(key);
        }
        m_writes->unsaved.clear();
        m_writes->bases.clear();
    }
    for (const QString& key : std::as_const(dropped))
        emitChanged(key);
}

void UserDefaults::setRetryInterval(std::chrono::milliseconds interval)
{
    m_retry.setInterval(interval);
}

std::optional<QString> UserDefaults::keptAsideAtStart() const
{
    if (m_keptAtStart.isEmpty())
        return std::nullopt;
    return m_keptAtStart;
}

void UserDefaults::noteWriteResult(const std::optional<StoreFailure>& failure, quint64 write)
{
    // A file of settings put back is joined on the pool, by a write or a take of the file, whose
    // result comes here.
    if (!m_keptAtStart.isEmpty() && !m_writes->joinPending) {
        m_keptAtStart.clear();
        emit writeStateChanged();
    }
    // The result of a write before the one last taken is no news.
    if (write < m_lastWrite)
        return;
    m_lastWrite = write;
    if (failure)
        m_retry.start();
    else
        m_retry.stop();
    if (failure == m_failure) {
        // While another program keeps changing the file, the window says whether this one's
        // changes are stored: a write that stored them is news.
        if (m_keepsChanging && !failure)
            emit writeStateChanged();
        return;
    }
    m_failure = failure;
    emit writeStateChanged();
}

void UserDefaults::setMergeRule(const QString& key, MergeRule rule)
{
    if (rule)
        m_mergeRules.insert(key, rule);
    else
        m_mergeRules.remove(key);
    if (rule)
        m_shown.insert(key, m_values->value(key));
    else
        m_shown.remove(key);
    if (!m_writes)
        return;
    QMutexLocker keys(&m_writes->keysMutex);
    if (rule)
        m_writes->rules.insert(key, std::move(rule));
    else
        m_writes->rules.remove(key);
}

}  // namespace platform
