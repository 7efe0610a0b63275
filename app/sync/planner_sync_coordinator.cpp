#include "sync/planner_sync_coordinator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_task.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/next_emission.h"
#include "sync/model/sync_schema.h"
#include "sync/sync_scheduler.h"

namespace {

const QString kModeKey = QStringLiteral("sync.mode");
const QString kOwnerKey = QStringLiteral("sync.github.owner");
const QString kRepositoryKey = QStringLiteral("sync.github.repository");
const QString kDeviceKey = QStringLiteral("sync.deviceID");
const QString kLastSuccessKey = QStringLiteral("sync.lastSuccess");
const QString kRetryKey = QStringLiteral("sync.retryNotBefore");
const QString kAccountKey = QStringLiteral("sync.icloud.account");

constexpr std::chrono::seconds kDebounce{3};
constexpr std::chrono::seconds kTimerPeriod{60};

std::optional<QDateTime> storedDate(const platform::UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.value(key);
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime at = value.toDateTime();
    return at.isValid() ? std::optional(at) : std::nullopt;
}

}  // namespace

struct PlannerSyncCoordinator::CredentialTurn {
    QPointer<PlannerSyncCoordinator> owner;
    ~CredentialTurn()
    {
        if (owner) {
            owner->m_credentialBusy = false;
            emit owner->credentialsIdle();
        }
    }
};

PlannerSyncCoordinator::PlannerSyncCoordinator(platform::UserDefaults& defaults, SyncServices services,
                                               QObject* parent)
    : PlannerSyncObservable(parent),
      m_defaults(defaults),
      m_services(std::move(services)),
      m_local(m_services.documentPath.isEmpty() ? SyncServices::defaultDocumentPath() : m_services.documentPath)
{
    if (!m_services.scheduler)
        m_services.scheduler = std::make_shared<QtSyncScheduler>();
    if (!m_services.clock)
        m_services.clock = &platform::Clock::system();

    // 1–2: creation values, then the stored service and repository.
    setStatusMessage(tr("Sync is off. Your planner stays on this device."));
    setMode(plannerSyncModeFromRawValue(m_defaults.string(kModeKey)).value_or(PlannerSyncMode::disabled));
    setGithub({m_defaults.string(kOwnerKey), m_defaults.string(kRepositoryKey)});

    // 3: the device's identifier, written back at every start.
    m_deviceID = m_defaults.string(kDeviceKey);
    if (m_deviceID.isEmpty())
        m_deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    {
        // (One the settings file holds once it can be read stands over one made here.)
        const platform::UserDefaults::SettingDefaults own(m_defaults);
        m_defaults.set(kDeviceKey, m_deviceID);
    }

    // 5: dates only when they are dates.
    setLastSync(storedDate(m_defaults, kLastSuccessKey));
    m_retryNotBefore = storedDate(m_defaults, kRetryKey);

    // 6: load or create the local copy, finish an interrupted write-back, catch up on edits; the
    // reading, the capture and the encoding in the background when asked for (and no write-back
    // is waiting to be finished, which changes the settings).
    // Through a watcher the coordinator owns: a finish that comes after the coordinator has gone
    // is never delivered.
    connect(&m_start, &QFutureWatcherBase::finished, this, [this] { finishStart(m_start.result(), false); });
    if (m_services.startInBackground && !QFileInfo::exists(m_local.journalPath())) {
        beginStart();
    } else if (!loadOrCreate()) {
        startFailed();
    }

    // 8–9.
    refreshTokenStatus();
    if (mode() != PlannerSyncMode::disabled && !hasError())
        setStatusMessage(tr("Waiting to sync. Local changes are saved on this device."));

    connect(&m_capture, &QFutureWatcherBase::finished, this, [this] { finishCapture(m_capture.result(), false); });
    connect(&m_captureCommit, &QFutureWatcherBase::finished, this, [this] { finishCaptureCommit(false); });

    // 10: only the synced roots matter; a burst of writes in one turn is captured once.
    connect(&m_defaults, &platform::UserDefaults::changed, this, [this](const QString& key) {
        if (SyncSchema::keys().contains(key))
            scheduleCapture();
    });
    // What waited for the settings to be stored goes on once they are.
    connect(&m_defaults, &platform::UserDefaults::writeStateChanged, this, [this] {
        if (!m_defaults.writeFailure())
            settingsStored();
    });
}

