// One exchange as the coordinator runs it, and where it meets the planner's settings: reading
// the eight synced roots, and checking a merged state with the planner's own readers before it
// is written back.
#include <QCoreApplication>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/background_task.h"
#include "platform/foundation/background_work.h"
#include "sync/model/sync_schema.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_list_reading.h"

namespace {

const QString kScheduleKey = QStringLiteral("savedSchedule");
const QString kTasksKey = QStringLiteral("todoItems");
const QString kExclusionsKey = QStringLiteral("classTimeExclusions");
const QString kExclusionsVersionKey = QStringLiteral("timeExclusionDefaultsVersion");
const QString kICloudAccountKey = QStringLiteral("sync.icloud.account");
const QString kLastSyncSuccessKey = QStringLiteral("sync.lastSuccess");

// The failure that ends an exchange overtaken by disable(); never shown.
SyncFailure overtaken()
{
    return SyncFailure::message(QStringLiteral("cancelled"));
}

// Tells the coordinator when the remote copy has arrived and when it has been replaced.
class CheckpointBackend final : public SyncBackend {
public:
    CheckpointBackend(std::shared_ptr<SyncBackend> inner, std::function<void(SyncCheckpoint)> checkpoint)
        : m_inner(std::move(inner)), m_checkpoint(std::move(checkpoint))
    {
    }
    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        auto inner = m_inner;
        auto result = co_await inner->fetch();
        if (result)
            m_checkpoint(SyncCheckpoint::fetched);
        co_return result;
    }
    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) override
    {
        auto inner = m_inner;
        auto result = co_await inner->save(std::move(document), std::move(revision));
        if (result)
            m_checkpoint(SyncCheckpoint::uploaded);
        co_return result;
    }
    QCoro::Task<SyncResult<>> saveShared(std::shared_ptr<const SyncDocument> document, std::optional<QString> revision,
                                         QByteArray encoded) override
    {
        auto inner = m_inner;
        auto result = co_await inner->saveShared(std::move(document), std::move(revision), std::move(encoded));
        if (result)
            m_checkpoint(SyncCheckpoint::uploaded);
        co_return result;
    }

private:
    std::shared_ptr<SyncBackend> m_inner;
    std::function<void(SyncCheckpoint)> m_checkpoint;
};

}  // namespace

QCoro::Task<> PlannerSyncCoordinator::exchange(QPointer<PlannerSyncCoordinator> self, qint64 generation,
                                               SyncCancelToken cancel)
{
    if (!self)
        co_return;
    std::shared_ptr<SyncBackend> backend;
    std::optional<SyncFailure> failure;
    switch (self->mode()) {
    case PlannerSyncMode::disabled:
        co_return;
    case PlannerSyncMode::iCloud:
        if (self->m_services.makeICloudBackend)
            backend = self->m_services.makeICloudBackend();
        break;
    case PlannerSyncMode::github: {
        const GitHubSyncConfiguration configuration = self->github();
        if (!self->m_services.tokens) {
            failure = SyncFailure::credentials();
            break;
        }
        const QString account = tokenAccount(configuration);
        const auto token = co_await self->m_services.tokens->read(account);
        if (!self)
            co_return;
        if (!token)
            failure = token.failure();
        else if (!token.value())
            failure = SyncFailure::credentials();
        else if (self->m_services.makeGitHubBackend)
            backend = self->m_services.makeGitHubBackend(configuration, *token.value());
        break;
    }
    }
    if (!backend && !failure)
        failure = SyncFailure::message(tr("This sync service is not available in this build."));

    if (backend) {
        backend->setKnownRecords(self->m_knownRecords);
        if (self->m_services.checkpoint)
            backend = std::make_shared<CheckpointBackend>(backend, self->m_services.checkpoint);
        PlannerSyncCoordinator* raw = self.data();
        // The callbacks run only while the coordinator lives: its destructor cancels, and the loop
        // checks for that after every wait before calling back.
        SyncExchange::SharedCurrent current = [raw, generation, cancel] { return raw->current(generation, cancel); };
        SyncExchange::AwaitedAccept accept = [raw, generation, cancel](SyncExchange::SharedDocument merged,
                                                                       std::optional<QString> account) {
            return raw->accept(std::move(merged), std::move(account), generation, cancel);
        };
        // Built before it is awaited: GCC 12 destroys some temporaries of an awaited call twice
        // when the call finishes without suspending (the token's count then drops to zero early).
        auto run = SyncExchange::run(backend, raw->m_deviceID, std::move(current), std::move(accept), cancel,
                                     raw->m_services.clock);
        const SyncOutcome outcome = co_await std::move(run);
        if (!self)
            co_return;
        if (outcome.kind == SyncOutcome::Kind::failed)
            failure = outcome.failure;
        else if (outcome.kind == SyncOutcome::Kind::finished) {
            if (const auto checked = self->checkGeneration(generation, cancel); !checked)
                failure = checked.failure();
        }
    }

    const bool current = !cancel.isCancelled() && self->m_generation == generation;
    if (current) {
        if (failure) {
            if (failure->kind() == SyncFailure::Case::accountChanged) {
                self->disable();
                self->report(*failure);
                co_return;  // disable() has cleared the running exchange
            }
            self->report(*failure);
        } else {
            const QDateTime at = self->now();
            self->setLastSync(at);
            self->m_defaults.set(kLastSyncSuccessKey, at);
            self->setStatusMessage(tr("Up to date with %1.").arg(title(self->mode())));
            self->setHasError(false);
        }
        self->setSyncing(false);
        self->m_syncTask.reset();
    }
}

