#include <gtest/gtest.h>

#include "support/await_task.h"

#include "sync/backends/github_sync_module.h"

namespace {

// The application's GitHub backend comes from the module; a bad configuration fails there as in
// the backend itself, without a request, which shows the module's backend is the real one.
TEST(GitHubSyncModule, MakesTheRealBackend)
{
    const auto backend = makeGitHubSyncBackend(GitHubSyncConfiguration{QStringLiteral("o"), QStringLiteral("..")},
                                               QStringLiteral("token"));
    ASSERT_TRUE(backend);
    const SyncResult<SyncRemote> fetched = testsupport::awaitTask(backend->fetch());
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.failure().kind(), SyncFailure::Case::configuration);
}

}  // namespace