PlannerSyncCoordinator::~PlannerSyncCoordinator()
{
    // A running exchange stops at its next step without touching what is gone.
    if (m_syncTask)
        m_syncTask->cancel();
    // Settings that an exchange is writing on the pool are written whole first.
    m_flush.waitForFinished();
    // The start's capture is not lost, however soon the coordinator goes.
    if (m_starting) {
        m_start.disconnect(this);
        m_start.waitForFinished();
        finishStart(m_start.result(), true);
    }
    // Nor is an edit's.
    if (m_committingCapture) {
        m_captureCommit.disconnect(this);
        m_captureCommit.waitForFinished();
        finishCaptureCommit(true);
    } else if (m_capturing) {
        m_capture.disconnect(this);
        m_capture.waitForFinished();
        finishCapture(m_capture.result(), true);
    }
}

void PlannerSyncCoordinator::beginStart()
{
    auto work = std::make_shared<StartWork>(m_local, storedRoots(), m_deviceID, now());
    m_starting = true;
    m_start.setFuture(QtConcurrent::run(platform::backgroundWorkPool(), [work] {
        prepareStart(*work);
        return work;
    }));
}

struct PlannerSyncCoordinator::DocumentWork {
    QList<QVariant> stored;  // the synced roots' texts when the work began
    QString deviceID;
    QDateTime now;
    ParsedRoots parsedRoots;
    std::shared_ptr<SyncRecordTexts> recordTexts;

    SyncResult<> outcome;
    std::shared_ptr<const SyncDocument> document;
    SyncLocalStore::Prepared file;
};

struct PlannerSyncCoordinator::StartWork : DocumentWork {
    StartWork(SyncLocalStore local, QList<QVariant> stored, QString deviceID, QDateTime now) : local(std::move(local))
    {
        this->stored = std::move(stored);
        this->deviceID = std::move(deviceID);
        this->now = std::move(now);
        recordTexts = std::make_shared<SyncRecordTexts>();
    }
    const SyncLocalStore local;
    bool captured = false;  // the document records edits made since it was last written
    std::shared_ptr<const SyncKnownRecords> knownRecords;
};

bool PlannerSyncCoordinator::loadOrCreate()
{
    if (m_local.documentExists()) {
        auto loaded = m_local.readDocument();
        if (!loaded)
            return false;
        setDocument(std::move(loaded).value());
    } else {
        const auto snapshot = readSnapshot();
        if (!snapshot)
            return false;
        SyncDocument baseline;
        if (!baseline.capture(snapshot.value(), m_deviceID, true, now()))
            return false;
        setDocument(std::move(baseline));
    }
    replayJournal();
    const auto captured = captureLocalChanges();
    if (!captured)
        return false;
    m_defaults.sync();
    // A capture that recorded something has just written this very document: writing it
    // again would put the same bytes on disk a second time.
    if (captured.value())
        return true;
    return writeLocalDocument(*m_document).ok();
}

SyncResult<> PlannerSyncCoordinator::recordAndPrepare(SyncDocument document,
                                                      const SyncDocument::CapturedChanges& changes, DocumentWork& work,
                                                      const QString& path)
{
    if (!changes.isEmpty()) {
        const auto recorded = document.record(changes, work.deviceID, false, work.now);
        if (!recorded)
            return recorded.failure();
    }
    const auto encoded = document.encodedUncapped(*work.recordTexts);
    if (!encoded)
        return encoded.failure();
    work.file = SyncLocalStore::prepare(path, encoded.value());
    if (!work.file.written)
        return work.file.written;
    work.document = std::make_shared<const SyncDocument>(std::move(document));
    return {};
}

