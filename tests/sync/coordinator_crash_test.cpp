// A device killed (SIGKILL) at each step of a capture and an exchange loses nothing: restarted,
// it and a second device converge with every edit made before the kill and every remote edit.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "catalog/todo_item.h"
#include "coordinator_fixtures.h"
#include "folder_backend.h"
#include "platform/defaults/user_defaults.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"

namespace {

// A value here does two jobs: it marks the process as a helper, and it names the folder that all
// devices of one round share.
const char* kHelperDirectory = "TAMBER_SYNC_HELPER_DIR";

// The parent passes a step to the helper by name, and the helper finds the checkpoint again in
// this same table. The crash test also loops over it, so a step added here is tested without
// further changes.
const struct {
    const char* name;
    SyncCheckpoint point;
} kSteps[] = {
    {"captureFlushed", SyncCheckpoint::captureFlushed}, {"fetched", SyncCheckpoint::fetched},
    {"merged", SyncCheckpoint::merged},                 {"journalWritten", SyncCheckpoint::journalWritten},
    {"documentWritten", SyncCheckpoint::documentWritten}, {"applying", SyncCheckpoint::applying},
    {"flushed", SyncCheckpoint::flushed},               {"uploaded", SyncCheckpoint::uploaded},
};

QString taskText(const QStringList& titles)
{
    QList<TodoItem> items;
    for (const QString& title : titles) {
        TodoItem item;
        // The id is derived from the title, so a title has the same id in each process and each
        // rewrite of the list. With random ids, adding A1 beside an existing B1 would look like a
        // new B1 and a deleted old one.
        item.id = QUuid::fromString(QUuid::createUuidV5(QUuid(), title).toString());
        item.title = title;
        items << item;
    }
    return TodoItem::encode(items);
}

struct Run {
    QString device;
    QString edit;       // a task to add before syncing; empty: none
    QString killAt;     // a step name; empty: run to the end
};

// Runs one device in a process of its own; true when it ended normally.
bool runDevice(const QString& folder, const Run& run, bool* killed)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperDirectory), folder);
    env.insert(QStringLiteral("TAMBER_SYNC_HELPER_DEVICE"), run.device);
    env.insert(QStringLiteral("TAMBER_SYNC_HELPER_EDIT"), run.edit);
    env.insert(QStringLiteral("TAMBER_SYNC_HELPER_KILL"), run.killAt);
    // Each device gets a home of its own, so the two share only the cloud folder.
    env.insert(QStringLiteral("TAMBER_TEST_HOME"), folder + QStringLiteral("/home-") + run.device);
    process.setProcessEnvironment(env);
    // Starts this same test program again, limited to the helper test.
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=SyncCrashHelper.RunOneDevice")});
    // A hang counts as a failure, not as a kill: killed is left as it was, and the caller's
    // assertion stops the test.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    *killed = process.exitStatus() == QProcess::CrashExit;
    // Dying by a signal is an accepted end; a normal exit must have code 0, so a failed assertion
    // in the helper fails the parent too.
    return *killed || process.exitCode() == 0;
}

}  // namespace

