/*
 * Runs a sync as a coroutine loop: fetch the remote copy, read the local one, merge both on the
 * thread pool, hand the result to the device, upload it if it differs from what was fetched, then
 * read the local copy once more to see whether it still matches. The two simpler forms of `run`
 * wrap their callbacks and end in the third, so the loop exists once. Documents travel as shared
 * pointers to const, which lets the pool and the main thread read the same objects. A conflict, a
 * declined merge or a local change during the pass leads to a new pass with a fresh fetch.
 */
#include "sync/model/sync_exchange.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/foundation/background_task.h"
#include "platform/foundation/clock.h"

QCoro::Task<SyncOutcome> SyncExchange::run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                           Current current, Accept accept, SyncCancelToken cancel,
                                           const platform::Clock* clock)
{
    // Each call wraps a new object, so with this form the pointer check that ends a pass cannot
    // succeed and the documents are compared by content.
    SharedCurrent shared = [current = std::move(current)]() -> SyncResult<SharedDocument> {
        auto local = current();
        if (!local)
            return local.failure();
        return std::make_shared<const SyncDocument>(std::move(local).value());
    };
    SharedAccept sharedAccept = [accept = std::move(accept)](const SharedDocument& merged,
                                                             const std::optional<QString>& accountID) {
        return accept(*merged, accountID);
    };
    // Built before it is awaited (see the coordinator: GCC 12 and temporaries of an awaited call).
    auto loop = run(std::move(backend), std::move(device), std::move(shared), std::move(sharedAccept),
                    std::move(cancel), clock);
    co_return co_await std::move(loop);
}

// Fallback for a backend without its own shared upload: it copies the document into `save` and
// leaves the ready-made text unused.
QCoro::Task<SyncResult<>> SyncBackend::saveShared(std::shared_ptr<const SyncDocument> document,
                                                  std::optional<QString> revision, QByteArray)
{
    auto saved = save(*document, std::move(revision));
    co_return co_await std::move(saved);
}

QCoro::Task<SyncOutcome> SyncExchange::run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                           SharedCurrent current, SharedAccept accept, SyncCancelToken cancel,
                                           const platform::Clock* clock)
{
    // The captured callback lives in the lambda object, not in the coroutine frame that a call
    // creates, so the lambda must outlive its task. The loop keeps it as a parameter for the whole
    // run.
    AwaitedAccept awaited = [accept = std::move(accept)](SharedDocument merged,
                                                         std::optional<QString> accountID)
        -> QCoro::Task<SyncResult<Acceptance>> {
        const auto accepted = accept(merged, accountID);
        if (!accepted)
            co_return accepted.failure();
        // A default Acceptance means taken, with no text: the simpler callbacks can only succeed
        // or fail, never ask for another pass.
        co_return Acceptance();
    };
    auto loop = run(std::move(backend), std::move(device), std::move(current), std::move(awaited), std::move(cancel),
                    clock);
    co_return co_await std::move(loop);
}

namespace {

// The documents of one pass, freed on the thread pool when the pass ends: they may be the last
// copies of thousands of records. Declared first in the pass, so that it is let go of last.
class PassDocuments {
public:
    PassDocuments() = default;
    PassDocuments(const PassDocuments&) = delete;
    PassDocuments& operator=(const PassDocuments&) = delete;
    ~PassDocuments()
    {
        if (!m_documents.isEmpty())
            platform::releaseInBackground(std::move(m_documents));
    }
    // A pointer to void still carries the deleter of the type it was made with, so one list can
    // free documents of different types correctly.
    void keep(std::shared_ptr<const void> document) { m_documents.append(std::move(document)); }

private:
    QList<std::shared_ptr<const void>> m_documents;
};

struct Merged {
    SyncExchange::SharedDocument document;
    bool equalsRemote = false;
};

// The local copy merged with the remote one, baseline fields promoted under `device`.
SyncResult<Merged> merge(const SyncDocument& local, const SyncDocument& remote, const std::optional<QString>& device,
                         const QDateTime& now)
{
    auto merged = local.merged(remote);
    if (!merged)
        return merged.failure();
    // Without a device the baseline fields stay as the merge left them.
    if (device) {
        const auto promoted = merged.value().promoteBaseline(*device, now);
        if (!promoted)
            return promoted.failure();
    }
    auto document = std::make_shared<const SyncDocument>(std::move(merged).value());
    // Compared after the promotion, so a change made by the promotion alone is also a reason to
    // upload.
    const bool equalsRemote = *document == remote;
    return Merged{std::move(document), equalsRemote};
}

}  // namespace

