// The start's check of the stored task list alone: todoitemreader::scanPlain over the stored-task
// fixtures of stored_task_fixtures.h at 2,000 and 10,000 tasks, and over the "random" fixture
// rewritten indented (other spacing, line breaks and indentation between every token), each
// figure per task. The whole-text reader (readPlain) over the same texts is the baseline the
// check is meant to be far below. decode/* times the step before the check: the settings file
// holding the list (one long quoted value, every quote escaped) decoded by the settings reader.
//
// For instruction counts, run one iteration of one case under callgrind, counting only the scan:
//   valgrind --tool=callgrind --toggle-collect='todoitemreader::scanPlain*'
//     build/bench/bench_todo_scan_bench --benchmark_filter='scan/random/10000' --benchmark_min_time=0
#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include "catalog/todo_item_reader.h"
#include "platform/defaults/ini_file.h"
#include "bench_main.h"
#include "stored_task_fixtures.h"

namespace {

const QString& fixture(const QString& variant, int count)
{
    static QHash<QString, QString> made;
    const QString key = variant + QString::number(count);
    auto it = made.find(key);
    if (it == made.end()) {
        QString text;
        if (variant == QStringLiteral("indented"))
            text = QString::fromUtf8(
                QJsonDocument::fromJson(storedtasks::tasks(QStringLiteral("random"), count).toUtf8()).toJson(QJsonDocument::Indented));
        else
            text = storedtasks::tasks(variant, count);
        it = made.insert(key, text);
    }
    return *it;
}

void scan(benchmark::State& state, const char* variant)
{
    const int count = int(state.range(0));
    const QString& text = fixture(QString::fromLatin1(variant), count);
    for (auto _ : state) {
        auto noted = todoitemreader::scanPlain(text, {});
        if (!noted || noted->size() != count)
            state.SkipWithError("the fixture did not scan");
        benchmark::DoNotOptimize(noted);
    }
    state.counters["per_task"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void read(benchmark::State& state, const char* variant)
{
    const int count = int(state.range(0));
    const QString& text = fixture(QString::fromLatin1(variant), count);
    int made = 0;
    const todoitemreader::FallbackID fallback = [&](const QJsonObject&) { return QUuid::fromRfc4122(QByteArray(16, char(++made))); };
    for (auto _ : state) {
        auto items = todoitemreader::readPlain(text, fallback);
        if (!items || items->size() != count)
            state.SkipWithError("the fixture did not read");
        benchmark::DoNotOptimize(items);
    }
    state.counters["per_task"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The decode of the settings file that holds the list, before the check: the list is one long
// quoted value there, every quote of it escaped.
void decode(benchmark::State& state, const char* variant)
{
    const int count = int(state.range(0));
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("todoItems"), fixture(QString::fromLatin1(variant), count));
    map.insert(QStringLiteral("todoTags"), storedtasks::tagsText());
    const std::optional<QByteArray> bytes = platform::inifile::fastBytes(map);
    if (!bytes) {
        state.SkipWithError("the fixture was not written");
        return;
    }
    for (auto _ : state) {
        auto read = platform::inifile::fastMap(*bytes);
        if (!read || read->size() != map.size())
            state.SkipWithError("the fixture did not decode");
        benchmark::DoNotOptimize(read);
    }
    state.counters["per_task"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_CAPTURE(decode, pattern, "pattern")->Name("decode/pattern")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decode, random, "random")->Name("decode/random")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decode, indented, "indented")->Name("decode/indented")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, pattern, "pattern")->Name("scan/pattern")->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, random, "random")->Name("scan/random")->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, indented, "indented")->Name("scan/indented")->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(read, pattern, "pattern")->Name("read/pattern")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(read, random, "random")->Name("read/random")->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
