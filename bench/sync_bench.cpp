// Sync document costs at planner scale: capture after one edit, merge, the canonical text and
// its checks, and the snapshot. Capture runs on the main thread after every change.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include "bench_main.h"
#include "sync/model/sync_document.h"
#include "sync/model/sync_json.h"

namespace {

// Puts n in decimal in the first and last groups of a UUID-shaped string, zero-padded, so 2500
// gives 5A0C2500-1B2C-4D3E-8F40-000000002500. The first group repeats every 10,000 tasks; the last
// keeps ids distinct. The same n gives the same id in every planner.
QString taskId(int n)
{
    return QStringLiteral("5A0C%1-1B2C-4D3E-8F40-%2").arg(n % 10000, 4, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// A realistic task: every member a planner task may carry.
SyncJSON task(int n, const QString& title)
{
    // Due dates are one hour apart and computed in int, which holds for the at most 10,000 tasks
    // built here.
    return SyncJSON::object({
        {QStringLiteral("id"), SyncJSON::string(taskId(n))},
        {QStringLiteral("title"), SyncJSON::string(title)},
        {QStringLiteral("isCompleted"), SyncJSON::boolean(n % 3 == 0)},
        {QStringLiteral("courseID"), SyncJSON::string(QStringLiteral("CPSC 035|Computer Graphics"))},
        {QStringLiteral("dueDate"), SyncJSON::number(820000000 + n * 3600)},
        {QStringLiteral("startMinutes"), SyncJSON::number(540)},
        {QStringLiteral("endMinutes"), SyncJSON::number(600)},
        {QStringLiteral("tags"), SyncJSON::array({SyncJSON::string(QStringLiteral("Lab"))})},
    });
}

// Two planners with different prefixes share ids and differ only in their titles.
SyncJSON::Object planner(int tasks, const QString& titlePrefix = QStringLiteral("Problem set"))
{
    SyncJSON::Array list;
    list.reserve(tasks);
    for (int n = 0; n < tasks; ++n)
        list.append(task(n, QStringLiteral("%1 %2").arg(titlePrefix).arg(n)));
    return {{QStringLiteral("todoItems"), SyncJSON::array(list)}};
}

// Rebuilds the task from its index, so the title is the only member that changes. This relies on
// planner() placing task n at position n. The edit goes to a copy, leaving roots as it was.
SyncJSON::Object withTitle(const SyncJSON::Object& roots, int index, const QString& title)
{
    SyncJSON::Array list = roots.at(QStringLiteral("todoItems")).toArray();
    list[index] = task(index, title);
    return {{QStringLiteral("todoItems"), SyncJSON::array(list)}};
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Captures into an empty document at a fixed time, so every task is new to it.
SyncDocument captured(const SyncJSON::Object& roots, const QString& device, qint64 ms)
{
    SyncDocument document;
    (void)document.capture(roots, device, false, at(ms));
    return document;
}

// The largest number of tasks whose document stays within the remote cap.
int tasksThatFit()
{
    // The search assumes that a larger planner never encodes smaller. It answers at most 10,000,
    // and 1 is returned without being tried.
    int low = 1, high = 10000;
    while (low < high) {
        // Rounds up so that the range always shrinks: with low 1 and high 2, rounding down would
        // try 1 again forever.
        const int mid = (low + high + 1) / 2;
        if (captured(planner(mid), QStringLiteral("device-A"), 1'765'000'000'000).encoded().ok())
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void BM_CaptureOneEditOf5000(benchmark::State& state)
{
    const SyncJSON::Object a = planner(5000);
    const SyncJSON::Object b = withTitle(a, 2500, QStringLiteral("Edited"));
    SyncDocument document = captured(a, QStringLiteral("device-A"), 1'765'000'000'000);
    qint64 now = 1'765'000'001'000;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        // The document already holds a, so the first pass captures b and later passes alternate.
        // Each capture therefore meets exactly one changed title, at a later time than the one
        // before.
        const auto changed = document.capture(flip ? b : a, QStringLiteral("device-A"), false, at(++now));
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_CaptureOneEditOf5000)->Unit(benchmark::kMillisecond);

// Both sides hold the same 5,000 ids with a different title for each, and the remote capture is
// 500 ms later, so every task has a difference to settle.
void BM_Merge5000With5000(benchmark::State& state)
{
    const SyncDocument local = captured(planner(5000), QStringLiteral("device-A"), 1'765'000'000'000);
    const SyncDocument remote = captured(planner(5000, QStringLiteral("Reading")), QStringLiteral("device-B"), 1'765'000'000'500);
    for (auto _ : state) {
        const auto merged = local.merged(remote);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_Merge5000With5000)->Unit(benchmark::kMillisecond);

void BM_EncodeFullDocument(benchmark::State& state)
{
    // Static because the library may call this function several times while choosing an iteration
    // count; the search then runs once, outside the timed loop.
    static const int fit = tasksThatFit();
    const SyncDocument document = captured(planner(fit), QStringLiteral("device-A"), 1'765'000'000'000);
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto encoded = document.encoded();
        // A byte count of -1 in the report means that encoding failed.
        bytes = encoded.ok() ? encoded.value().size() : -1;
        benchmark::DoNotOptimize(encoded);
    }
    state.counters["tasks"] = fit;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFullDocument)->Unit(benchmark::kMillisecond);

void BM_DecodeFullDocument(benchmark::State& state)
{
    static const int fit = tasksThatFit();
    // Takes the value without checking it, relying on the search having accepted the same planner,
    // device and time.
    const QByteArray bytes = captured(planner(fit), QStringLiteral("device-A"), 1'765'000'000'000).encoded().value();
    for (auto _ : state) {
        const auto decoded = SyncDocument::decode(bytes, SyncDocument::kMaximumRemoteBytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_DecodeFullDocument)->Unit(benchmark::kMillisecond);

void BM_Snapshot5000(benchmark::State& state)
{
    const SyncDocument document = captured(planner(5000), QStringLiteral("device-A"), 1'765'000'000'000);
    for (auto _ : state) {
        const auto snapshot = document.snapshot();
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_Snapshot5000)->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv)
{
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