SyncResult<> PlannerSyncCoordinator::checkGeneration(qint64 generation, const SyncCancelToken& cancel) const
{
    if (cancel.isCancelled() || m_generation != generation || mode() == PlannerSyncMode::disabled) {
        cancel.cancel();
        return overtaken();
    }
    return {};
}

SyncResult<std::shared_ptr<const SyncDocument>> PlannerSyncCoordinator::current(qint64 generation,
                                                                                 const SyncCancelToken& cancel)
{
    if (const auto checked = checkGeneration(generation, cancel); !checked)
        return checked.failure();
    const auto captured = captureLocalChanges();
    if (!captured)
        return captured.failure();
    // Edits that cannot be stored are neither captured nor sent; the exchange comes back once
    // they are stored.
    if (m_captureWhenStored && syncedSettingsUnsaved()) {
        m_syncWhenStored = true;
        return unsavedSettingsFailure();
    }
    m_mergeBase = m_lastCapture;
    return m_document;
}

QCoro::Task<SyncResult<SyncExchange::Acceptance>> PlannerSyncCoordinator::accept(std::shared_ptr<const SyncDocument> merged,
                                                             std::optional<QString> accountID, qint64 generation,
                                                             SyncCancelToken cancel)
{
    if (const auto checked = checkGeneration(generation, cancel); !checked)
        co_return checked.failure();
    if (accountID) {
        const QVariant stored = m_defaults.value(kICloudAccountKey);
        if (stored.typeId() == QMetaType::QString && stored.toString() != *accountID)
            co_return SyncFailure::accountChanged();
        m_defaults.set(kICloudAccountKey, *accountID);
    }

    // The texts, their checks and every byte to be written are made on the thread pool, from
    // copies; the caches it updates are lent to it and taken back.
    PlannerSyncWriteBack::Input input;
    input.merged = merged;
    input.passedTasks = m_passedTasks;
    input.readableStoredTasks = m_readableStoredTasks;
    input.recordTexts = std::exchange(m_recordTexts, std::make_shared<SyncRecordTexts>());
    input.taskTexts = std::exchange(m_taskTexts, {});
    input.stored = storedRoots();
    input.storedTasks = storedTasks();
    input.journalPath = m_local.journalPath();
    input.documentPath = m_local.documentPath();
    QPointer<PlannerSyncCoordinator> self(this);
    auto preparing = platform::inBackground([input = std::move(input)]() mutable {
        return PlannerSyncWriteBack::prepare(std::move(input));
    });
    PlannerSyncWriteBack::Plan plan = co_await std::move(preparing);
    const auto discard = [&plan] {
        SyncLocalStore::discardPrepared(plan.journal);
        SyncLocalStore::discardPrepared(plan.document);
    };
    if (!self) {
        discard();
        co_return overtaken();
    }
    m_recordTexts = std::move(plan.recordTexts);
    m_taskTexts = std::move(plan.taskTexts);
    m_knownRecords = std::move(plan.knownRecords);
    m_passedTasks = std::move(plan.passedTasks);
    m_readableStoredTasks = std::move(plan.readableStoredTasks);
    if (const auto checked = checkGeneration(generation, cancel); !checked) {
        discard();
        co_return checked.failure();
    }
    if (!plan.texts)
        co_return plan.texts.failure();
    // Settings that changed while the work ran are not in the merge: it is made again.
    if (!m_mergeBase || m_mergeBase->documentVersion != m_documentVersion || storedRoots() != m_mergeBase->stored) {
        discard();
        co_return SyncExchange::Acceptance{false, {}};
    }

    // From here to the settings' write nothing else runs: no edit can fall between the journal,
    // the local copy and the settings.
    const SettingsTexts& texts = plan.texts.value();
    checkpoint(SyncCheckpoint::merged);
    if (plan.encodingFailure)
        co_return *plan.encodingFailure;
    // The journal makes the three writes below one step: a run stopped between them is finished
    // from it at the next start, so the document is never ahead of the settings.
    SyncResult<> journaled;
    {
        // Not while the journal of an exchange before is being removed (see below).
        QMutexLocker journalLock(&m_journalLock);
        journaled = SyncLocalStore::commitPrepared(plan.journal);
    }
    if (!journaled) {
        SyncLocalStore::discardPrepared(plan.document);
        co_return journaled.failure();
    }
    checkpoint(SyncCheckpoint::journalWritten);
    if (const auto written = SyncLocalStore::commitPrepared(plan.document); !written) {
        m_local.removeJournal();
        co_return written.failure();
    }
    checkpoint(SyncCheckpoint::documentWritten);
    setDocument(std::move(merged));
    apply(texts, plan.verdicts);
    for (PlannerSyncWriteBack::Remembered& remembered : plan.remembered)
        rememberParsedRoot(remembered.key, {std::move(remembered.text), std::move(remembered.value), {},
                                            std::move(remembered.list)});
    // Capturing the texts just written into the document just taken records nothing: the
    // capture that follows finds them already captured.
    if (plan.captureRecordsNothing) {
        QList<QVariant> stored = storedRoots();
        const QStringList& keys = SyncSchema::keys();
        bool written = true;
        for (qsizetype k = 0; k < keys.size() && written; ++k)
            written = stored[k].typeId() == QMetaType::QString && stored[k].toString() == texts.value(keys[k]);
        if (written)
            m_lastCapture = CaptureMemo{std::move(stored), m_documentVersion};
    }
    // The settings file's write and the journal's removal wait on the disk: they run on the pool,
    // while this exchange holds off other exchanges, and captures wait for them: an edit made
    // meanwhile is written with the settings, as any edit is a turn after it is made, and is
    // captured once the journal is gone.
    m_flushing = true;
    m_flush = QtConcurrent::run(platform::backgroundWorkPool(),
                                [flush = m_defaults.flushOnAnyThread(), reached = m_services.checkpoint,
                                 local = m_local, journalLock = &m_journalLock] {
                                    QMutexLocker lock(journalLock);
                                    return flush([&] {
                                        if (reached)
                                            reached(SyncCheckpoint::flushed);
                                        local.removeJournal();
                                    });
                                });
    QFuture<bool> flushing = m_flush;
    const bool flushedThere = co_await flushing;
    if (!self)
        co_return overtaken();
    m_flushing = false;
    if (!flushedThere) {
        m_defaults.sync();
        checkpoint(SyncCheckpoint::flushed);
        // Settings that could not be written keep the journal, which the next start finishes,
        // until they are written: the document already records them.
        if (syncedSettingsUnsaved())
            m_journalWhenStored = true;
        else
            m_local.removeJournal();
    }
    if (std::exchange(m_captureAfterStart, false))
        localDataChanged();
    co_return SyncExchange::Acceptance{true, std::move(plan.encoded)};
}

