#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>
#include <QTemporaryDir>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>

#include "catalog/todo_item.h"
#include "platform/foundation/background_work.h"
#include "sync/model/sync_schema.h"
#include "sync/planner_sync_write_back.h"
#include "sync/sync_local_store.h"
#include "coordinator_fixtures.h"
#include "support/fixtures.h"

using namespace synctest;

namespace {

const QString kOff = QStringLiteral("Sync is off. Your planner stays on this device.");
const QString kWaiting = QStringLiteral("Waiting to sync. Local changes are saved on this device.");
const QString kStorage = QStringLiteral(
    "Local sync history or planner data could not be read or saved. Sync is off and existing data has been kept. "
    "Check available device storage before trying again.");
const QString kTurnedOff = QStringLiteral("Sync is off. Local data and existing cloud copies are kept.");
const QString kTasks = QStringLiteral("todoItems");

int fetches(const SyncDevice& d)
{
    int n = 0;
    for (const auto& b : d.backends)
        n += b->fetches;
    return n;
}

// Parameters, not lambda captures: the coroutine outlives the statement that starts it.
QCoro::Task<> enableInBackground(PlannerSyncCoordinator& c, bool& result, bool& finished)
{
    result = co_await c.enableGitHub(QStringLiteral("wrenfold"), QStringLiteral("data"), QStringLiteral("t"));
    finished = true;
}

// A device with task 1 "Mine", syncing with iCloud (held inactive), whose cloud copy holds task
// 5 "Remote" of another device.
PlannerSyncCoordinator& startWithARemoteTask(SyncDevice& d)
{
    d.cloud->document.capture(roots(qPrintable(QStringLiteral(R"({"todoItems":%1})").arg(taskList({{5, "Remote"}})))),
                              QStringLiteral("OTHER"), false, startTime());
    d.cloud->revision = 1;
    d.defaults->set(kTasks, taskList({{1, "Mine"}}));
    auto& c = d.start();
    c.setActive(false);
    c.enableICloud();
    return c;
}

// Runs `action` on the main thread as soon as the exchange has handed its merge to the pool:
// posted while the remote copy is fetched, it runs once the loop waits for the merge.
void whileMerging(SyncDevice& d, std::function<void()> action)
{
    auto done = std::make_shared<bool>(false);
    d.configure = [action, done](MemoryBackend& b) {
        b.duringFetch = [action, done] {
            if (!std::exchange(*done, true))
                QMetaObject::invokeMethod(QCoreApplication::instance(), action, Qt::QueuedConnection);
        };
    };
}

}  // namespace

TEST(SyncCoordinatorStart, FirstStartWritesABaselineThatLosesToAnyEdit)
{
    SyncDevice d;
    d.defaults->set(kTasks, taskList({{1, "Read"}}));
    auto& c = d.start();
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_EQ(c.statusMessage(), kOff);
    EXPECT_FALSE(c.hasError());
    ASSERT_TRUE(QFileInfo::exists(d.documentPath()));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOwner;
    EXPECT_EQ(QFileInfo(d.documentPath()).permissions() & others, 0);
    EXPECT_FALSE(c.document().records.empty());
    for (const auto& [key, record] : c.document().records)
        for (const auto& [name, field] : record.fields)
            EXPECT_EQ(field.stamp.tick, 0) << qPrintable(key) << " " << qPrintable(name);
    // The device keeps its identifier from one start to the next.
    const QString device = c.deviceID();
    EXPECT_EQ(device, device.toUpper());
    EXPECT_EQ(QUuid::fromString(device).isNull(), false);
    EXPECT_EQ(d.start().deviceID(), device);
}

// A start whose catch-up capture records edits made while the planner was closed writes the
// local copy once: the capture's write is the one that start would otherwise repeat with the
// same bytes. The file holds exactly the encoded document.
TEST(SyncCoordinatorStart, CatchingUpOnEditsAtStartWritesTheLocalCopyOnce)
{
    SyncDevice d;
    d.defaults->set(kTasks, taskList({{1, "Read"}}));
    d.start();
    d.coordinator.reset();
    d.defaults->set(kTasks, taskList({{1, "Read"}, {2, "Write"}}));

    // Every replacement of the file ends in a link or a rename onto its name.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(QFileInfo(d.documentPath()).absolutePath()).constData(),
                                IN_CREATE | IN_MOVED_TO),
              0);
    auto& c = d.start();
    int writes = 0;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && QByteArray(event->name) == "document.json")
                ++writes;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);

    EXPECT_FALSE(c.hasError());
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(c.document().records.count(QStringLiteral("todoItems/items/") + uuid(2).toLower()));
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
}

TEST(SyncCoordinatorStart, StoredModeIsReadByItsExactText)
{
    const struct {
        const char* stored;
        PlannerSyncMode mode;
    } cases[] = {{"iCloud", PlannerSyncMode::iCloud},     {"github", PlannerSyncMode::github},
                 {"GitHub", PlannerSyncMode::disabled},   {"icloud", PlannerSyncMode::disabled},
                 {"disabled", PlannerSyncMode::disabled}, {"", PlannerSyncMode::disabled}};
    for (const auto& row : cases) {
        SyncDevice d;
        d.defaults->set(QStringLiteral("sync.mode"), QString::fromLatin1(row.stored));
        auto& c = d.start();
        c.setActive(false);
        EXPECT_EQ(c.mode(), row.mode) << row.stored;
        EXPECT_EQ(c.statusMessage(), row.mode == PlannerSyncMode::disabled ? kOff : kWaiting) << row.stored;
    }
}