// The same as loadOrCreate() without a journal, from copies, with the document's bytes written
// beside its place.
void PlannerSyncCoordinator::prepareStart(StartWork& work)
{
    work.outcome = [&work]() -> SyncResult<> {
        SyncDocument document;
        const bool exists = work.local.documentExists();
        if (exists) {
            auto loaded = work.local.readDocument();
            if (!loaded)
                return loaded.failure();
            document = std::move(loaded).value();
        }
        const auto snapshot = readSnapshot(work.stored, work.parsedRoots);
        if (!snapshot)
            return snapshot.failure();
        if (!exists) {
            // A new copy starts as a baseline of the stored values, in which the capture below
            // then finds nothing to record.
            const auto captured = document.capture(snapshot.value(), work.deviceID, true, work.now);
            if (!captured)
                return captured.failure();
        }
        const auto changes = document.changesFrom(snapshot.value());
        if (!changes)
            return changes.failure();
        work.captured = !changes.value().isEmpty();
        const auto prepared = recordAndPrepare(std::move(document), changes.value(), work, work.local.documentPath());
        if (prepared)
            work.knownRecords = work.recordTexts->known();
        return prepared;
    }();
}

void PlannerSyncCoordinator::finishStart(const std::shared_ptr<StartWork>& work, bool ending)
{
    // (A start waiting to be made again has nothing to finish.)
    if (!m_starting || m_startWhenStored)
        return;
    m_starting = false;
    // Nothing read a root while the start ran: captures waited for it.
    m_parsedRoots = std::move(work->parsedRoots);
    m_recordTexts = std::move(work->recordTexts);
    m_knownRecords = std::move(work->knownRecords);
    SyncResult<> finished = work->outcome;
    if (finished) {
        // The settings reach the disk before the document that records them (see
        // captureLocalChanges).
        m_defaults.sync();
        if (work->captured && syncedSettingsUnsaved()) {
            // Edits that cannot be stored are not recorded: the start is made again once they are
            // stored, and captures and exchanges wait for it.
            SyncLocalStore::discardPrepared(work->file);
            m_starting = !ending;
            m_startWhenStored = !ending;
            return;
        }
        if (work->captured)
            checkpoint(SyncCheckpoint::captureFlushed);
        finished = SyncLocalStore::commitPrepared(work->file);
    }
    if (!finished) {
        SyncLocalStore::discardPrepared(work->file);
        startFailed();
        return;
    }
    setDocument(std::move(work->document));
    m_lastCapture = CaptureMemo{std::move(work->stored), m_documentVersion};
    if (ending)
        return;
    if (std::exchange(m_captureAfterStart, false))
        localDataChanged();
    if (std::exchange(m_syncAfterStart, false))
        syncNow();
}

void PlannerSyncCoordinator::startFailed()
{
    // 7: the file and the settings are left as they are; only the switch goes off.
    m_storageIsReady = false;
    setDocument(SyncDocument());
    setMode(PlannerSyncMode::disabled);
    m_defaults.set(kModeKey, rawValue(PlannerSyncMode::disabled));
    report(SyncFailure::message(
        tr("Local sync history or planner data could not be read or saved. Sync is off and existing data has "
           "been kept. Check available device storage before trying again.")));
}

QString PlannerSyncCoordinator::tokenAccount(const GitHubSyncConfiguration& configuration)
{
    return QStringLiteral("github:") + configuration.owner.toLower() + QLatin1Char('/')
           + configuration.repository.toLower();
}

QDateTime PlannerSyncCoordinator::now() const
{
    return m_services.clock->now();
}

void PlannerSyncCoordinator::checkpoint(SyncCheckpoint point) const
{
    if (m_services.checkpoint)
        m_services.checkpoint(point);
}

void PlannerSyncCoordinator::scheduleCapture()
{
    if (m_capturePending)
        return;
    m_capturePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_capturePending = false;
            localDataChanged();
        },
        Qt::QueuedConnection);
}

