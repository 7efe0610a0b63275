#pragma once
// The GitHub backend and the network library it needs live in a module of their own, loaded the
// first time a GitHub exchange runs, so the application does not load them at start. Module and
// application come from one build, so the table passes C++ types as they are; the version guards
// against a stale module file.
#include <QString>
#include <memory>

#include "sync/backends/github_sync_backend.h"

struct GitHubSyncModule {
    static constexpr int kVersion = 1;
    static constexpr const char* kName = "tamberplan_github_sync";
    static constexpr const char* kEntry = "tamberplanGitHubSyncModule";

    int version = kVersion;
    std::shared_ptr<SyncBackend> (*makeBackend)(const GitHubSyncConfiguration& configuration, const QString& token) =
        nullptr;
};

using GitHubSyncModuleEntry = const GitHubSyncModule* (*)();

// The application's GitHub backend, through the module. Without the module every call fails as
// when GitHub cannot be reached.
std::shared_ptr<SyncBackend> makeGitHubSyncBackend(const GitHubSyncConfiguration& configuration, const QString& token);
