#pragma once
// The exchange loop: fetch the remote copy, merge, hand the result to the device, upload it
// when it differs, and repeat until local and uploaded agree (at most four passes).
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "sync/model/sync_document.h"

namespace platform {
class Clock;
}

struct SyncRemote {
    SyncDocument document;                // empty when nothing is stored remotely
    std::optional<QString> revision;      // the store's token of the version read
    std::optional<QString> accountID;     // the account the copy was read under, when the store has one
};

// A storage service. `save` relies on what `fetch` on the same object recorded; a save that
// finds the remote copy changed since `revision` fails with SyncFailure::conflict.
class SyncBackend {
public:
    virtual ~SyncBackend() = default;
    virtual QCoro::Task<SyncResult<SyncRemote>> fetch() = 0;
    virtual QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> revision) = 0;
};

// Cooperative cancellation of work on the main thread: copies share one flag.
class SyncCancelToken {
public:
    void cancel() const { *m_cancelled = true; }
    bool isCancelled() const { return *m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
};

// How a run ended. A cancelled run is a silent stop, never shown to the user.
struct SyncOutcome {
    enum class Kind { finished, cancelled, failed };
    Kind kind = Kind::finished;
    std::optional<SyncFailure> failure;  // set when failed

    static SyncOutcome finished() { return {}; }
    static SyncOutcome cancelled() { return {Kind::cancelled, std::nullopt}; }
    static SyncOutcome failed(SyncFailure f) { return {Kind::failed, std::move(f)}; }
};

class SyncExchange {
public:
    using Current = std::function<SyncResult<SyncDocument>()>;
    using Accept = std::function<SyncResult<>(const SyncDocument& merged, const std::optional<QString>& accountID)>;
    // The same callbacks with the documents shared instead of copied: a device that keeps the
    // accepted document as it is hands the same object back, and an unchanged copy is then
    // recognised without comparing it record by record.
    using SharedDocument = std::shared_ptr<const SyncDocument>;
    using SharedCurrent = std::function<SyncResult<SharedDocument>()>;
    using SharedAccept = std::function<SyncResult<>(const SharedDocument& merged, const std::optional<QString>& accountID)>;

    static constexpr int kMaximumPasses = 4;

    // Runs on the main thread; the callbacks run there between the awaited backend calls.
    // `device` present: baseline fields of the merged document are promoted under it, stamped
    // from `clock`. Cancellation is checked before each fetch, after it, and after the upload.
    static QCoro::Task<SyncOutcome> run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                        Current current, Accept accept, SyncCancelToken cancel,
                                        const platform::Clock* clock);
    static QCoro::Task<SyncOutcome> run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                        SharedCurrent current, SharedAccept accept, SyncCancelToken cancel,
                                        const platform::Clock* clock);
};