TEST(SyncCoordinatorStart, AnUndecodableLocalCopyTurnsSyncOffAndIsLeftAlone)
{
    SyncDevice d;
    QDir().mkpath(QFileInfo(d.documentPath()).absolutePath());
    {
        QFile f(d.documentPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"formatVersion\":1,\"records\":");
    }
    d.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
    auto& c = d.start();
    EXPECT_FALSE(c.storageIsReady());
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_EQ(d.text(QStringLiteral("sync.mode")), QStringLiteral("disabled"));
    EXPECT_TRUE(c.hasError());
    EXPECT_EQ(c.statusMessage(), kStorage);
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), QByteArray("{\"formatVersion\":1,\"records\":"));

    c.enableICloud();
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_EQ(c.statusMessage(),
              QStringLiteral("Local sync storage is unavailable. Restart the app after checking device storage."));
    d.set(kTasks, taskList({{1, "Still local"}}));
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), QByteArray("{\"formatVersion\":1,\"records\":"));
    EXPECT_EQ(fetches(d), 0);
}

// A start whose work on the local copy runs in the background ends as a start at once does:
// the same file, the same document, the same state, over twin devices (the same stored texts,
// device and clock).
TEST(SyncCoordinatorStart, InTheBackgroundEndsAsAStartAtOnceDoes)
{
    const QString device = QStringLiteral("0F5A2C71-3B8E-4D6A-9C1E-7A2B4C6D8E9F");
    struct Row {
        const char* name;
        std::function<void(SyncDevice&)> before;  // what the device holds when the start begins
    };
    const auto previousStart = [](SyncDevice& d) {
        d.start();
        d.coordinator.reset();
    };
    const std::vector<Row> rows{
        {"first start", [](SyncDevice&) {}},
        {"unchanged since the last start", previousStart},
        {"edited while closed",
         [&](SyncDevice& d) {
             previousStart(d);
             d.defaults->set(kTasks, taskList({{1, "Read"}, {2, "Edited while closed"}}));
             d.defaults->set(QStringLiteral("savedSchedule"), catalogTimetable());
         }},
        {"undecodable local copy",
         [](SyncDevice& d) {
             QDir().mkpath(QFileInfo(d.documentPath()).absolutePath());
             QFile f(d.documentPath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("{\"formatVersion\":1,\"records\":");
         }},
        {"undecodable stored text", [](SyncDevice& d) { d.defaults->set(kTasks, QStringLiteral("[{\"id\": oops")); }},
    };
    for (const Row& row : rows) {
        SyncDevice twins[2];
        for (SyncDevice& d : twins) {
            d.defaults->set(QStringLiteral("sync.deviceID"), device);
            d.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
            d.defaults->set(kTasks, taskList({{1, "Read"}}));
            row.before(d);
        }
        twins[1].startInBackground = true;
        for (SyncDevice& d : twins) {
            auto& c = d.start();
            c.setActive(false);
            EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isStarting(); }, 20'000)) << row.name;
        }
        const PlannerSyncCoordinator& atOnce = twins[0].c();
        const PlannerSyncCoordinator& background = twins[1].c();
        EXPECT_EQ(testsupport::fileBytes(twins[1].documentPath()), testsupport::fileBytes(twins[0].documentPath())) << row.name;
        EXPECT_EQ(background.document(), atOnce.document()) << row.name;
        EXPECT_EQ(background.storageIsReady(), atOnce.storageIsReady()) << row.name;
        EXPECT_EQ(background.mode(), atOnce.mode()) << row.name;
        EXPECT_EQ(background.hasError(), atOnce.hasError()) << row.name;
        EXPECT_EQ(background.statusMessage(), atOnce.statusMessage()) << row.name;
        EXPECT_EQ(twins[1].text(QStringLiteral("sync.mode")), twins[0].text(QStringLiteral("sync.mode"))) << row.name;
        // Nothing is left beside the local copy.
        EXPECT_EQ(QDir(QFileInfo(twins[1].documentPath()).absolutePath()).entryList(QDir::Files),
                  QDir(QFileInfo(twins[0].documentPath()).absolutePath()).entryList(QDir::Files))
            << row.name;
    }
}

// While the start runs in the background, an edit and an exchange asked for wait for it and then
// happen; a coordinator that goes before the start has finished still writes what it captured.
TEST(SyncCoordinatorStart, InTheBackgroundHoldsEditsAndExchangesUntilItIsDone)
{
    {
        SyncDevice d;
        d.startInBackground = true;
        d.cloud->document.capture(
            roots(qPrintable(QStringLiteral(R"({"todoItems":%1})").arg(taskList({{5, "Remote"}})))),
            QStringLiteral("OTHER"), false, startTime());
        d.cloud->revision = 1;
        d.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
        d.defaults->set(kTasks, taskList({{1, "Mine"}}));
        auto& c = d.start();
        c.setActive(true);
        d.defaults->set(kTasks, taskList({{1, "Mine"}, {2, "Added during the start"}}));
        EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isStarting(); }, 20'000));
        d.settle();
        EXPECT_EQ(fetches(d), 1);
        EXPECT_FALSE(c.hasError());
        EXPECT_EQ(sortedTaskTitles(d.text(kTasks)),
                  (QStringList{QStringLiteral("Added during the start"), QStringLiteral("Mine"), QStringLiteral("Remote")}));
        EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
    }
    {
        // With sync off, an edit made while the start runs is captured once it is done.
        SyncDevice d;
        d.startInBackground = true;
        auto& c = d.start();
        d.set(kTasks, taskList({{3, "Added while starting"}}));
        EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isStarting(); }, 20'000));
        QCoreApplication::processEvents();
        EXPECT_EQ(c.document().snapshot().at(kTasks), json(qPrintable(taskList({{3, "Added while starting"}}))));
        EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
    }
    {
        SyncDevice twins[2];
        for (SyncDevice& d : twins) {
            d.defaults->set(QStringLiteral("sync.deviceID"), QStringLiteral("DEVICE"));
            d.start();
            d.coordinator.reset();
            d.defaults->set(kTasks, taskList({{1, "Edited while closed"}}));
        }
        twins[0].start();
        twins[1].startInBackground = true;
        twins[1].start();
        twins[1].coordinator.reset();
        EXPECT_EQ(testsupport::fileBytes(twins[1].documentPath()), testsupport::fileBytes(twins[0].documentPath()));
    }
}

