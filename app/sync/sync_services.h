#pragma once
// What the coordinator needs from outside: the token store, the two storage services, the waits
// and the clock. The application hands in the real ones; tests hand in fakes.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "sync/model/sync_exchange.h"
#include "sync/sync_connection.h"

namespace platform {
class Clock;
}
class SyncScheduler;

// The saved GitHub tokens, one per account text. Every call may wait (the system's secret store
// can ask the user); a failure carries the text shown to the user.
class SyncTokenStore {
public:
    virtual ~SyncTokenStore() = default;
    // The saved token, or nullopt when none is saved for `account`.
    virtual QCoro::Task<SyncResult<std::optional<QString>>> read(QString account) = 0;
    virtual QCoro::Task<SyncResult<>> save(QString token, QString account) = 0;
    // Removing a token that is not there succeeds.
    virtual QCoro::Task<SyncResult<>> remove(QString account) = 0;
};

// Points of an exchange and a capture where a test may stop the process, to prove that a run
// killed at any moment loses nothing.
enum class SyncCheckpoint {
    captureFlushed,   // the settings are on disk, the captured document not yet
    fetched,          // the remote copy has arrived
    merged,           // the merged document is validated, nothing written yet
    journalWritten,   // the write-back journal is on disk
    documentWritten,  // the merged document is on disk, the settings not yet
    applying,         // part of the settings are written back
    flushed,          // the written-back settings are on disk, the journal still there
    uploaded,         // the remote copy has been replaced
};

struct SyncServices {
    std::shared_ptr<SyncTokenStore> tokens;
    // A new backend for each exchange; nothing it learns outlives the exchange.
    std::function<std::shared_ptr<SyncBackend>()> makeICloudBackend;
    std::function<std::shared_ptr<SyncBackend>(const GitHubSyncConfiguration&, const QString& token)> makeGitHubBackend;
    std::shared_ptr<SyncScheduler> scheduler;
    const platform::Clock* clock = nullptr;  // wall clock of stamps, last sync and retry times
    QString documentPath;                    // the local copy; empty: the XDG data folder's
    std::function<void(SyncCheckpoint)> checkpoint;
    // Whether the coordinator's start reads, captures and rewrites the local copy on the thread
    // pool (the application's choice: a long task list then costs the window no frame) instead of
    // before its constructor returns.
    bool startInBackground = false;
    // Whether an edit's capture (reading the stored texts, comparing, encoding the local copy)
    // runs on the thread pool too, the main thread only handing over copies and putting the
    // result in place; else it is done before the edit's turn ends.
    bool captureInBackground = false;

    // The application's own: the system's secret store, the real services, Qt's timers.
    static SyncServices forApplication();
    // The local copy's usual place: <XDG data>/TamberPlanSync/document.json.
    static QString defaultDocumentPath();
};
