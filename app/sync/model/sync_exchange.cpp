#include "sync/model/sync_exchange.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/foundation/clock.h"

QCoro::Task<SyncOutcome> SyncExchange::run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                           Current current, Accept accept, SyncCancelToken cancel,
                                           const platform::Clock* clock)
{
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

QCoro::Task<SyncOutcome> SyncExchange::run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                           SharedCurrent current, SharedAccept accept, SyncCancelToken cancel,
                                           const platform::Clock* clock)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    const platform::Clock& wallClock = clock ? *clock : platform::Clock::system();
    int attempts = 0;
    for (;;) {
        if (cancel.isCancelled())
            co_return SyncOutcome::cancelled();
        const SyncResult<SyncRemote> fetched = co_await backend->fetch();
        // A backend that noticed the cancellation answers with a failure; the run is still cancelled.
        if (!fetched)
            co_return cancel.isCancelled() ? SyncOutcome::cancelled() : SyncOutcome::failed(fetched.failure());
        if (cancel.isCancelled())
            co_return SyncOutcome::cancelled();
        const SyncRemote& remote = fetched.value();

        SharedDocument result;
        {
            const auto local = current();
            if (!local)
                co_return SyncOutcome::failed(local.failure());
            auto merged = local.value()->merged(remote.document);
            if (!merged)
                co_return SyncOutcome::failed(merged.failure());
            if (device) {
                const auto promoted = merged.value().promoteBaseline(*device, wallClock.now());
                if (!promoted)
                    co_return SyncOutcome::failed(promoted.failure());
            }
            result = std::make_shared<const SyncDocument>(std::move(merged).value());
        }
        const auto accepted = accept(result, remote.accountID);
        if (!accepted)
            co_return SyncOutcome::failed(accepted.failure());

        bool agreed = true;
        if (!(*result == remote.document)) {
            const SyncResult<> saved = co_await backend->save(*result, remote.revision);
            if (!saved) {
                if (cancel.isCancelled())
                    co_return SyncOutcome::cancelled();
                if (saved.failure().kind() != SyncFailure::Case::conflict)
                    co_return SyncOutcome::failed(saved.failure());
                agreed = false;
            }
        }
        if (agreed) {
            if (cancel.isCancelled())
                co_return SyncOutcome::cancelled();
            const auto after = current();
            if (!after)
                co_return SyncOutcome::failed(after.failure());
            if (after.value() == result || *after.value() == *result)
                co_return SyncOutcome::finished();
        }
        if (++attempts == kMaximumPasses)
            co_return SyncOutcome::failed(SyncFailure::conflict());
    }
}