void PlannerSyncCoordinator::localDataChanged()
{
    if (!m_storageIsReady)
        return;
    if (m_starting || m_capturing || m_flushing) {
        m_captureAfterStart = true;
        return;
    }
    // While the settings cannot be written, what they hold now is not recorded: the copy would
    // hold edits that quitting without saving then loses, and the next capture would send their
    // deletion.
    if (m_defaults.writeFailure() && syncedSettingsUnsaved()) {
        m_captureWhenStored = true;
        return;
    }
    if (m_services.captureInBackground && !m_syncTask) {
        QList<QVariant> stored = storedRoots();
        if (m_lastCapture && m_lastCapture->documentVersion == m_documentVersion && m_lastCapture->stored == stored)
            return;
        startCapture(std::move(stored));
        return;
    }
    afterCapture(captureLocalChanges());
}

void PlannerSyncCoordinator::afterCapture(const SyncResult<bool>& captured)
{
    if (!captured) {
        const QString before = statusMessage();
        const bool errorBefore = hasError();
        report(captured.failure());
        if (!m_captureFailure)
            m_captureFailure = CaptureFailure{{}, before, errorBefore};
        m_captureFailure->failureText = statusMessage();
        return;
    }
    // Saved again: the page no longer says it could not be (unless something newer is shown).
    if (const auto failure = std::exchange(m_captureFailure, std::nullopt);
        failure && statusMessage() == failure->failureText) {
        setStatusMessage(failure->statusBefore);
        setHasError(failure->errorBefore);
    }
    if (!captured.value() || mode() == PlannerSyncMode::disabled)
        return;
    if (!isSyncing())
        setStatusMessage(tr("Changes saved locally. Waiting to sync."));
    if (m_debounceTask)
        m_debounceTask->cancel();
    QPointer<PlannerSyncCoordinator> self(this);
    m_debounceTask = m_services.scheduler->after(kDebounce, [self] {
        if (self && self->m_isActive)
            self->syncNow();
    });
}

SyncResult<> PlannerSyncCoordinator::writeLocalDocument(const SyncDocument& document)
{
    const auto encoded = document.encodedUncapped(*m_recordTexts);
    if (!encoded)
        return encoded.failure();
    return m_local.writeDocument(encoded.value());
}

void PlannerSyncCoordinator::setDocument(SyncDocument document)
{
    setDocument(std::make_shared<const SyncDocument>(std::move(document)));
}

void PlannerSyncCoordinator::setDocument(std::shared_ptr<const SyncDocument> document)
{
    platform::releaseInBackground(std::exchange(m_document, std::move(document)));
    ++m_documentVersion;
}

void PlannerSyncCoordinator::rememberParsedRoot(const QString& key, ParsedRoot root) const
{
    rememberParsedRoot(m_parsedRoots, key, std::move(root));
}

void PlannerSyncCoordinator::rememberParsedRoot(ParsedRoots& parsed, const QString& key, ParsedRoot root)
{
    // The reading it replaces (thousands of values for a long task list) is freed off the main
    // thread.
    if (auto old = parsed.find(key); old != parsed.end())
        platform::releaseInBackground(std::exchange(old.value(), std::move(root)));
    else
        parsed.insert(key, std::move(root));
}

SyncResult<bool> PlannerSyncCoordinator::captureLocalChanges()
{
    // The texts that were last captured into this very document: nothing to record.
    QList<QVariant> stored = storedRoots();
    if (m_lastCapture && m_lastCapture->documentVersion == m_documentVersion && m_lastCapture->stored == stored)
        return false;
    const auto snapshot = readSnapshot(stored);
    if (!snapshot)
        return snapshot.failure();
    // Most captures find nothing: the document is copied only when there is something to record.
    const auto changes = m_document->changesFrom(snapshot.value());
    if (!changes)
        return changes.failure();
    if (changes.value().isEmpty()) {
        m_lastCapture = CaptureMemo{std::move(stored), m_documentVersion};
        return false;
    }
    SyncDocument copy = *m_document;
    const auto changed = copy.record(changes.value(), m_deviceID, false, now());
    if (!changed)
        return changed.failure();
    // The settings that hold the edits reach the disk before the document that records them:
    // a document ahead of its settings would make the next start capture the old values again
    // as newer edits.
    m_defaults.sync();
    if (syncedSettingsUnsaved()) {
        m_captureWhenStored = true;
        return false;
    }
    checkpoint(SyncCheckpoint::captureFlushed);
    const auto written = writeLocalDocument(copy);
    if (!written)
        return written.failure();
    setDocument(std::move(copy));
    // Capturing is idempotent: the same texts captured again into the result record nothing.
    m_lastCapture = CaptureMemo{std::move(stored), m_documentVersion};
    return true;
}

