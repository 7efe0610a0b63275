#pragma once
// The one sync object of the application. It keeps a local copy of the sync document, captures
// every change of the eight synced planner settings into it (also while sync is off), and, while
// a service is chosen, exchanges it with that service: when the application becomes active,
// 3 seconds after the last local change, every 60 seconds while active and on "Sync now", never
// two at a time. Merged values come back through the settings store, so open screens follow.
//
// Crash safety: the document on disk is never ahead of the settings on disk. A capture flushes
// the settings before it writes the document; a write-back journals the merged document with its
// settings texts before writing either, and an interrupted write-back is finished at next start.
//
// An exchange's pure work (reading the remote copy, merging, checking the result with the
// planner's readers, encoding and writing the files beside their places) runs on the thread
// pool; the main thread puts the files in place and writes the settings in one step, and makes
// the merge again when the settings changed meanwhile.
//
// The start's work on the local copy (reading it or making it, capturing the edits made since
// and writing it again) runs on the thread pool too when the services ask for it: until it is
// done, captures and exchanges wait for it, and a coordinator that goes first waits for it and
// finishes it. An interrupted write-back to finish is always done before the constructor returns.
//
// An edit's capture runs on the thread pool the same way when the services ask for it (and no
// exchange is running, whose captures stay in its own steps): the main thread hands over the
// stored texts and the document, and puts the encoded copy in place after flushing the settings.
// Edits made meanwhile are captured together once it is done; exchanges wait for it; a
// coordinator that goes first waits for it and finishes it.
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QPointer>
#include <memory>
#include <optional>

#include "sync/model/sync_document.h"
#include "sync/planner_sync_observable.h"
#include "sync/planner_sync_write_back.h"
#include "sync/sync_list_reading.h"
#include "sync/sync_local_store.h"
#include "sync/sync_services.h"

namespace platform {
class UserDefaults;
}
class SyncScheduled;

class PlannerSyncCoordinator final : public PlannerSyncObservable {
    Q_OBJECT
public:
    explicit PlannerSyncCoordinator(platform::UserDefaults& defaults,
                                    SyncServices services = SyncServices::forApplication(),
                                    QObject* parent = nullptr);
    ~PlannerSyncCoordinator() override;

    // Whether the application is active; an active one syncs at once and then every minute.
    void setActive(bool active);
    bool isActive() const { return m_isActive; }

    void syncNow() override;
    void disable() override;
    void enableICloud() override;
    QCoro::Task<bool> enableGitHub(QString owner, QString repository, QString token) override;
    QCoro::Task<> forgetGitHubToken() override;

    // Re-reads whether a token is saved for the configured repository; a read failure counts as
    // no token and is not shown.
    QCoro::Task<> refreshTokenStatus();

    // For inspection: the local copy, whether it could be loaded and written, the device's
    // identifier in every stamp, and the time before which no exchange starts.
    const SyncDocument& document() const { return *m_document; }
    bool storageIsReady() const { return m_storageIsReady; }
    const QString& deviceID() const { return m_deviceID; }
    const std::optional<QDateTime>& retryNotBefore() const { return m_retryNotBefore; }
    const QString& documentPath() const { return m_local.documentPath(); }
    // Whether the start's work on the local copy is still running in the background.
    bool isStarting() const { return m_starting; }
    // Whether an edit's capture is running in the background.
    bool isCapturing() const { return m_capturing; }

    // The token's entry in the secret store: "github:" + owner + "/" + repository, lower case.
    static QString tokenAccount(const GitHubSyncConfiguration& configuration);

signals:
    void credentialsIdle();

private:
    using Snapshot = SyncJSON::Object;
    using SettingsTexts = QHash<QString, QString>;

    QDateTime now() const;
    void checkpoint(SyncCheckpoint point) const;

    void enable(PlannerSyncMode mode);
    void report(const SyncFailure& failure);
    void setRetryNotBefore(std::optional<QDateTime> at);
    void scheduleCapture();
    void localDataChanged();
    // What follows a capture made for an edit: its failure shown, or the exchange scheduled.
    void afterCapture(const SyncResult<bool>& captured);
    SyncResult<bool> captureLocalChanges();
    void startTimer();

