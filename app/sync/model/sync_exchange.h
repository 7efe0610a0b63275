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
    // The same with the document shared instead of copied, as the exchange loop uploads, and
    // its text (SyncDocument::encodedUncapped()) when the caller has made it already (else
    // empty); a backend that only reads the document overrides it to spare the copy.
    virtual QCoro::Task<SyncResult<>> saveShared(std::shared_ptr<const SyncDocument> document,
                                                 std::optional<QString> revision, QByteArray encoded);

    // Records the device holds, with their texts: a backend that reads the remote copy from its
    // text may take them for the records that it finds written the same.
    void setKnownRecords(std::shared_ptr<const SyncKnownRecords> known) { m_knownRecords = std::move(known); }

protected:
    std::shared_ptr<const SyncKnownRecords> m_knownRecords;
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

    // A device whose write-back awaits work of its own answers whether it took the merged
    // document (not when its copy changed after `current` handed it over: the merge is then
    // stale, and the pass runs again as after a conflict), and the document's text when it made
    // it, which the upload then need not make again.
    struct Acceptance {
        bool taken = true;
        QByteArray encoded;  // SyncDocument::encodedUncapped() of the merged document, or empty
    };
    using AwaitedAccept = std::function<QCoro::Task<SyncResult<Acceptance>>(SharedDocument merged,
                                                                            std::optional<QString> accountID)>;

    static constexpr int kMaximumPasses = 4;

    // Runs on the main thread; the callbacks run there between the awaited steps. The merge,
    // the promotion and the comparison with the remote copy are pure work that runs on the
    // thread pool meanwhile. `device` present: baseline fields of the merged document are
    // promoted under it, stamped from `clock`. Cancellation is checked before each fetch, after
    // it, after the merge and after the upload.
    static QCoro::Task<SyncOutcome> run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                        Current current, Accept accept, SyncCancelToken cancel,
                                        const platform::Clock* clock);
    static QCoro::Task<SyncOutcome> run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                        SharedCurrent current, SharedAccept accept, SyncCancelToken cancel,
                                        const platform::Clock* clock);
    static QCoro::Task<SyncOutcome> run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                        SharedCurrent current, AwaitedAccept accept, SyncCancelToken cancel,
                                        const platform::Clock* clock);
};