// Its document stays null when there was nothing to record.
struct PlannerSyncCoordinator::CaptureWork : DocumentWork {
    std::shared_ptr<const SyncDocument> base;
    quint64 baseVersion = 0;
    QString documentPath;
};

void PlannerSyncCoordinator::startCapture(QList<QVariant> stored)
{
    auto work = std::make_shared<CaptureWork>();
    work->stored = std::move(stored);
    work->base = m_document;
    work->baseVersion = m_documentVersion;
    work->deviceID = m_deviceID;
    work->now = now();
    work->documentPath = m_local.documentPath();
    // Lent to the work and taken back: nothing else reads them until it is done (captures and
    // exchanges wait for it).
    work->parsedRoots = std::exchange(m_parsedRoots, {});
    work->recordTexts = std::exchange(m_recordTexts, std::make_shared<SyncRecordTexts>());
    m_capturing = true;
    m_capture.setFuture(QtConcurrent::run(platform::backgroundWorkPool(), [work] {
        prepareCapture(*work);
        return work;
    }));
}

// The same as captureLocalChanges() from copies, with the document's bytes written beside its
// place.
void PlannerSyncCoordinator::prepareCapture(CaptureWork& work)
{
    work.outcome = [&work]() -> SyncResult<> {
        const auto snapshot = readSnapshot(work.stored, work.parsedRoots);
        if (!snapshot)
            return snapshot.failure();
        const auto changes = work.base->changesFrom(snapshot.value(), work.recordTexts.get());
        if (!changes)
            return changes.failure();
        if (changes.value().isEmpty())
            return {};
        return recordAndPrepare(*work.base, changes.value(), work, work.documentPath);
    }();
}

void PlannerSyncCoordinator::finishCapture(const std::shared_ptr<CaptureWork>& work, bool ending)
{
    if (!m_capturing)
        return;
    m_parsedRoots = std::move(work->parsedRoots);
    m_recordTexts = std::move(work->recordTexts);
    platform::releaseInBackground(std::move(work->base));
    SyncResult<bool> captured = false;
    if (m_documentVersion != work->baseVersion) {
        // Made from a document since replaced: made again from the new one.
        SyncLocalStore::discardPrepared(work->file);
        m_captureAfterStart = true;
        captured = false;
    } else if (!work->outcome) {
        SyncLocalStore::discardPrepared(work->file);
        captured = work->outcome.failure();
    } else if (work->document && !ending) {
        // The settings reach the disk before the document that records them (see
        // captureLocalChanges). Both wait on the disk: they are written on the pool, and the
        // capture lasts until they are.
        m_committingCapture = work;
        m_captureCommit.setFuture(QtConcurrent::run(
            platform::backgroundWorkPool(),
            [flush = m_defaults.flushOnAnyThread(), reached = m_services.checkpoint, file = work->file] {
                CaptureCommit commit;
                commit.flushed = flush([&] {
                    if (reached)
                        reached(SyncCheckpoint::captureFlushed);
                    commit.committed = SyncLocalStore::commitPrepared(file);
                });
                return commit;
            }));
        return;
    } else if (work->document) {
        captured = putCaptureInPlace(*work, CaptureCommit{});
    } else {
        m_lastCapture = CaptureMemo{std::move(work->stored), m_documentVersion};
    }
    endCapture(captured, ending);
}