// An edit's capture in the background leaves the very bytes, document and status that the
// capture at once does: a first edit, a burst, an edit of the timetable and a text that is no JSON.
TEST(SyncCoordinatorCapture, InTheBackgroundEndsAsACaptureAtOnceDoes)
{
    struct Row {
        const char* name;
        QList<std::pair<QString, QString>> edits;
    };
    const QString timetable = QStringLiteral("savedSchedule");
    const QList<Row> rows = {
        {"one edit", {{kTasks, taskList({{1, "Read"}, {2, "Essay"}})}}},
        {"a burst in one turn",
         {{kTasks, taskList({{1, "Read"}, {2, "Essay"}})},
          {kTasks, taskList({{1, "Read again"}, {3, "Lab"}})},
          {timetable, catalogTimetable()}}},
        {"nothing changed", {{kTasks, taskList({{1, "Read"}})}}},
        {"undecodable stored text", {{kTasks, QStringLiteral("[{\"id\": oops")}}},
    };
    for (const Row& row : rows) {
        SyncDevice twins[2];
        twins[1].captureInBackground = true;
        for (SyncDevice& d : twins) {
            d.defaults->set(QStringLiteral("sync.deviceID"), QStringLiteral("DEVICE"));
            d.defaults->set(kTasks, taskList({{1, "Read"}}));
            d.start();
            for (const auto& [key, text] : row.edits)
                d.defaults->set(key, text);
            QCoreApplication::processEvents();
            EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.c().isCapturing(); }, 20'000)) << row.name;
            QCoreApplication::processEvents();
        }
        const PlannerSyncCoordinator& atOnce = twins[0].c();
        const PlannerSyncCoordinator& background = twins[1].c();
        EXPECT_EQ(testsupport::fileBytes(twins[1].documentPath()), testsupport::fileBytes(twins[0].documentPath())) << row.name;
        EXPECT_EQ(background.document(), atOnce.document()) << row.name;
        EXPECT_EQ(background.hasError(), atOnce.hasError()) << row.name;
        EXPECT_EQ(background.statusMessage(), atOnce.statusMessage()) << row.name;
        EXPECT_EQ(QDir(QFileInfo(twins[1].documentPath()).absolutePath()).entryList(QDir::Files),
                  QDir(QFileInfo(twins[0].documentPath()).absolutePath()).entryList(QDir::Files))
            << row.name;
    }
}

// Edits made while a capture runs in the background are captured after it, an exchange asked
// for meanwhile waits for it and then carries every edit, and a coordinator destroyed while it
// runs still writes what it captured.
TEST(SyncCoordinatorCapture, InTheBackgroundLosesNoEditAndHoldsExchanges)
{
    {
        SyncDevice d;
        d.captureInBackground = true;
        auto& c = d.start();
        d.defaults->set(kTasks, taskList({{1, "First"}}));
        QCoreApplication::processEvents();
        // Whether or not the first capture is still running, the second edit is not lost.
        d.defaults->set(kTasks, taskList({{1, "First"}, {2, "Second"}}));
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isCapturing(); }, 20'000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isCapturing(); }, 20'000));
        EXPECT_EQ(c.document().snapshot().at(kTasks), json(qPrintable(taskList({{1, "First"}, {2, "Second"}}))));
        EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
        EXPECT_FALSE(c.hasError());
    }
    {
        SyncDevice d;
        d.captureInBackground = true;
        d.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
        auto& c = d.start();
        c.setActive(false);
        d.settle();
        const int before = fetches(d);
        d.defaults->set(kTasks, taskList({{1, "Mine"}}));
        QCoreApplication::processEvents();
        const bool waited = c.isCapturing();
        c.syncNow();
        if (waited) {
            EXPECT_FALSE(c.isSyncing());
        }
        EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isCapturing(); }, 20'000));
        d.settle();
        EXPECT_EQ(fetches(d), before + 1);
        EXPECT_FALSE(c.hasError());
        EXPECT_EQ(d.cloud->document.snapshot().at(kTasks), json(qPrintable(taskList({{1, "Mine"}}))));
    }
    {
        SyncDevice twins[2];
        twins[1].captureInBackground = true;
        for (SyncDevice& d : twins) {
            d.defaults->set(QStringLiteral("sync.deviceID"), QStringLiteral("DEVICE"));
            d.start();
            d.defaults->set(kTasks, taskList({{1, "Edited before the quit"}}));
            QCoreApplication::processEvents();
            d.coordinator.reset();
        }
        EXPECT_EQ(testsupport::fileBytes(twins[1].documentPath()), testsupport::fileBytes(twins[0].documentPath()));
        EXPECT_NE(testsupport::fileBytes(twins[1].documentPath()), QByteArray());
    }
}