void PlannerSyncCoordinator::replayJournal()
{
    const auto journal = m_local.readJournal();
    if (!journal) {
        m_local.removeJournal();
        return;
    }
    // Checked again: this build's readers (and catalog) decide what may be written.
    const auto texts = PlannerSyncWriteBack::validatedSnapshot(journal->document.snapshot(), m_passedTasks);
    if (texts && m_local.writeDocument(journal->document)) {
        setDocument(journal->document);
        apply(texts.value());
        m_defaults.sync();
        if (syncedSettingsUnsaved()) {
            m_journalWhenStored = true;
            return;
        }
    }
    m_local.removeJournal();
}

bool PlannerSyncCoordinator::syncedSettingsUnsaved() const
{
    const QStringList unsaved = m_defaults.unsavedKeys();
    return std::any_of(unsaved.cbegin(), unsaved.cend(),
                       [](const QString& key) { return SyncSchema::keys().contains(key); });
}

SyncFailure PlannerSyncCoordinator::unsavedSettingsFailure()
{
    return SyncFailure::message(
        tr("Planner changes could not be saved on this device yet. Sync goes on once they are saved."));
}

void PlannerSyncCoordinator::settingsStored()
{
    if (std::exchange(m_startWhenStored, false)) {
        // Captures and exchanges still wait for the start, which now records what is stored.
        beginStart();
        return;
    }
    if (std::exchange(m_journalWhenStored, false)) {
        QMutexLocker journalLock(&m_journalLock);
        m_local.removeJournal();
    }
    if (std::exchange(m_captureWhenStored, false))
        localDataChanged();
    if (std::exchange(m_syncWhenStored, false))
        syncNow();
}