    // One exchange.
    static QCoro::Task<> exchange(QPointer<PlannerSyncCoordinator> self, qint64 generation, SyncCancelToken cancel);
    SyncResult<> checkGeneration(qint64 generation, const SyncCancelToken& cancel) const;
    SyncResult<std::shared_ptr<const SyncDocument>> current(qint64 generation, const SyncCancelToken& cancel);
    // Writes a merged document back; not taken when the settings changed since `current` handed
    // out the copy that was merged.
    QCoro::Task<SyncResult<SyncExchange::Acceptance>> accept(std::shared_ptr<const SyncDocument> merged,
                                                             std::optional<QString> accountID, qint64 generation,
                                                             SyncCancelToken cancel);
    SyncResult<Snapshot> readSnapshot() const;
    // The stored texts of the synced roots, in SyncSchema::keys() order.
    QList<QVariant> storedRoots() const;
    SyncResult<Snapshot> readSnapshot(const QList<QVariant>& stored) const;
    // The start's load-or-create and capture of the local copy, at once; false when it failed.
    bool loadOrCreate();
    // The same on the thread pool, put in place by finishStart().
    void beginStart();
    // Whether a synced setting changed here is not in the settings file yet (its write failed).
    bool syncedSettingsUnsaved() const;
    static SyncFailure unsavedSettingsFailure();
    // The settings are stored again: what waited for that goes on.
    void settingsStored();
    // The local copy can be neither read nor written: only the switch goes off.
    void startFailed();
    void setDocument(SyncDocument document);
    void setDocument(std::shared_ptr<const SyncDocument> document);
    SyncResult<> writeLocalDocument(const SyncDocument& document);
    // Writes the texts into the settings; a replaced text that its reader does not take is kept
    // beside the new one (judged by `verdicts` where they judged that very text).
    void apply(const SettingsTexts& texts, const QHash<QString, PlannerSyncWriteBack::Verdict>& verdicts = {});
    // Finishes a write-back that a stopped run left in its journal; true when there was none or
    // it could be finished or dropped.
    void replayJournal();

    // Credential calls run one at a time; the guard of the running one.
    struct CredentialTurn;
    QCoro::Task<std::shared_ptr<CredentialTurn>> credentialTurn();

    platform::UserDefaults& m_defaults;
    SyncServices m_services;
    SyncLocalStore m_local;
    // Held by an exchange while it writes its journal and while it removes it on the pool.
    QMutex m_journalLock;
    // An exchange's write of the settings and removal of its journal on the pool; the
    // coordinator's end waits for it.
    QFuture<bool> m_flush;
    QString m_deviceID;
    // Shared with the exchange that accepted it, which then knows it unchanged without comparing.
    std::shared_ptr<const SyncDocument> m_document = std::make_shared<const SyncDocument>();
    std::optional<SyncCancelToken> m_syncTask;
    std::shared_ptr<SyncScheduled> m_debounceTask;
    std::shared_ptr<SyncScheduled> m_timerTask;
    bool m_isActive = true;
    qint64 m_generation = 0;
    bool m_storageIsReady = true;
    std::optional<QDateTime> m_retryNotBefore;
    bool m_capturePending = false;
    // Waiting for the settings to be stored: the start (made again), the removal of a write-back's
    // journal (whose settings are not in the file yet), a capture, an exchange.
    bool m_startWhenStored = false;
    bool m_journalWhenStored = false;
    bool m_captureWhenStored = false;
    bool m_syncWhenStored = false;
    // While the status shows that a capture could not save the copy: what it showed before, put
    // back once a capture saves it again.
    struct CaptureFailure {
        QString failureText;
        QString statusBefore;
        bool errorBefore = false;
    };
    std::optional<CaptureFailure> m_captureFailure;
    // What the last capture read, and which document it left: the same texts captured into the
    // same document change nothing, so they need not be read again. The version counts every
    // replacement of m_document.
    quint64 m_documentVersion = 0;
    struct CaptureMemo {
        QList<QVariant> stored;
        quint64 documentVersion = 0;
    };
    std::optional<CaptureMemo> m_lastCapture;
    // What the copy handed to the running exchange's merge was captured from: a write-back
    // finds out from it whether the settings changed while it was being made.
    std::optional<CaptureMemo> m_mergeBase;
    // The texts of the records last written to the local copy, reused for those unchanged (lent
    // to a write-back's work while it runs).
    std::shared_ptr<SyncRecordTexts> m_recordTexts = std::make_shared<SyncRecordTexts>();
    // The records of the last document written back or loaded, with their texts, for reading
    // the remote copy: what it holds unchanged need not be read again.
    std::shared_ptr<const SyncKnownRecords> m_knownRecords;
    // Each root's last parsed text and its value, reused while the stored text stays the same;
    // with Qt's reading of the text when it was parsed here (not for texts written back), which
    // the planner's strict readers take instead of parsing the same text again.
    struct ParsedRoot {
        QString text;
        SyncJSON value;
        QJsonDocument parsed;
        // For a list root: the parsed list and where each element lies in the text.
        std::optional<SyncListReading> list;
    };
    // The stored task list as last read, for the write-back's judgement of it.
    PlannerSyncWriteBack::StoredTasks storedTasks() const;
    using ParsedRoots = QHash<QString, ParsedRoot>;
    mutable ParsedRoots m_parsedRoots;
    void rememberParsedRoot(const QString& key, ParsedRoot root) const;
    static void rememberParsedRoot(ParsedRoots& parsed, const QString& key, ParsedRoot root);
    static SyncResult<Snapshot> readSnapshot(const QList<QVariant>& stored, ParsedRoots& parsed);

