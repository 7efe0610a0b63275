// The coordinator's main-thread time for one exchange of a planner with 900 or 1,000 tasks:
// capture of the local edit, merge with a remote copy that holds another device's edits,
// validation with the planner's own readers, the journal, the local copy and the write-back. The
// storage service answers at once, so what is measured is the coordinator's own work (aim: under
// 100 ms); the files are written to disk as in the application.
//
// The "edits" argument is how many tasks each side renames between two exchanges (1, or 100 on
// both sides, so that the merge takes fields from both); "added" is how many new tasks the other
// device adds each time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>

// Under `valgrind --tool=callgrind --collect-atstart=no` only the timed part of each exchange is
// counted, so instruction counts compare without the set-up of each round.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TAMBER_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define TAMBER_COUNT_TOGGLE() ((void)0)
#endif

#include "catalog/todo_item.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"
#include "bench_main.h"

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

// `count` tasks; the first `edited` of every seventh get `suffix` on their titles; `firstId` offsets
// the identifiers (another device's new tasks).
QString tasks(int count, const QString& suffix, int edited = 1, int firstId = 0)
{
    QList<TodoItem> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        TodoItem item;
        item.id = QUuid::fromString(
            QStringLiteral("5A0C0000-1B2C-4D3E-8F40-%1").arg(firstId + n, 12, 10, QLatin1Char('0')));
        const bool isEdited = n % 7 == 0 && n / 7 < edited;
        item.title = QStringLiteral("Problem set %1%2").arg(n).arg(isEdited ? suffix : QString());
        item.courseID = QStringLiteral("CPSC 035|Computer Graphics");
        item.startMinutes = 540;
        item.endMinutes = 600;
        item.tags = {QStringLiteral("Lab")};
        items << item;
    }
    return TodoItem::encode(items);
}

// Lets the exchange run to its end: the backend answers at once, so only posted events remain.
void finish(PlannerSyncCoordinator& coordinator)
{
    QElapsedTimer timer;
    timer.start();
    while (coordinator.isSyncing() && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
}

void BM_Exchange(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int edits = int(state.range(1));
    const int added = int(state.range(2));
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    defaults.set(QStringLiteral("todoItems"), tasks(count, {}));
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
    finish(coordinator);

    // Another device's copy with its own renames (and new tasks) each round.
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        clock.set(clock.now().addSecs(10));
        SyncDocument other = backend->stored;
        auto values = other.snapshot();
        SyncJSON::Array list = SyncJSON::parse(tasks(count, QStringLiteral(" (remote %1)").arg(round), edits).toUtf8())->toArray();
        if (added > 0)
            list.append(SyncJSON::parse(tasks(added * round, {}, 0, 1'000'000).toUtf8())->toArray());
        values[QStringLiteral("todoItems")] = SyncJSON::array(list);
        (void)other.capture(values, QStringLiteral("OTHER-DEVICE"), false, clock.now());
        backend->stored = other;
        ++backend->revision;
        // This device's own renames, on top of what the last exchange wrote back.
        SyncJSON::Array local = SyncJSON::parse(defaults.string(QStringLiteral("todoItems")).toUtf8())->toArray();
        const SyncJSON::Array renamed =
            SyncJSON::parse(tasks(count, QStringLiteral(" (local %1)").arg(round), edits).toUtf8())->toArray();
        for (qsizetype i = 0; i < count; i += 7) {
            if (i / 7 < edits) {
                const auto id = renamed[i].toObject().at(QStringLiteral("id"));
                for (SyncJSON& element : local) {
                    if (element.toObject().at(QStringLiteral("id")) == id) {
                        element = renamed[i];
                        break;
                    }
                }
            }
        }
        defaults.set(QStringLiteral("todoItems"), *SyncJSON::array(local).jsonString());
        state.ResumeTiming();
        TAMBER_COUNT_TOGGLE();

        QCoreApplication::processEvents();  // the capture of the local edit
        coordinator.syncNow();
        finish(coordinator);
        TAMBER_COUNT_TOGGLE();
    }
    if (coordinator.hasError())
        state.SkipWithError(qPrintable(coordinator.statusMessage()));
    state.counters["bytes"] = double(backend->stored.encodedUncapped().value().size());
}
BENCHMARK(BM_Exchange)
    ->ArgNames({"tasks", "edits", "added"})
    ->Args({900, 1, 0})
    ->Args({1000, 1, 0})
    ->Args({900, 100, 0})
    ->Args({600, 1, 20})
    ->Iterations(12)  // new tasks make the document grow: a fixed number of exchanges keeps it under the cap
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
