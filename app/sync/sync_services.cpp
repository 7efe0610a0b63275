/*
 * Puts together the services that the running application hands to sync, and adapts the credential
 * store to the token interface. Token calls pass through to the store, and its failures are
 * converted on the way back. The checkpoint and the document path keep their empty defaults, and
 * both background switches are turned on.
 */
#include "sync/sync_services.h"

#include <QStandardPaths>

#include "platform/foundation/clock.h"
#include "sync/backends/cloudkit_sync_backend.h"
#include "sync/backends/github_sync_module.h"
#include "sync/backends/sync_credential_store.h"
#include "sync/sync_scheduler.h"

namespace {

// The system's secret store, with its failures turned into the text the status card shows.
class KeychainTokenStore final : public SyncTokenStore {
public:
    QCoro::Task<SyncResult<std::optional<QString>>> read(QString account) override
    {
        const auto result = co_await SyncCredentialStore::read(std::move(account));
        if (!result)
            co_return failure(result.failure());
        co_return result.value();
    }
    QCoro::Task<SyncResult<>> save(QString token, QString account) override
    {
        const auto result = co_await SyncCredentialStore::save(std::move(token), std::move(account));
        if (!result)
            co_return failure(result.failure());
        co_return SyncResult<>();
    }
    QCoro::Task<SyncResult<>> remove(QString account) override
    {
        const auto result = co_await SyncCredentialStore::remove(std::move(account));
        if (!result)
            co_return failure(result.failure());
        co_return SyncResult<>();
    }

private:
    static SyncFailure failure(const SyncCredentialFailure& f)
    {
        // A failure that already holds a SyncFailure is passed on as it is, keeping whatever kind
        // it has; any other is reduced to its description.
        if (const SyncFailure* sync = f.sync())
            return *sync;
        return SyncFailure::message(f.errorDescription());
    }
};

}  // namespace

QString SyncServices::defaultDocumentPath()
{
    // The generic data folder has no application part, so the sync folder is named here. Nothing
    // is created by asking for the path.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/TamberPlanSync/document.json");
}

SyncServices SyncServices::forApplication()
{
    SyncServices services;
    services.tokens = std::make_shared<KeychainTokenStore>();
    services.makeICloudBackend = [] { return std::make_shared<CloudKitSyncBackend>(); };
    services.makeGitHubBackend = &makeGitHubSyncBackend;
    services.scheduler = std::make_shared<QtSyncScheduler>();
    // A plain pointer to a clock that the services do not own.
    services.clock = &platform::Clock::system();
    services.startInBackground = true;
    services.captureInBackground = true;
    return services;
}
