// The entry point of the GitHub sync module (built with the backend and the network library).
#include "sync/backends/github_sync_module.h"

namespace {

const GitHubSyncModule kModule{
    GitHubSyncModule::kVersion,
    [](const GitHubSyncConfiguration& configuration, const QString& token) -> std::shared_ptr<SyncBackend> {
        return std::make_shared<GitHubSyncBackend>(configuration, token);
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const GitHubSyncModule* tamberplanGitHubSyncModule()
{
    return &kModule;
}
