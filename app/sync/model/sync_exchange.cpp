#include "sync/model/sync_exchange.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/foundation/clock.h"

QCoro::Task<SyncOutcome> SyncExchange::run(std::shared_ptr<SyncBackend> backend, std::optional<QString> device,
                                           Current current, Accept accept, SyncCancelToken cancel,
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

        const auto local = current();
        if (!local)
            co_return SyncOutcome::failed(local.failure());
        auto merged = local.value().merged(remote.document);
        if (!merged)
            co_return SyncOutcome::failed(merged.failure());
        SyncDocument& result = merged.value();
        if (device) {
            const auto promoted = result.promoteBaseline(*device, wallClock.now());
            if (!promoted)
                co_return SyncOutcome::failed(promoted.failure());
        }
        const auto accepted = accept(result, remote.accountID);
        if (!accepted)
            co_return SyncOutcome::failed(accepted.failure());

        bool agreed = true;
        if (!(result == remote.document)) {
            const SyncResult<> saved = co_await backend->save(result, remote.revision);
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
            if (after.value() == result)
                co_return SyncOutcome::finished();
        }
        if (++attempts == kMaximumPasses)
            co_return SyncOutcome::failed(SyncFailure::conflict());
    }
}