// A capture that recorded an edit writes the settings and its document on the pool, not on the
// main thread, and lasts until they are written: an edit made meanwhile is captured after it, and
// an exchange asked for meanwhile waits for it and carries both edits.
TEST(SyncCoordinatorCapture, ItsSettingsAndDocumentAreWrittenOffTheMainThread)
{
    SyncDevice d;
    d.captureInBackground = true;
    QSemaphore reached;
    QSemaphore release;
    std::atomic<bool> held = false;
    d.checkpoint = [&](SyncCheckpoint point) {
        if (point == SyncCheckpoint::captureFlushed
            && QThread::currentThread() != QCoreApplication::instance()->thread() && !held.exchange(true)) {
            reached.release();
            release.acquire();
        }
    };
    d.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
    auto& c = d.start();
    c.setActive(false);
    d.settle();
    const int before = fetches(d);
    const QByteArray document = testsupport::fileBytes(d.documentPath());
    d.set(kTasks, taskList({{1, "First"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.tryAcquire(); }, 20'000));
    d.set(kTasks, taskList({{1, "First"}, {2, "Second"}}));
    c.syncNow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.isCapturing());
    EXPECT_FALSE(c.isSyncing());
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), document);
    release.release();
    EXPECT_TRUE(QTest::qWaitFor([&c] { return !c.isCapturing() && !c.isSyncing(); }, 20'000));
    d.settle();

    EXPECT_FALSE(c.hasError()) << qPrintable(c.statusMessage());
    EXPECT_EQ(fetches(d), before + 1);
    const SyncJSON both = json(qPrintable(taskList({{1, "First"}, {2, "Second"}})));
    EXPECT_EQ(c.document().snapshot().at(kTasks), both);
    EXPECT_EQ(d.cloud->document.snapshot().at(kTasks), both);
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
}

TEST(SyncCoordinatorCapture, EditsWhileOffAreCapturedWithoutAnExchange)
{
    SyncDevice d;
    auto& c = d.start();
    const QByteArray before = testsupport::fileBytes(d.documentPath());
    d.set(kTasks, taskList({{1, "Essay"}}));
    EXPECT_NE(testsupport::fileBytes(d.documentPath()), before);
    EXPECT_EQ(c.document().snapshot().at(kTasks), json(qPrintable(taskList({{1, "Essay"}}))));
    EXPECT_EQ(c.statusMessage(), kOff);
    EXPECT_EQ(d.scheduler->pending(), 0);
    // Keys that are not synced are not captured.
    const QByteArray captured = testsupport::fileBytes(d.documentPath());
    d.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), captured);
}

