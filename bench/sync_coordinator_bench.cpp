// The coordinator's main-thread time for one exchange of a planner with 1,000 tasks: capture of
// one edit, merge with a remote copy that holds another device's edit, validation with the
// planner's own readers, the journal, the local copy and the write-back. The storage service
// answers at once, so what is measured is the coordinator's own work (aim: under 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include "catalog/todo_item.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"

namespace {

class InstantBackend final : public SyncBackend {
public:
    SyncDocument stored;
    int revision = 0;
    QCoro::Task<SyncResult<SyncRemote>> fetch() override
    {
        co_return SyncRemote{stored, revision ? std::optional(QString::number(revision)) : std::nullopt, std::nullopt};
    }
    QCoro::Task<SyncResult<>> save(SyncDocument document, std::optional<QString>) override
    {
        stored = std::move(document);
        ++revision;
        co_return SyncResult<>();
    }
};

QString tasks(int count, const QString& suffix)
{
    QList<TodoItem> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        TodoItem item;
        item.id = QUuid::fromString(QStringLiteral("5A0C0000-1B2C-4D3E-8F40-%1").arg(n, 12, 10, QLatin1Char('0')));
        item.title = QStringLiteral("Problem set %1%2").arg(n).arg(n == 7 ? suffix : QString());
        item.courseID = QStringLiteral("CPSC 035|Computer Graphics");
        item.startMinutes = 540;
        item.endMinutes = 600;
        item.tags = {QStringLiteral("Lab")};
        items << item;
    }
    return TodoItem::encode(items);
}

void BM_ExchangeOf1000Tasks(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    defaults.set(QStringLiteral("todoItems"), tasks(1000, {}));
    defaults.set(QStringLiteral("sync.mode"), QStringLiteral("iCloud"));
    auto backend = std::make_shared<InstantBackend>();
    platform::FixedClock clock(QDateTime::currentDateTimeUtc());
    SyncServices services;
    services.documentPath = dir.filePath(QStringLiteral("TamberPlanSync/document.json"));
    services.scheduler = std::make_shared<ManualSyncScheduler>();
    services.clock = &clock;
    services.makeICloudBackend = [backend] { return backend; };
    PlannerSyncCoordinator coordinator(defaults, services);
    coordinator.setActive(false);
    coordinator.syncNow();
    (void)QTest::qWaitFor([&] { return !coordinator.isSyncing(); });

    // Another device's copy with one task renamed there.
    SyncDocument remote = backend->stored;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        clock.set(clock.now().addSecs(10));
        SyncDocument other = backend->stored;
        auto values = other.snapshot();
        auto parsed = SyncJSON::parse(tasks(1000, QStringLiteral(" (remote %1)").arg(round)).toUtf8());
        values[QStringLiteral("todoItems")] = *parsed;
        (void)other.capture(values, QStringLiteral("OTHER-DEVICE"), false, clock.now());
        backend->stored = other;
        ++backend->revision;
        defaults.set(QStringLiteral("todoItems"), tasks(1000, QStringLiteral(" (local %1)").arg(round)));
        state.ResumeTiming();

        QCoreApplication::processEvents();  // the capture of the local edit
        coordinator.syncNow();
        (void)QTest::qWaitFor([&] { return !coordinator.isSyncing(); });
    }
    if (coordinator.hasError())
        state.SkipWithError(qPrintable(coordinator.statusMessage()));
}
BENCHMARK(BM_ExchangeOf1000Tasks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