SyncResult<bool> PlannerSyncCoordinator::putCaptureInPlace(CaptureWork& work, CaptureCommit commit)
{
    if (!commit.flushed) {
        m_defaults.sync();
        if (syncedSettingsUnsaved()) {
            SyncLocalStore::discardPrepared(work.file);
            m_captureWhenStored = true;
            return false;
        }
        checkpoint(SyncCheckpoint::captureFlushed);
        commit.committed = SyncLocalStore::commitPrepared(work.file);
    }
    if (!commit.committed) {
        SyncLocalStore::discardPrepared(work.file);
        return commit.committed.failure();
    }
    setDocument(std::move(work.document));
    m_lastCapture = CaptureMemo{std::move(work.stored), m_documentVersion};
    return true;
}

void PlannerSyncCoordinator::finishCaptureCommit(bool ending)
{
    const std::shared_ptr<CaptureWork> work = std::exchange(m_committingCapture, nullptr);
    if (!work)
        return;
    endCapture(putCaptureInPlace(*work, m_captureCommit.result()), ending);
}

void PlannerSyncCoordinator::endCapture(const SyncResult<bool>& captured, bool ending)
{
    m_capturing = false;
    if (ending)
        return;
    afterCapture(captured);
    if (std::exchange(m_captureAfterStart, false))
        localDataChanged();
    if (std::exchange(m_syncAfterStart, false))
        syncNow();
}

void PlannerSyncCoordinator::setActive(bool active)
{
    m_isActive = active;
    if (m_timerTask) {
        m_timerTask->cancel();
        m_timerTask.reset();
    }
    if (active && mode() != PlannerSyncMode::disabled) {
        syncNow();
        startTimer();
    }
}

void PlannerSyncCoordinator::startTimer()
{
    QPointer<PlannerSyncCoordinator> self(this);
    m_timerTask = m_services.scheduler->after(kTimerPeriod, [self] {
        if (!self || !self->m_isActive || self->mode() == PlannerSyncMode::disabled)
            return;
        self->syncNow();
        self->startTimer();
    });
}

void PlannerSyncCoordinator::syncNow()
{
    if (mode() == PlannerSyncMode::disabled || !m_storageIsReady || m_syncTask
        || (m_retryNotBefore && now() < *m_retryNotBefore))
        return;
    if (m_starting || m_capturing) {
        m_syncAfterStart = true;
        return;
    }
    if (m_defaults.writeFailure() && syncedSettingsUnsaved()) {
        m_syncWhenStored = true;
        report(unsavedSettingsFailure());
        return;
    }
    if (m_debounceTask)
        m_debounceTask->cancel();
    const qint64 generation = m_generation;
    setSyncing(true);
    setHasError(false);
    setStatusMessage(tr("Syncing with %1\u2026").arg(title(mode())));
    SyncCancelToken cancel;
    m_syncTask = cancel;
    exchange(QPointer<PlannerSyncCoordinator>(this), generation, cancel);
}

void PlannerSyncCoordinator::disable()
{
    ++m_generation;
    m_syncAfterStart = false;
    if (m_syncTask) {
        m_syncTask->cancel();
        m_syncTask.reset();
    }
    if (m_debounceTask)
        m_debounceTask->cancel();
    if (m_timerTask)
        m_timerTask->cancel();
    setMode(PlannerSyncMode::disabled);
    m_defaults.set(kModeKey, rawValue(PlannerSyncMode::disabled));
    setSyncing(false);
    setHasError(false);
    setStatusMessage(tr("Sync is off. Local data and existing cloud copies are kept."));
}

void PlannerSyncCoordinator::enable(PlannerSyncMode newMode)
{
    if (!m_storageIsReady) {
        report(SyncFailure::message(tr("Local sync storage is unavailable. Restart the app after checking device "
                                       "storage.")));
        return;
    }
    setMode(newMode);
    m_defaults.set(kModeKey, rawValue(newMode));
    setLastSync(std::nullopt);
    m_defaults.remove(kLastSuccessKey);
    setRetryNotBefore(std::nullopt);
    setActive(m_isActive);
}

void PlannerSyncCoordinator::enableICloud()
{
    disable();
    m_defaults.remove(kAccountKey);
    enable(PlannerSyncMode::iCloud);
}

