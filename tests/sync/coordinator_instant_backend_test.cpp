#include <gtest/gtest.h>

#include "catalog/todo_item.h"
#include "coordinator_fixtures.h"

using namespace synctest;

namespace {

// A storage service that answers before the caller awaits it, as a cache or a local folder may:
// the whole exchange then runs without suspending. (Built with GCC 12, the callbacks handed to the
// exchange loop were once destroyed twice on this path, freeing the cancel token while in use;
// a sanitizer or valgrind run of this test shows such a fault.)
class AnswersAtOnce final : public SyncBackend {
public:
    SyncDocument stored;
    int revision = 0;
    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        co_return SyncRemote{stored, revision ? std::optional(QString::number(revision)) : std::nullopt, std::nullopt};
    }
    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString> at) override
    {
        if (at != (revision ? std::optional(QString::number(revision)) : std::nullopt))
            co_return SyncFailure::conflict();
        stored = std::move(document);
        ++revision;
        co_return SyncResult<>();
    }
    // Another device sets the root `key` to the JSON text `json` at `at` and stores the result
    // here as a new revision; false (nothing stored) when its capture fails.
    bool otherDeviceSets(const QString& key, const QString& json, const QDateTime& at)
    {
        SyncDocument other = stored;
        SyncJSON::Object roots = other.snapshot();
        roots[key] = *SyncJSON::parse(json.toUtf8());
        if (!other.capture(roots, QStringLiteral("OTHER"), false, at))
            return false;
        stored = std::move(other);
        ++revision;
        return true;
    }
};

// `device` syncing through `backend` with `tasks` as its local list, held inactive so that
// nothing but the test starts an exchange.
PlannerSyncCoordinator& startSyncing(SyncDevice& device, const std::shared_ptr<AnswersAtOnce>& backend,
                                     const QString& tasks)
{
    SyncServices services = device.services();
    services.makeICloudBackend = [backend] { return backend; };
    device.defaults->set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
    device.set(QStringLiteral("todoItems"), tasks);
    device.coordinator = std::make_unique<PlannerSyncCoordinator>(*device.defaults, services);
    PlannerSyncCoordinator& coordinator = device.c();
    coordinator.setActive(false);
    return coordinator;
}

}  // namespace

TEST(SyncCoordinatorExchange, AServiceThatAnswersAtOnceMergesEditsFromBothSides)
{
    SyncDevice device;
    auto backend = std::make_shared<AnswersAtOnce>();
    PlannerSyncCoordinator& coordinator = startSyncing(device, backend, taskList({{1, "Read"}, {2, "Write"}}));
    for (int round = 1; round <= 6; ++round) {
        device.advance(10);
        // The other device renames task 2; this one renames task 1. Each starts from the titles
        // of the last exchange.
        const auto title = [](const char* word, int n) {
            return n == 0 ? QString::fromLatin1(word) : QStringLiteral("%1 %2").arg(QLatin1StringView(word)).arg(n);
        };
        ASSERT_TRUE(backend->otherDeviceSets(
            QStringLiteral("todoItems"),
            taskList({{1, qPrintable(title("Read", round - 1))}, {2, qPrintable(title("Write", round))}}),
            device.clock.now().addSecs(-5)));
        device.set(QStringLiteral("todoItems"),
                   taskList({{1, qPrintable(title("Read", round))}, {2, qPrintable(title("Write", round - 1))}}));
        coordinator.syncNow();
        device.settle();
        ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());
        const QList<TodoItem> items = TodoItem::decode(device.text(QStringLiteral("todoItems")));
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].title, QStringLiteral("Read %1").arg(round));
        EXPECT_EQ(items[1].title, QStringLiteral("Write %1").arg(round));
        EXPECT_EQ(backend->stored, coordinator.document());
    }
}

// A write-back that replaces a task list which the planner's strict reader refuses keeps the
// refused text beside the new one (the check reuses the reading made when the list was
// captured); a list that the reader takes is replaced without a copy.
TEST(SyncCoordinatorExchange, AWriteBackKeepsAReplacedTaskListThatDoesNotDecode)
{
    const QString key = QStringLiteral("todoItems");
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "refused");
        SyncDevice device;
        auto backend = std::make_shared<AnswersAtOnce>();
        PlannerSyncCoordinator& coordinator = startSyncing(device, backend, taskList({{1, "Read"}, {2, "Write"}}));
        coordinator.syncNow();
        device.settle();
        ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());

        // This device marks task 1 done with a flag of the wrong type (or the right one); the
        // other device, later, marks it done with a completion date and renames task 2.
        device.advance(10);
        const QString local = QStringLiteral(R"([{"id":"%1","title":"Read","isCompleted":%3,"tags":[]},)"
                                             R"({"id":"%2","title":"Write","isCompleted":false,"tags":[]}])")
                                  .arg(uuid(1), uuid(2), readable ? QStringLiteral("true") : QStringLiteral("\"yes\""));
        device.set(key, local);
        ASSERT_EQ(TodoItem::decodeStrict(local).has_value(), readable);
        ASSERT_TRUE(backend->otherDeviceSets(key,
                                             QStringLiteral(R"([{"id":"%1","title":"Read","isCompleted":true,"completedAt":8e8,)"
                                                            R"("tags":[]},{"id":"%2","title":"Write 2","isCompleted":false,"tags":[]}])")
                                                 .arg(uuid(1), uuid(2)),
                                             device.clock.now().addSecs(5)));
        coordinator.syncNow();
        device.settle();

        ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());
        const auto items = TodoItem::decodeStrict(device.text(key));
        ASSERT_TRUE(items.has_value());
        ASSERT_EQ(items->size(), 2);
        EXPECT_TRUE(items->at(0).isCompleted);
        EXPECT_TRUE(items->at(0).completedAt.has_value());
        EXPECT_EQ(items->at(1).title, QStringLiteral("Write 2"));
        const QVariant kept = device.defaults->value(platform::UserDefaults::unreadableKey(key));
        if (readable)
            EXPECT_FALSE(kept.isValid());
        else
            EXPECT_EQ(kept.toString(), local);
    }
}