    // What the start's and an edit's background work share: the copies they read and what they
    // hand back.
    struct DocumentWork;
    // Records `changes` (if any) in `document`, encodes it, writes its bytes beside `path` (off
    // the main thread) and hands the document back in `work`.
    static SyncResult<> recordAndPrepare(SyncDocument document, const SyncDocument::CapturedChanges& changes,
                                         DocumentWork& work, const QString& path);

    // The start's work on the local copy when it runs in the background: made on the thread
    // pool from copies, and put in place (the settings flushed first) on the main thread.
    struct StartWork;
    static void prepareStart(StartWork& work);
    void finishStart(const std::shared_ptr<StartWork>& work, bool ending);
    bool m_starting = false;
    bool m_captureAfterStart = false;  // settings changed while the start, a capture or a flush ran
    bool m_syncAfterStart = false;     // an exchange was asked for while the start or a capture ran
    QFutureWatcher<std::shared_ptr<StartWork>> m_start;

    // An edit's capture in the background: made on the thread pool from copies, put in place
    // (the settings flushed first) on the main thread.
    struct CaptureWork;
    void startCapture(QList<QVariant> stored);
    static void prepareCapture(CaptureWork& work);
    void finishCapture(const std::shared_ptr<CaptureWork>& work, bool ending);
    // The settings' write and the document's commit of a capture that recorded something; on the
    // pool, or (not flushed there) left to the main thread.
    struct CaptureCommit {
        bool flushed = false;
        SyncResult<> committed;
    };
    SyncResult<bool> putCaptureInPlace(CaptureWork& work, CaptureCommit commit);
    void finishCaptureCommit(bool ending);
    void endCapture(const SyncResult<bool>& captured, bool ending);
    bool m_capturing = false;
    std::shared_ptr<CaptureWork> m_committingCapture;
    QFutureWatcher<CaptureCommit> m_captureCommit;
    bool m_flushing = false;  // an exchange's settings and journal are being written (m_flush)
    QFutureWatcher<std::shared_ptr<CaptureWork>> m_capture;
    // Canonical texts of single tasks that the planner's readers took in a checked list.
    QSet<QString> m_passedTasks;
    // The texts of the tasks of the list last written back, by the tasks' values.
    PlannerSyncWriteBack::TaskTexts m_taskTexts;
    // Texts of single tasks of a stored list that the strict reader took.
    QSet<QString> m_readableStoredTasks;
    bool m_credentialBusy = false;
    quint64 m_tokenStatusRequest = 0;
};