QCoro::Task<SyncOutcome> SyncExchange::run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                           SharedCurrent current, AwaitedAccept accept, SyncCancelToken cancel,
                                           const platform::Clock* clock)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // A given clock must outlive the run: it is read again in each pass, after the loop has been
    // suspended.
    const platform::Clock& wallClock = clock ? *clock : platform::Clock::system();
    int attempts = 0;
    for (;;) {
        PassDocuments documents;
        if (cancel.isCancelled())
            co_return SyncOutcome::cancelled();
        SyncResult<SyncRemote> fetched = co_await backend->fetch();
        // A backend that noticed the cancellation answers with a failure; the run is still cancelled.
        if (!fetched)
            co_return cancel.isCancelled() ? SyncOutcome::cancelled() : SyncOutcome::failed(fetched.failure());
        if (cancel.isCancelled())
            co_return SyncOutcome::cancelled();
        // This revision goes back with the upload of the same pass, which is how the store can
        // tell that another device wrote in between.
        const std::optional<QString> revision = fetched.value().revision;
        const std::optional<QString> accountID = fetched.value().accountID;
        const SharedDocument remote = std::make_shared<const SyncDocument>(std::move(fetched.value().document));
        documents.keep(remote);

        // Read after the download, so that edits made while it ran are part of the merge.
        const auto local = current();
        if (!local)
            co_return SyncOutcome::failed(local.failure());
        documents.keep(local.value());
        // The task owns everything it uses: shared documents, a copy of the device and a time read
        // here, on the main thread.
        auto merging = platform::inBackground(
            [local = local.value(), remote, device, now = wallClock.now()] { return merge(*local, *remote, device, now); });
        const SyncResult<Merged> merged = co_await std::move(merging);
        // The device may be gone by now: its callbacks are not called again.
        if (cancel.isCancelled())
            co_return SyncOutcome::cancelled();
        if (!merged)
            co_return SyncOutcome::failed(merged.failure());
        const SharedDocument result = merged.value().document;
        documents.keep(result);
        auto accepting = accept(result, accountID);
        SyncResult<Acceptance> accepted = co_await std::move(accepting);
        if (!accepted)
            co_return SyncOutcome::failed(accepted.failure());

        bool agreed = accepted.value().taken;
        // A merge equal to the remote copy needs no upload. Otherwise the upload follows the
        // write-back even if the run was cancelled meanwhile; the next check comes after it.
        if (agreed && !merged.value().equalsRemote) {
            auto saving = backend->saveShared(result, revision, std::move(accepted.value().encoded));
            const SyncResult<> saved = co_await std::move(saving);
            if (!saved) {
                if (cancel.isCancelled())
                    co_return SyncOutcome::cancelled();
                // Only a conflict is worth another pass, since a new fetch brings the other
                // device's version into the merge; other failures end the run.
                if (saved.failure().kind() != SyncFailure::Case::conflict)
                    co_return SyncOutcome::failed(saved.failure());
                agreed = false;
            }
        }
        if (agreed) {
            if (cancel.isCancelled())
                co_return SyncOutcome::cancelled();
            // The user may have edited during the upload. The local copy must still equal what was
            // agreed, or the next pass picks up the difference.
            const auto after = current();
            if (!after)
                co_return SyncOutcome::failed(after.failure());
            if (after.value() == result || *after.value() == *result)
                co_return SyncOutcome::finished();
        }
        // With a limit of 4, the fourth pass that ends without agreement reports a conflict
        // instead of fetching a fifth time.
        if (++attempts == kMaximumPasses)
            co_return SyncOutcome::failed(SyncFailure::conflict());
    }
}