TEST(SyncCoordinatorCapture, AStoredTextThatIsNotJsonStopsCaptureWithAPlainMessage)
{
    SyncDevice d;
    auto& c = d.start();
    d.set(kTasks, QStringLiteral("[{\"id\": oops"));
    EXPECT_TRUE(c.hasError());
    EXPECT_EQ(c.statusMessage(), QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
    // Repaired, the next edit is captured again.
    d.set(kTasks, taskList({{2, "Fixed"}}));
    EXPECT_EQ(c.document().snapshot().at(kTasks), json(qPrintable(taskList({{2, "Fixed"}}))));
}

TEST(SyncCoordinatorCapture, AnEditedSleepPeriodAndANewExactDefaultKeepDistinctIdentifiers)
{
    // The seeded night period edited to end at 07:00 keeps its fixed identifier; a newly added
    // exact copy of the default must not take the same one (two records under one key).
    const QString fixed = QStringLiteral("AF682C4A-A0F3-4F86-BFD4-C07028F08000");
    const QString added = uuid(7);
    SyncDevice d;
    auto& c = d.start();
    d.set(QStringLiteral("classTimeExclusions"),
          QStringLiteral(R"([{"id":"%1","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startMinutes":0,"endMinutes":420},)"
                         R"({"id":"%2","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startMinutes":0,"endMinutes":480},)"
                         R"({"id":"%3","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startMinutes":1320,"endMinutes":1440},)"
                         R"({"id":"%4","label":"Sleep","weekdays":[1,2,3,4,5,6,7],"startMinutes":1320,"endMinutes":1440}])")
              .arg(fixed.toLower(), added, uuid(8), uuid(9)));
    ASSERT_FALSE(c.hasError()) << qPrintable(c.statusMessage());
    const auto list = c.document().snapshot().at(QStringLiteral("classTimeExclusions")).toArray();
    ASSERT_EQ(list.size(), 4);
    QSet<QString> ids;
    for (const auto& e : list)
        ids << e.toObject().at(QStringLiteral("id")).toString().toUpper();
    // The added copy keeps its own id; the evening period's first copy takes the fixed id,
    // its second copy keeps its own.
    EXPECT_EQ(ids, (QSet<QString>{fixed, added, QStringLiteral("AF682C4A-A0F3-4F86-BFD4-C07028F22000"), uuid(9)}));
}

TEST(SyncCoordinatorTriggers, ABurstOfEditsLeadsToOneExchangeThreeSecondsAfterTheLast)
{
    SyncDevice d;
    auto& c = d.start();
    c.enableICloud();
    d.settle();
    const int initial = fetches(d);
    for (int i = 1; i <= 3; ++i) {
        d.set(kTasks, taskList({{i, "Edit"}}));
        EXPECT_EQ(c.statusMessage(), QStringLiteral("Changes saved locally. Waiting to sync."));
        d.advance(1);
        d.settle();
    }
    EXPECT_EQ(fetches(d), initial);
    d.advance(2);
    d.settle();
    EXPECT_EQ(fetches(d), initial + 1);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Up to date with iCloud."));
    EXPECT_EQ(d.cloud->document.snapshot().at(kTasks), json(qPrintable(taskList({{3, "Edit"}}))));
    // The minute loop runs while active.
    d.advance(60);
    d.settle();
    EXPECT_EQ(fetches(d), initial + 2);
}

TEST(SyncCoordinatorTriggers, AnEditWhileInactiveWaitsForTheNextActivation)
{
    SyncDevice d;
    auto& c = d.start();
    c.setActive(false);
    c.enableICloud();
    d.settle();
    EXPECT_EQ(fetches(d), 0);
    d.set(kTasks, taskList({{1, "Later"}}));
    d.advance(120);
    d.settle();
    EXPECT_EQ(fetches(d), 0);
    EXPECT_EQ(c.document().snapshot().at(kTasks), json(qPrintable(taskList({{1, "Later"}}))));
    c.setActive(true);
    d.settle();
    EXPECT_EQ(fetches(d), 1);
    // "Sync now" works whatever the application's state.
    c.setActive(false);
    c.syncNow();
    d.settle();
    EXPECT_EQ(fetches(d), 2);
}

TEST(SyncCoordinatorTriggers, SyncNowDoesNothingWhileRunningOrBeforeTheRetryTime)
{
    SyncDevice d;
    bool during = false;
    d.configure = [&](MemoryBackend& b) {
        b.duringFetch = [&] {
            if (!during)
                return;
            during = false;
            d.c().syncNow();  // a second start while the first is awaited
        };
    };
    auto& c = d.start();
    c.enableICloud();
    d.settle();
    during = true;
    c.syncNow();
    d.settle();
    EXPECT_EQ(d.backends.size(), 2);

    d.configure = [](MemoryBackend& b) { b.saveFailure = SyncFailure::retryLater(QStringLiteral("Slow down."), 120); };
    d.set(kTasks, taskList({{1, "Upload me"}}));
    c.syncNow();
    d.settle();
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Slow down."));
    ASSERT_TRUE(c.retryNotBefore());
    EXPECT_EQ(*c.retryNotBefore(), d.clock.now().addSecs(120));
    EXPECT_EQ(d.defaults->value(QStringLiteral("sync.retryNotBefore")).toDateTime(), d.clock.now().addSecs(120));

    // Until then nothing starts, whatever asks, and the status stays.
    const auto made = d.backends.size();
    c.syncNow();
    d.set(kTasks, taskList({{2, "Still waiting"}}));
    d.advance(119);
    d.settle();
    EXPECT_EQ(d.backends.size(), made);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Changes saved locally. Waiting to sync."));
    d.configure = nullptr;
    d.advance(1);  // the minute loop comes round at the retry time
    d.settle();
    EXPECT_GT(d.backends.size(), made);

    // Turning sync off and on removes a retry time.
    d.configure = [](MemoryBackend& b) { b.saveFailure = SyncFailure::retryLater(QStringLiteral("Slow down."), 120); };
    d.set(kTasks, taskList({{3, "Again"}}));
    c.syncNow();
    d.settle();
    ASSERT_TRUE(c.retryNotBefore());
    d.configure = nullptr;
    c.disable();
    c.enableICloud();
    EXPECT_FALSE(c.retryNotBefore());
    EXPECT_FALSE(d.defaults->contains(QStringLiteral("sync.retryNotBefore")));
}

TEST(SyncCoordinatorGitHub, ConnectionsAreTrimmedCheckedAndKeepASavedToken)
{
    SyncDevice d;
    auto& c = d.start();
    c.setActive(false);

    // No token typed and none saved: refused, nothing stored.
    EXPECT_FALSE(QCoro::waitFor(c.enableGitHub(QStringLiteral("wrenfold"), QStringLiteral("data"), QString())));
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_EQ(c.statusMessage(),
              QStringLiteral("Enter a GitHub owner and repository name, then save a personal access token."));
    EXPECT_FALSE(d.defaults->contains(QStringLiteral("sync.github.owner")));
    EXPECT_FALSE(QCoro::waitFor(c.enableGitHub(QStringLiteral("wren fold"), QStringLiteral("data"),
                                               QStringLiteral("tok"))));
    EXPECT_TRUE(d.tokens->tokens.isEmpty());

    // Spaces around the owner and the token are dropped; the token goes to the store only.
    EXPECT_TRUE(QCoro::waitFor(c.enableGitHub(QStringLiteral("  Wrenfold \n"), QStringLiteral("Data"),
                                              QStringLiteral(" secret-token "))));
    EXPECT_EQ(c.mode(), PlannerSyncMode::github);
    EXPECT_EQ(c.github(), (GitHubSyncConfiguration{QStringLiteral("Wrenfold"), QStringLiteral("Data")}));
    EXPECT_EQ(d.text(QStringLiteral("sync.github.owner")), QStringLiteral("Wrenfold"));
    EXPECT_EQ(d.tokens->tokens.value(QStringLiteral("github:wrenfold/data")), QStringLiteral("secret-token"));
    EXPECT_TRUE(c.hasSavedToken());

    // The same repository in another letter case, no token typed: the saved one is kept.
    c.disable();
    EXPECT_TRUE(QCoro::waitFor(c.enableGitHub(QStringLiteral("WRENFOLD"), QStringLiteral("data"), QString())));
    EXPECT_EQ(d.tokens->tokens.value(QStringLiteral("github:wrenfold/data")), QStringLiteral("secret-token"));
    c.syncNow();
    d.settle();
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Up to date with GitHub."));
    EXPECT_EQ(d.tokensUsed, QList<QString>{QStringLiteral("secret-token")});

    // The token reaches no setting, no local file and no status text.
    d.defaults->sync();
    EXPECT_FALSE(testsupport::fileBytes(d.dir.filePath(QStringLiteral("defaults.ini"))).contains("secret-token"));
    EXPECT_FALSE(testsupport::fileBytes(d.documentPath()).contains("secret-token"));

    // Forgetting it turns GitHub sync off; the next exchange would have no credentials.
    QCoro::waitFor(c.forgetGitHubToken());
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_FALSE(c.hasSavedToken());
    EXPECT_TRUE(d.tokens->tokens.isEmpty());
    QCoro::waitFor(c.forgetGitHubToken());  // nothing to remove is no failure
    EXPECT_FALSE(c.hasError());
}

TEST(SyncCoordinatorGitHub, AMissingTokenOrAKeychainFailureIsShownAndSyncStaysOn)
{
    SyncDevice d;
    auto& c = d.start();
    c.setActive(false);
    ASSERT_TRUE(QCoro::waitFor(c.enableGitHub(QStringLiteral("wrenfold"), QStringLiteral("data"),
                                              QStringLiteral("t"))));
    d.tokens->tokens.clear();
    c.syncNow();
    d.settle();
    EXPECT_TRUE(c.hasError());
    EXPECT_EQ(c.mode(), PlannerSyncMode::github);
    EXPECT_EQ(c.statusMessage(), SyncFailure::credentials().errorDescription());

    d.tokens->saveFailure = SyncFailure::message(QStringLiteral("The GitHub token could not be saved to Keychain."));
    EXPECT_FALSE(QCoro::waitFor(c.enableGitHub(QStringLiteral("wrenfold"), QStringLiteral("data"),
                                               QStringLiteral("t2"))));
    EXPECT_EQ(c.statusMessage(), QStringLiteral("The GitHub token could not be saved to Keychain."));
}

TEST(SyncCoordinatorGitHub, AnEnableOvertakenByDisableDoesNotEnable)
{
    SyncDevice d;
    auto& c = d.start();
    d.tokens->hold = true;
    bool result = true;
    bool finished = false;
    enableInBackground(c, result, finished);
    c.disable();
    d.tokens->hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 2000));
    EXPECT_FALSE(result);
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_EQ(c.statusMessage(), kTurnedOff);
}