QCoro::Task<std::shared_ptr<PlannerSyncCoordinator::CredentialTurn>> PlannerSyncCoordinator::credentialTurn()
{
    QPointer<PlannerSyncCoordinator> self(this);
    while (self && self->m_credentialBusy)
        co_await platform::nextEmission(self.data(), &PlannerSyncCoordinator::credentialsIdle);
    if (!self)
        co_return std::shared_ptr<CredentialTurn>();
    self->m_credentialBusy = true;
    co_return std::make_shared<CredentialTurn>(CredentialTurn{self});
}

QCoro::Task<bool> PlannerSyncCoordinator::enableGitHub(QString owner, QString repository, QString token)
{
    QPointer<PlannerSyncCoordinator> self(this);
    const auto turn = co_await credentialTurn();
    if (!turn || !self)
        co_return false;
    // A disable() while the secret store is asked overtakes this enable: it then stops quietly.
    const qint64 generation = m_generation;
    const GitHubSyncConfiguration configuration{owner.trimmed(), repository.trimmed()};
    if (!configuration.isValid()) {
        report(SyncFailure::configuration());
        co_return false;
    }
    if (!m_services.tokens) {
        report(SyncFailure::configuration());
        co_return false;
    }
    const QString account = tokenAccount(configuration);
    const QString trimmedToken = token.trimmed();
    if (!trimmedToken.isEmpty()) {
        const auto saved = co_await m_services.tokens->save(trimmedToken, account);
        if (!self || m_generation != generation)
            co_return false;
        if (!saved) {
            report(saved.failure());
            co_return false;
        }
    }
    const auto read = co_await m_services.tokens->read(account);
    if (!self || m_generation != generation)
        co_return false;
    if (!read) {
        report(read.failure());
        co_return false;
    }
    if (!read.value()) {
        report(SyncFailure::configuration());
        co_return false;
    }
    disable();
    setGithub(configuration);
    m_defaults.set(kOwnerKey, configuration.owner);
    m_defaults.set(kRepositoryKey, configuration.repository);
    // The token of this very account was just read back: that is what a status refresh finds.
    ++m_tokenStatusRequest;
    setHasSavedToken(true);
    enable(PlannerSyncMode::github);
    co_return true;
}

QCoro::Task<> PlannerSyncCoordinator::forgetGitHubToken()
{
    QPointer<PlannerSyncCoordinator> self(this);
    const auto turn = co_await credentialTurn();
    if (!turn || !self)
        co_return;
    if (mode() == PlannerSyncMode::github)
        disable();
    if (!m_services.tokens)
        co_return;
    const QString account = tokenAccount(github());
    const auto removed = co_await m_services.tokens->remove(account);
    if (!self)
        co_return;
    if (!removed) {
        report(removed.failure());
        co_return;
    }
    co_await refreshTokenStatus();
}

QCoro::Task<> PlannerSyncCoordinator::refreshTokenStatus()
{
    QPointer<PlannerSyncCoordinator> self(this);
    const quint64 request = ++m_tokenStatusRequest;
    // No token can have been saved for a repository that was never accepted: the secret store
    // is not asked (it may have to prompt) when sync with GitHub was never set up.
    if (!github().isValid() || !m_services.tokens) {
        setHasSavedToken(false);
        co_return;
    }
    const QString account = tokenAccount(github());
    const auto read = co_await m_services.tokens->read(account);
    if (!self || request != m_tokenStatusRequest)
        co_return;
    setHasSavedToken(read.ok() && read.value().has_value());
}

void PlannerSyncCoordinator::report(const SyncFailure& failure)
{
    setHasError(true);
    setStatusMessage(failure.errorDescription());
    if (failure.kind() == SyncFailure::Case::retryLater)
        setRetryNotBefore(now().addMSecs(qint64(failure.seconds() * 1000)));
}

void PlannerSyncCoordinator::setRetryNotBefore(std::optional<QDateTime> at)
{
    m_retryNotBefore = std::move(at);
    if (m_retryNotBefore)
        m_defaults.set(kRetryKey, *m_retryNotBefore);
    else
        m_defaults.remove(kRetryKey);
}