QList<QVariant> PlannerSyncCoordinator::storedRoots() const
{
    QList<QVariant> stored;
    stored.reserve(SyncSchema::keys().size());
    for (const QString& key : SyncSchema::keys())
        stored.append(m_defaults.value(key));
    return stored;
}

SyncResult<PlannerSyncCoordinator::Snapshot> PlannerSyncCoordinator::readSnapshot() const
{
    return readSnapshot(storedRoots());
}

SyncResult<PlannerSyncCoordinator::Snapshot> PlannerSyncCoordinator::readSnapshot(const QList<QVariant>& storedRoots) const
{
    return readSnapshot(storedRoots, m_parsedRoots);
}

SyncResult<PlannerSyncCoordinator::Snapshot> PlannerSyncCoordinator::readSnapshot(const QList<QVariant>& storedRoots,
                                                                              ParsedRoots& parsedRoots)
{
    Snapshot snapshot;
    for (qsizetype k = 0; k < SyncSchema::keys().size(); ++k) {
        const QString& key = SyncSchema::keys()[k];
        const QVariant& stored = storedRoots[k];
        QString text;
        if (!stored.isValid())
            text = SyncSchema::listKeys().contains(key) ? QStringLiteral("[]") : QString();
        else if (stored.typeId() == QMetaType::QString)
            text = stored.toString();
        else
            text = QStringLiteral("\x01");  // a list or a number where a text belongs: not JSON
        if (text.isEmpty())
            continue;
        // A text read before gives the same value again; a list edited since is read again
        // only where the edit touched it.
        const auto before = parsedRoots.constFind(key);
        if (before != parsedRoots.cend() && before->text == text) {
            snapshot[key] = before->value;
            continue;
        }
        if (before != parsedRoots.cend() && before->list) {
            if (auto reading = SyncListReading::reread(before->text, *before->list, text)) {
                SyncJSON value = PlannerSyncWriteBack::capturedValue(key, reading->value);
                rememberParsedRoot(parsedRoots, key, {text, value, {}, std::move(reading)});
                snapshot[key] = std::move(value);
                continue;
            }
        }
        QJsonDocument qtParsed;
        const auto parsed = SyncJSON::parse(text.toUtf8(), &qtParsed);
        if (!parsed)
            return SyncFailure::message(tr("The data couldn’t be read because it isn’t in the correct format."));
        SyncJSON value = PlannerSyncWriteBack::capturedValue(key, *parsed);
        std::optional<SyncListReading> list;
        if (SyncSchema::listKeys().contains(key) && parsed->isArray()) {
            if (auto spans = SyncListReading::elementSpans(text); spans && spans->size() == parsed->toArray().size())
                list = SyncListReading{*parsed, std::move(*spans)};
        }
        rememberParsedRoot(parsedRoots, key, {text, value, std::move(qtParsed), std::move(list)});
        snapshot[key] = std::move(value);
    }
    return snapshot;
}

PlannerSyncWriteBack::StoredTasks PlannerSyncCoordinator::storedTasks() const
{
    const auto tasks = m_parsedRoots.constFind(kTasksKey);
    if (tasks == m_parsedRoots.cend())
        return {};
    return {tasks->text, tasks->parsed, tasks->parsed.isArray() || tasks->list.has_value(),
            tasks->list ? std::optional(tasks->list->spans) : std::nullopt};
}

void PlannerSyncCoordinator::apply(const SettingsTexts& texts, const QHash<QString, PlannerSyncWriteBack::Verdict>& verdicts)
{
    const QString oldSchedule = m_defaults.string(kScheduleKey);
    const QString newSchedule = texts.value(kScheduleKey);
    const PlannerSyncWriteBack::StoredTasks tasks = storedTasks();
    bool first = true;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const QVariant stored = m_defaults.value(it.key());
        if (stored.typeId() == QMetaType::QString && stored.toString() == it.value())
            continue;
        // A stored text that its reader could not read is kept beside the new one, never lost.
        const QString key = it.key();
        m_defaults.storeRecordText(key, it.value(), [&](const QString& text) {
            return PlannerSyncWriteBack::storedTextDecodes(key, text, verdicts, tasks);
        });
        if (first) {
            first = false;
            checkpoint(SyncCheckpoint::applying);
        }
    }
    if (!texts.isEmpty() && texts.contains(kExclusionsKey))
        m_defaults.set(kExclusionsVersionKey, 1);
    if (oldSchedule != newSchedule)
        raiseRemoteScheduleRevision();
}