TEST(SyncCoordinatorExchange, DisableDuringAFetchWritesNothingAfterwards)
{
    SyncDevice d;
    d.cloud->document.capture(roots(qPrintable(QStringLiteral(R"({"todoItems":%1})").arg(taskList({{5, "Remote"}})))),
                              QStringLiteral("OTHER"), false, startTime());
    d.cloud->revision = 1;
    auto& c = d.start();
    c.setActive(false);
    c.enableICloud();  // starts nothing while inactive
    d.configure = [&](MemoryBackend& b) { b.duringFetch = [&] { d.c().disable(); }; };
    const QByteArray before = testsupport::fileBytes(d.documentPath());
    c.syncNow();
    EXPECT_TRUE(c.isSyncing());
    d.settle();
    EXPECT_FALSE(c.isSyncing());
    EXPECT_EQ(c.statusMessage(), kTurnedOff);
    EXPECT_FALSE(c.hasError());
    EXPECT_EQ(d.text(kTasks), QString());
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), before);
    EXPECT_EQ(d.cloud->revision, 1);
}

TEST(SyncCoordinatorExchange, AChangedICloudAccountTurnsSyncOff)
{
    SyncDevice d;
    d.iCloudAccount = QStringLiteral("account-1");
    auto& c = d.start();
    c.enableICloud();
    d.settle();
    EXPECT_EQ(d.text(QStringLiteral("sync.icloud.account")), QStringLiteral("account-1"));
    d.iCloudAccount = QStringLiteral("account-2");
    c.syncNow();
    d.settle();
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_TRUE(c.hasError());
    EXPECT_EQ(c.statusMessage(), SyncFailure::accountChanged().errorDescription());
    // Enabling again adopts the new account.
    c.enableICloud();
    d.settle();
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Up to date with iCloud."));
    EXPECT_EQ(d.text(QStringLiteral("sync.icloud.account")), QStringLiteral("account-2"));
}

TEST(SyncCoordinatorExchange, RemoteStateThePlannerCannotReadIsNeitherWrittenNorUploaded)
{
    const struct {
        const char* name;
        QString rootKey;
        QString remoteText;
        QString message;
    } cases[] = {
        {"foreign timetable", QStringLiteral("savedSchedule"),
         QStringLiteral(R"({"choices":[{"courseID":"XYZ 999|Nowhere","optionID":"A"}]})"),
         QStringLiteral("The synced timetable uses a different course catalog. Update TamberPlan on all devices "
                        "before syncing.")},
        {"blank task title", kTasks, taskList({{4, "   "}}), SyncFailure::invalidData().errorDescription()},
    };
    for (const auto& row : cases) {
        SyncDevice d;
        d.defaults->set(kTasks, taskList({{1, "Mine"}}));
        d.cloud->document.capture({{row.rootKey, json(qPrintable(row.remoteText))}}, QStringLiteral("OTHER"), false,
                                  startTime().addSecs(10));
        d.cloud->revision = 1;
        auto& c = d.start();
        const QByteArray document = testsupport::fileBytes(d.documentPath());
        c.enableICloud();
        d.settle();
        EXPECT_EQ(c.statusMessage(), row.message) << row.name;
        EXPECT_TRUE(c.hasError()) << row.name;
        EXPECT_EQ(c.mode(), PlannerSyncMode::iCloud) << row.name;
        EXPECT_EQ(d.text(kTasks), taskList({{1, "Mine"}})) << row.name;
        EXPECT_EQ(d.text(QStringLiteral("savedSchedule")), QString()) << row.name;
        EXPECT_EQ(testsupport::fileBytes(d.documentPath()), document) << row.name;
        EXPECT_EQ(d.cloud->revision, 1) << row.name;
    }
}