// Tasks that passed the planner's readers in one exchange are not read again in the next, but
// a list is still refused as a whole when one task in it breaks a rule: a blank title, a value
// of the wrong type, an element that is no object. A list refused leaves the local tasks and
// the service's copy as they were, and the next good list is taken.
TEST(SyncCoordinatorExchange, AfterGoodExchangesOneBadTaskStillRefusesTheList)
{
    const QString key = QStringLiteral("todoItems");
    const QString good = QStringLiteral(R"({"id":"%1","title":"Task %2","isCompleted":false,"tags":["Lab"]})");
    const auto list = [&](int count, const QString& last) {
        QStringList tasks;
        for (int n = 1; n <= count; ++n)
            tasks << good.arg(uuid(n)).arg(n);
        tasks << last;
        return QLatin1Char('[') + tasks.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    SyncDevice device;
    auto backend = std::make_shared<AnswersAtOnce>();
    PlannerSyncCoordinator& coordinator = startSyncing(device, backend, list(20, good.arg(uuid(99)).arg(99)));
    coordinator.syncNow();
    device.settle();
    ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());

    const QString bad[] = {
        QStringLiteral(R"({"id":"%1","title":" \t","isCompleted":false,"tags":["Lab"]})").arg(uuid(99)),
        QStringLiteral(R"({"id":"%1","title":"Task 99","isCompleted":"no","tags":["Lab"]})").arg(uuid(99)),
        QStringLiteral(R"({"id":"%1","title":"Task 99","isCompleted":false,"tags":[7]})").arg(uuid(99)),
        QStringLiteral(R"({"id":"%1","title":5,"isCompleted":false,"tags":["Lab"]})").arg(uuid(99)),
    };
    for (const QString& task : bad) {
        SCOPED_TRACE(qPrintable(task));
        device.advance(10);
        const QString before = device.text(key);
        const SyncDocument uploaded = backend->stored;
        ASSERT_TRUE(backend->otherDeviceSets(key, list(20, task), device.clock.now()));
        const SyncDocument other = backend->stored;
        coordinator.syncNow();
        device.settle();
        EXPECT_TRUE(coordinator.hasError());
        EXPECT_EQ(coordinator.statusMessage(), SyncFailure::invalidData().errorDescription());
        EXPECT_EQ(device.text(key), before);
        EXPECT_EQ(backend->stored, other);

        // With the service's copy back at the last good one, exchanges succeed again.
        backend->stored = uploaded;
        ++backend->revision;
        coordinator.syncNow();
        device.settle();
        EXPECT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());
    }
}

// The tasks of a stored list that the strict reader took in one write-back are not read again
// in the next; a list in which one task breaks a rule is still found unreadable and kept when it
// is replaced, whichever of its tasks were taken before.
TEST(SyncCoordinatorExchange, AReplacedListIsJudgedAgainWhenOneOfItsTasksChanges)
{
    const QString key = QStringLiteral("todoItems");
    const auto task = [](int n, const char* title, const char* completed) {
        return QStringLiteral(R"({"id":"%1","title":"%2","isCompleted":%3,"tags":[]})")
            .arg(uuid(n), QString::fromLatin1(title), QString::fromLatin1(completed));
    };
    const auto list = [](const QStringList& tasks) { return QLatin1Char('[') + tasks.join(u',') + QLatin1Char(']'); };
    SyncDevice device;
    auto backend = std::make_shared<AnswersAtOnce>();
    PlannerSyncCoordinator& coordinator =
        startSyncing(device, backend, list({task(1, "Read", "false"), task(2, "Write", "false")}));
    coordinator.syncNow();
    device.settle();
    ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());

    // Twice: a readable list replaced by the other device's version, then the same list with
    // task 1 broken on this device and repaired on the other.
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "refused");
        device.advance(10);
        const QString local = list({task(1, "Read", readable ? "true" : "\"yes\""), task(2, "Write", "false")});
        device.set(key, local);
        ASSERT_TRUE(backend->otherDeviceSets(
            key, list({task(1, "Read", readable ? "true" : "false"), task(2, "Write more", "false")}),
            device.clock.now().addSecs(5)));
        coordinator.syncNow();
        device.settle();
        ASSERT_FALSE(coordinator.hasError()) << qPrintable(coordinator.statusMessage());
        const auto items = TodoItem::decodeStrict(device.text(key));
        ASSERT_TRUE(items.has_value());
        ASSERT_EQ(items->size(), 2);
        EXPECT_EQ(items->at(0).isCompleted, readable);
        const QVariant kept = device.defaults->value(platform::UserDefaults::unreadableKey(key));
        if (readable)
            EXPECT_FALSE(kept.isValid());
        else
            EXPECT_EQ(kept.toString(), local);
    }
}
