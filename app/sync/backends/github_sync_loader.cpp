#include <QCoreApplication>

#include "platform/modules/feature_module.h"
#include "sync/backends/github_sync_module.h"

namespace {

// Stands in for the backend when its module cannot be loaded.
class UnreachableGitHubBackend final : public SyncBackend {
public:
    QCoro::Task<SyncResult<SyncRemote>> fetch() override { co_return failure(); }
    QCoro::Task<SyncResult<>> save(SyncDocument, std::optional<QString>) override { co_return failure(); }

private:
    static SyncFailure failure()
    {
        return SyncFailure::message(QCoreApplication::translate(
            "GitHubSyncBackend", "GitHub could not be reached. Check your connection; your changes are saved locally."));
    }
};

}  // namespace

std::shared_ptr<SyncBackend> makeGitHubSyncBackend(const GitHubSyncConfiguration& configuration, const QString& token)
{
    const auto symbol = platform::featureModuleSymbol(QString::fromLatin1(GitHubSyncModule::kName), GitHubSyncModule::kEntry);
    if (const auto* entry = std::get_if<void*>(&symbol)) {
        const GitHubSyncModule* module = reinterpret_cast<GitHubSyncModuleEntry>(*entry)();
        if (module && module->version == GitHubSyncModule::kVersion)
            return module->makeBackend(configuration, token);
    }
    return std::make_shared<UnreachableGitHubBackend>();
}
