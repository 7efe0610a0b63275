#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include "catalog/todo_item.h"
#include "coordinator_fixtures.h"
#include "support/github_stand_in.h"
#include "sync/backends/github_sync_backend.h"

using namespace synctest;
using teststandin::GitHubStandIn;

namespace {

const QByteArray kToken = "github_pat_11LOOPBACK_9d2e4kWq_only_in_memory";
const QByteArray kRepo = "wrenfold/planner-data";
const QString kTasks = QStringLiteral("todoItems");

// A device whose GitHub backends are the real ones, speaking TLS to the local stand-in. Every
// status text it ever shows is kept, so a token that flashed by for a moment is caught too.
struct LoopbackDevice {
    SyncDevice device;
    QStringList statusTexts;

    PlannerSyncCoordinator& start(const GitHubStandIn& server)
    {
        SyncServices services = device.services();
        const quint16 port = server.port();
        const platform::Clock* clock = &device.clock;
        services.makeGitHubBackend = [port, clock](const GitHubSyncConfiguration& configuration,
                                                   const QString& token) -> std::shared_ptr<SyncBackend> {
            GitHubEndpoint endpoint;
            endpoint.host = QStringLiteral("127.0.0.1");
            endpoint.port = port;
            endpoint.caCertificates = {teststandin::testCertificate()};
            endpoint.transferTimeout = std::chrono::seconds(10);
            endpoint.deadline = std::chrono::seconds(20);
            return std::make_shared<GitHubSyncBackend>(configuration, token, nullptr, endpoint, clock);
        };
        device.coordinator = std::make_unique<PlannerSyncCoordinator>(*device.defaults, services);
        auto& c = *device.coordinator;
        statusTexts << c.statusMessage();
        QObject::connect(&c, &PlannerSyncObservable::changed, &c, [this, &c] {
            if (statusTexts.last() != c.statusMessage())
                statusTexts << c.statusMessage();
        });
        // Exchanges run only when the test asks for one.
        c.setActive(false);
        return c;
    }

    // One whole exchange over the network, waited for without a fixed sleep.
    void exchange()
    {
        auto& c = device.c();
        c.syncNow();
        ASSERT_TRUE(c.isSyncing());
        ASSERT_TRUE(QTest::qWaitFor([&c] { return !c.isSyncing(); }, 30000));
        EXPECT_FALSE(c.hasError()) << qPrintable(c.statusMessage());
        EXPECT_EQ(c.statusMessage(), QStringLiteral("Up to date with GitHub."));
        // The next exchange must not be mistaken for this one by its time.
        device.clock.advanceSeconds(1);
    }

    QStringList titles() const { return sortedTaskTitles(device.text(kTasks)); }
};

// Every regular file below `root` (hidden ones too) that holds `needle`.
QStringList filesContaining(const QString& root, const QByteArray& needle)
{
    QStringList hits;
    if (root.isEmpty())
        return hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            hits << path;
    }
    return hits;
}

}  // namespace

TEST(SyncGitHubLoopback, TwoDevicesConvergeOverTlsAndTheTokenStaysInTheSecretStore)
{
    GitHubStandIn server(kToken);
    server.repositories[kRepo] = teststandin::Repository{};
    ASSERT_TRUE(server.isListening());

    LoopbackDevice a, b;
    a.device.defaults->set(kTasks, taskList({{1, "From A"}}));
    b.device.defaults->set(kTasks, taskList({{2, "From B"}}));

    for (LoopbackDevice* d : {&a, &b}) {
        auto& c = d->start(server);
        // The token is pasted with stray spaces, as users do.
        ASSERT_TRUE(QCoro::waitFor(c.enableGitHub(QStringLiteral("wrenfold"), QStringLiteral("planner-data"),
                                                  QStringLiteral("  %1\n").arg(QString::fromLatin1(kToken)))))
            << qPrintable(c.statusMessage());
        ASSERT_EQ(c.mode(), PlannerSyncMode::github);
    }

    // A creates the file, B merges into it, A picks up B's task.
    a.exchange();
    ASSERT_TRUE(server.repositories[kRepo].file.has_value());
    b.exchange();
    a.exchange();

    const QStringList both{QStringLiteral("From A"), QStringLiteral("From B")};
    EXPECT_EQ(a.titles(), both);
    EXPECT_EQ(b.titles(), both);
    EXPECT_EQ(a.device.text(kTasks), b.device.text(kTasks));
    EXPECT_EQ(a.device.c().document().snapshot(), b.device.c().document().snapshot());

    // The repository's file holds both, and a further round changes nothing on either side.
    const auto remote = SyncDocument::decode(*server.repositories[kRepo].file, github_sync::kMaximumFileBytes);
    ASSERT_TRUE(remote) << qPrintable(remote.failure().errorDescription());
    EXPECT_EQ(remote.value().snapshot(), a.device.c().document().snapshot());
    const QString settled = a.device.text(kTasks);
    b.exchange();
    a.exchange();
    EXPECT_EQ(a.device.text(kTasks), settled);
    EXPECT_EQ(b.device.text(kTasks), settled);

    // The token travelled only in the Authorization header, trimmed; every request carried it.
    ASSERT_FALSE(server.requests().isEmpty());
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer " + kToken);
        EXPECT_FALSE(request.path.contains(kToken) || request.query.contains(kToken) || request.body.contains(kToken));
    }

    // Nowhere on disk: neither device's folder (settings, local copy, journal), the process's own
    // configuration, data and cache folders, nor the file in the repository.
    for (LoopbackDevice* d : {&a, &b})
        d->device.defaults->sync();
    // The scan does read the files: the task titles are found where they are kept.
    ASSERT_GE(filesContaining(a.device.dir.path(), "From B").size(), 2);
    for (const QString& root : {a.device.dir.path(), b.device.dir.path(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                                qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CACHE_HOME")})
        EXPECT_EQ(filesContaining(root, kToken), QStringList()) << qPrintable(root);
    EXPECT_FALSE(server.repositories[kRepo].file->contains(kToken));

    // Nor in any status text either device showed.
    for (LoopbackDevice* d : {&a, &b}) {
        EXPECT_GE(d->statusTexts.size(), 2);
        for (const QString& text : d->statusTexts)
            EXPECT_FALSE(text.contains(QString::fromLatin1(kToken))) << qPrintable(text);
    }
}