// Not a test on its own: the body of the helper process that the test below starts.
TEST(SyncCrashHelper, RunOneDevice)
{
    // In an ordinary run of the tests the variable is not set, and the test skips itself.
    const QString folder = qEnvironmentVariable(kHelperDirectory);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of the crash test";
    const QString device = qEnvironmentVariable("TAMBER_SYNC_HELPER_DEVICE");
    const QString edit = qEnvironmentVariable("TAMBER_SYNC_HELPER_EDIT");
    const QString killAt = qEnvironmentVariable("TAMBER_SYNC_HELPER_KILL");

    platform::UserDefaults defaults(folder + QLatin1Char('/') + device + QStringLiteral("/defaults.ini"));
    defaults.set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
    SyncServices services;
    services.documentPath = folder + QLatin1Char('/') + device + QStringLiteral("/TamberPlanSync/document.json");
    services.scheduler = std::make_shared<QtSyncScheduler>();
    const QString cloud = folder + QStringLiteral("/cloud");
    services.makeICloudBackend = [cloud] { return std::make_shared<synctest::FolderBackend>(cloud); };
    // SIGKILL cannot be caught, so no destructor and no final sync() runs, as in a real kill. An
    // empty killAt matches no step, and the run goes to its end.
    services.checkpoint = [killAt](SyncCheckpoint point) {
        for (const auto& step : kSteps)
            if (step.point == point && killAt == QLatin1String(step.name))
                std::raise(SIGKILL);
    };
    PlannerSyncCoordinator coordinator(defaults, services);
    ASSERT_TRUE(coordinator.storageIsReady()) << qPrintable(coordinator.statusMessage());
    coordinator.setActive(false);
    if (!edit.isEmpty()) {
        // The stored list is read back and written whole, so the new task joins those that earlier
        // runs or exchanges left.
        QStringList list = synctest::sortedTaskTitles(defaults.string(QStringLiteral("todoItems")));
        list << edit;
        defaults.set(QStringLiteral("todoItems"), taskText(list));
        // Lets events that the edit has queued be handled before the exchange starts.
        QCoreApplication::processEvents();
    }
    coordinator.syncNow();
    // The limit is shorter than the parent's 60 seconds, so a stuck exchange fails here with its
    // own message before the parent ends the process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.isSyncing(); }, 30000));
    ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());
    defaults.sync();
}

TEST(SyncCoordinatorCrash, AKillAtAnyStepLosesNoEdit)
{
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.name);
        QTemporaryDir dir;
        const QString folder = dir.path();
        bool killed = false;
        // B goes first so that the killed run of A finds a remote edit to merge and apply. B2 is
        // then added while A is down, A restarts without a new edit, and the last run of B
        // collects A1.
        ASSERT_TRUE(runDevice(folder, {QStringLiteral("B"), QStringLiteral("B1"), {}}, &killed));
        ASSERT_TRUE(runDevice(folder, {QStringLiteral("A"), QStringLiteral("A1"), QString::fromLatin1(step.name)},
                              &killed));
        // Without this check a step that is never reached would pass as an ordinary run.
        EXPECT_TRUE(killed) << "the step was never reached";
        ASSERT_TRUE(runDevice(folder, {QStringLiteral("B"), QStringLiteral("B2"), {}}, &killed));
        ASSERT_TRUE(runDevice(folder, {QStringLiteral("A"), {}, {}}, &killed));
        ASSERT_TRUE(runDevice(folder, {QStringLiteral("B"), {}, {}}, &killed));

        platform::UserDefaults a(folder + QStringLiteral("/A/defaults.ini"));
        platform::UserDefaults b(folder + QStringLiteral("/B/defaults.ini"));
        // A1 was made just before the kill, B1 before it and B2 after it; the exact comparison
        // also catches a task that appears twice.
        const QStringList expected{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("B2")};
        EXPECT_EQ(synctest::sortedTaskTitles(a.string(QStringLiteral("todoItems"))), expected);
        EXPECT_EQ(synctest::sortedTaskTitles(b.string(QStringLiteral("todoItems"))), expected);
        for (const QString& path : {QStringLiteral("/A/TamberPlanSync/document.json"),
                                    QStringLiteral("/B/TamberPlanSync/document.json"),
                                    QStringLiteral("/cloud/document.json")}) {
            QFile file(folder + path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
            // With the size limit out of the way, a failure means that the file itself is damaged
            // or cut short.
            EXPECT_TRUE(SyncDocument::decode(file.readAll(), std::numeric_limits<qint64>::max()).ok())
                << qPrintable(path);
        }
        // The restarted run of A has to leave no write-back file behind, whichever step the kill
        // hit.
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/A/TamberPlanSync/write-back.json")));
    }
}