TEST(SyncCoordinatorExchange, WriteBackFollowsTheMergedStateAndRaisesTheRevisionOnlyForATimetable)
{
    SyncDevice d;
    auto& c = d.start();
    c.enableICloud();
    d.settle();
    ASSERT_EQ(c.statusMessage(), QStringLiteral("Up to date with iCloud."));
    // An equal snapshot writes nothing but still marks the blocked times as received.
    EXPECT_EQ(d.defaults->integer(QStringLiteral("timeExclusionDefaultsVersion")), 1);
    EXPECT_EQ(c.remoteScheduleRevision(), 0);

    // A timetable from another device arrives: stored, counter raised once.
    SyncDevice other(d.cloud);
    other.start().enableICloud();
    other.settle();
    other.set(QStringLiteral("savedSchedule"), catalogTimetable());
    other.set(kTasks, taskList({{9, "From the laptop"}}));
    other.c().syncNow();
    other.settle();
    c.syncNow();
    d.settle();
    EXPECT_EQ(d.text(QStringLiteral("savedSchedule")), catalogTimetable());
    ASSERT_EQ(TodoItem::decode(d.text(kTasks)).size(), 1);
    EXPECT_EQ(TodoItem::decode(d.text(kTasks)).first().title, QStringLiteral("From the laptop"));
    EXPECT_EQ(c.remoteScheduleRevision(), 1);
    ASSERT_TRUE(c.lastSync());
    EXPECT_EQ(d.defaults->value(QStringLiteral("sync.lastSuccess")).toDateTime(), *c.lastSync());

    // It is cleared there: cleared here, counter raised again.
    other.set(QStringLiteral("savedSchedule"), QString());
    other.c().syncNow();
    other.settle();
    c.syncNow();
    d.settle();
    EXPECT_EQ(d.text(QStringLiteral("savedSchedule")), QString());
    EXPECT_TRUE(d.defaults->contains(QStringLiteral("savedSchedule")));
    EXPECT_EQ(c.remoteScheduleRevision(), 2);
}

TEST(SyncCoordinatorExchange, TwoDevicesConverge)
{
    SyncDevice a;
    SyncDevice b(a.cloud);
    a.defaults->set(kTasks, taskList({{1, "From A"}}));
    b.defaults->set(kTasks, taskList({{2, "From B"}}));
    a.start().enableICloud();
    a.settle();
    b.start().enableICloud();
    b.settle();
    a.c().syncNow();
    a.settle();
    EXPECT_EQ(a.text(kTasks), b.text(kTasks));
    EXPECT_EQ(TodoItem::decode(a.text(kTasks)).size(), 2);
    // An edit on B reaches A through the debounce and the minute loop.
    b.set(kTasks, taskList({{2, "From B, edited"}}));
    b.advance(3);
    b.settle();
    a.advance(60);
    a.settle();
    EXPECT_EQ(a.text(kTasks), b.text(kTasks));
    EXPECT_TRUE(a.text(kTasks).contains(QStringLiteral("From B, edited")));
}

// Exchange after exchange with edits on both sides (a rename, a task added, one removed, a title
// back to an earlier one), each device keeps what it made for its last write-back: what it
// stores and writes must still be what the merged document stands for, made afresh.
TEST(SyncCoordinatorExchange, RepeatedWriteBacksStoreWhatTheDocumentStandsFor)
{
    SyncDevice a;
    SyncDevice b(a.cloud);
    a.defaults->set(kTasks, taskList({{1, "One"}, {2, "Two"}, {3, "Three"}}));
    a.start().enableICloud();
    a.settle();
    b.start().enableICloud();
    b.settle();
    struct Round {
        QString onA;
        QString onB;
    };
    const Round rounds[] = {
        {taskList({{1, "One, edited"}, {2, "Two"}, {3, "Three"}}), taskList({{1, "One"}, {2, "Two"}, {3, "Three, on B"}})},
        {taskList({{1, "One, edited"}, {2, "Two"}, {3, "Three, on B"}, {4, "Four"}}),
         taskList({{1, "One, edited"}, {3, "Three, on B"}})},
        {taskList({{1, "One"}, {3, "Three, on B"}, {4, "Four"}}), taskList({{1, "One, edited"}, {3, "Three"}, {4, "Four"}})},
    };
    const auto check = [](SyncDevice& d, int round) {
        ASSERT_FALSE(d.c().hasError()) << round << ' ' << qPrintable(d.c().statusMessage());
        QSet<QString> none;
        const auto fresh = PlannerSyncWriteBack::validatedSnapshot(d.c().document().snapshot(), none);
        ASSERT_TRUE(fresh) << round;
        EXPECT_EQ(d.text(kTasks), fresh.value().value(kTasks)) << round;
        EXPECT_EQ(testsupport::fileBytes(d.documentPath()), d.c().document().encodedUncapped().value()) << round;
    };
    for (int round = 0; round < int(std::size(rounds)); ++round) {
        b.set(kTasks, rounds[round].onB);
        b.c().syncNow();
        b.settle();
        check(b, round);
        a.set(kTasks, rounds[round].onA);
        a.c().syncNow();
        a.settle();
        check(a, round);
        b.c().syncNow();
        b.settle();
        check(b, round);
        EXPECT_EQ(a.text(kTasks), b.text(kTasks)) << round;
    }
}

// The journal that a write-back prepares holds the task list escaped from the tasks' texts kept
// from write-back to write-back: the bytes are those of escaping the whole texts, with titles
// that need escapes (quotes, reverse solidus, control characters) and characters beyond ASCII
// and beyond the basic plane, through edits that keep some tasks and change others.
TEST(SyncWriteBack, JournalFromKeptTaskTextsIsTheWholeTextsEscaped)
{
    QTemporaryDir dir;
    const QString titles[] = {
        QStringLiteral(R"(Plain)"), QStringLiteral(R"(\"Quoted\" and back\\slash)"),
        QStringLiteral(R"(Tab\tand line\nbreak \u0001)"), QStringLiteral(R"(Été 宿題 😀 \ud83d\udcda)"),
    };
    const auto tasks = [&titles](int round) {
        QStringList items;
        for (int n = 0; n < 4; ++n)
            items << QStringLiteral(R"({"id":"%1","title":"%2%3","isCompleted":false,"tags":[]})")
                         .arg(uuid(n + 1), titles[(n + round) % 4], n == round % 4 ? QStringLiteral(" again") : QString());
        return QStringLiteral(R"({"todoItems":[%1]})").arg(items.join(u','));
    };
    SyncDocument document;
    PlannerSyncWriteBack::Plan plan;
    plan.recordTexts = std::make_shared<SyncRecordTexts>();
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(document.capture(roots(qPrintable(tasks(round))), QStringLiteral("A"), false,
                                     atMillis(1000 * (round + 1))))
            << round;
        PlannerSyncWriteBack::Input input;
        input.merged = std::make_shared<const SyncDocument>(document);
        input.passedTasks = std::move(plan.passedTasks);
        input.recordTexts = std::move(plan.recordTexts);
        input.taskTexts = std::move(plan.taskTexts);
        input.stored = QList<QVariant>(SyncSchema::keys().size());
        input.journalPath = dir.filePath(QStringLiteral("write-back.json"));
        input.documentPath = dir.filePath(QStringLiteral("document.json"));
        plan = PlannerSyncWriteBack::prepare(std::move(input));
        ASSERT_TRUE(plan.texts) << round;
        ASSERT_TRUE(plan.journal.written) << round;
        QFile journal(plan.journal.replacement.temporaryPath);
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly)) << round;
        EXPECT_EQ(journal.readAll(), SyncLocalStore::journalBytes(plan.encoded, plan.texts.value())) << round;
        journal.close();
        SyncLocalStore::discardPrepared(plan.journal);
        SyncLocalStore::discardPrepared(plan.document);
    }
}

// The write-back is made from the settings as they were when the merge began; an edit made
// while it was being made is not overwritten: the merge is made again with it, and both the
// edit and the remote change end up on the device and in the cloud.
TEST(SyncCoordinatorBackground, AnEditWhileTheWriteBackIsMadeIsMergedNotOverwritten)
{
    SyncDevice d;
    auto& c = startWithARemoteTask(d);
    whileMerging(d, [&d] { d.defaults->set(kTasks, taskList({{1, "Mine, edited"}})); });
    c.syncNow();
    d.settle();

    ASSERT_FALSE(c.hasError()) << qPrintable(c.statusMessage());
    const QStringList both{QStringLiteral("Mine, edited"), QStringLiteral("Remote")};
    EXPECT_EQ(sortedTaskTitles(d.text(kTasks)), both);
    EXPECT_EQ(sortedTaskTitles(text(d.cloud->document.snapshot().at(kTasks))), both);
    EXPECT_EQ(c.document(), d.cloud->document);
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
}

// Once an exchange has taken the merge, the settings file and the journal are written on the
// pool, not on the main thread. An edit made meanwhile is kept: it is not captured while the
// journal is still there, and reaches the local copy once it is gone and the cloud with the next
// exchange.
TEST(SyncCoordinatorBackground, AnEditWhileTheSettingsAreWrittenIsCapturedAfterwards)
{
    SyncDevice d;
    QSemaphore reached;
    QSemaphore release;
    std::atomic<bool> held = false;
    d.checkpoint = [&](SyncCheckpoint point) {
        if (point == SyncCheckpoint::flushed && QThread::currentThread() != QCoreApplication::instance()->thread()
            && !held.exchange(true)) {
            reached.release();
            release.acquire();
        }
    };
    auto& c = startWithARemoteTask(d);
    c.syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.tryAcquire(); }, 20'000));
    const QString journal = SyncLocalStore(d.documentPath()).journalPath();
    const QByteArray merged = testsupport::fileBytes(d.documentPath());
    const QString edited = taskList({{1, "Mine, edited"}, {5, "Remote"}});
    d.set(kTasks, edited);
    EXPECT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), merged);
    release.release();
    d.settle();

    ASSERT_FALSE(c.hasError()) << qPrintable(c.statusMessage());
    EXPECT_FALSE(QFileInfo::exists(journal));
    const QStringList both{QStringLiteral("Mine, edited"), QStringLiteral("Remote")};
    EXPECT_EQ(sortedTaskTitles(d.text(kTasks)), both);
    EXPECT_EQ(sortedTaskTitles(text(c.document().snapshot().at(kTasks))), both);
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), c.document().encodedUncapped().value());
    c.syncNow();
    d.settle();
    EXPECT_EQ(sortedTaskTitles(text(d.cloud->document.snapshot().at(kTasks))), both);
}

// Turned off while the merge is made: nothing is written, nothing uploaded, and nothing is left
// beside the local copy.
TEST(SyncCoordinatorBackground, TurningSyncOffWhileTheMergeIsMadeWritesNothing)
{
    SyncDevice d;
    auto& c = startWithARemoteTask(d);
    const QByteArray document = testsupport::fileBytes(d.documentPath());
    whileMerging(d, [&d] { d.c().disable(); });
    c.syncNow();
    d.settle();

    EXPECT_FALSE(c.isSyncing());
    EXPECT_FALSE(c.hasError());
    EXPECT_EQ(c.mode(), PlannerSyncMode::disabled);
    EXPECT_EQ(d.text(kTasks), taskList({{1, "Mine"}}));
    EXPECT_EQ(testsupport::fileBytes(d.documentPath()), document);
    EXPECT_EQ(d.cloud->revision, 1);
    // Let the pool finish anything still running, then look for leftovers.
    platform::backgroundWorkPool()->waitForDone();
    d.settle();
    const QStringList files = QDir(QFileInfo(d.documentPath()).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("document.json")});
}
