// The settings search per keystroke: the filter alone, and the filter with the page list
// updated (rows shown or hidden, the column laid out again); and opening a settings file and
// reading it, as each start does with the planner's settings and the home-screen widget's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/saved_schedule.h"
#include "kit/form_controls.h"
#include "platform/defaults/user_defaults.h"
#include "settings/model/settings_page.h"
#include "settings/views/settings_view.h"
#include "bench_main.h"
#include "median.h"
#include "stored_task_fixtures.h"

namespace {

const char* const kQueries[] = {"c", "cal", "class", "export pdf", "git", "zzz", ""};

}  // namespace

static void BM_MatchingPages(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        const QString query = QString::fromLatin1(kQueries[i++ % std::size(kQueries)]);
        benchmark::DoNotOptimize(SettingsPages::matchingPages(query));
    }
}
BENCHMARK(BM_MatchingPages);

static void BM_SearchKeystroke(benchmark::State& state)
{
    SettingsViewFields fields;
    fields.selectedPage = platform::Binding<std::optional<SettingsPage>>::local({});
    SettingsView view(std::move(fields));
    view.resize(1180, 800);
    view.show();
    auto* search = view.topLayer()->findChild<SearchBar*>(QStringLiteral("settingsSearch"));
    size_t i = 0;
    for (auto _ : state) {
        search->setText(QString::fromLatin1(kQueries[i++ % std::size(kQueries)]));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

namespace {

enum class Kind {
    Planner,   // titles mostly ASCII
    Greek,     // titles mostly past ASCII
    WithList,  // plus a list, which leaves the file to Qt's reader
};

// A planner's settings: the task list as JSON text (quotes, text past ASCII, a few control
// characters), then flags, numbers, a date and bytes. About 180 KB with `tasks` 720, under 1 KB
// with none.
QString settingsFile(const QTemporaryDir& dir, int tasks, Kind kind)
{
    const QString path = dir.filePath(QStringLiteral("settings%1-%2.ini").arg(tasks).arg(int(kind)));
    platform::UserDefaults store(path);
    QString json = QStringLiteral("[");
    for (int i = 0; i < tasks; ++i) {
        // (Greek: "Reading chapter %1 - study".)
        const QString title = kind == Kind::Greek
                                  ? QString::fromUtf8("Ανάγνωση κεφαλαίου %1 – μελέτη")
                                  : QString::fromUtf8(R"(Read chapter %1 \u2013 étude \"draft\")");
        json += QStringLiteral(R"({"id":"%1-4f1c-9a2b-%2","title":"%3",)"
                               R"("due":"2026-0%4-1%5T09:30:00Z","done":%6,"tags":["course-%7","week %8"],)"
                               R"("notes":"Bring the handout; page %9\nAsk about the lab"},)")
                    .arg(i, 8, 16, QChar(u'0'))
                    .arg(i * 7919, 12, 16, QChar(u'0'))
                    .arg(title.arg(i))
                    .arg(1 + i % 9)
                    .arg(i % 10)
                    .arg(i % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(i % 12)
                    .arg(i % 15)
                    .arg(i * 3);
    }
    if (json.size() > 1)
        json.chop(1);
    json += u']';
    if (tasks > 0)
        store.set(QStringLiteral("todoItems"), json);
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    store.set(QStringLiteral("appDarkMode"), true);
    store.set(QStringLiteral("weight.credits"), 0.25);
    store.set(QStringLiteral("reminderMinutes"), 30);
    store.set(QStringLiteral("sync.mode"), QStringLiteral("folder"));
    store.set(QStringLiteral("sync.folder"), QStringLiteral("/home/student/Documents/Planner sync"));
    store.set(QStringLiteral("lastOpened"), QDateTime(QDate(2026, 9, 14), QTime(8, 15), Qt::UTC));
    store.set(QStringLiteral("windowGeometry"), QByteArray::fromHex("01d9d0cb000300000000014a000000a8"));
    store.set(QStringLiteral("savedSchedule"), QStringLiteral(R"({"choices":[{"course":"MATH 201","section":"B"}]})"));
    if (kind == Kind::WithList)
        store.set(QStringLiteral("recentTerms"), QStringList{QStringLiteral("Fall 2026"), QStringLiteral("Spring 2027")});
    for (int i = 0; i < 12; ++i)
        store.set(QStringLiteral("widget.slot%1").arg(i), QStringLiteral("Lecture hall %1, room 2.%2").arg(i).arg(i * 4));
    store.sync();
    return path;
}

// A heavy planner's settings as a start finds them: the seven-course timetable, the tags and
// `tasks` tasks of a stored-task fixture ("pattern" or "random").
QString storedTasksFile(const QTemporaryDir& dir, const QString& fixture, int tasks)
{
    const QString path = dir.filePath(QStringLiteral("stored-%1-%2.ini").arg(fixture).arg(tasks));
    platform::UserDefaults store(path);
    store.set(QStringLiteral("savedSchedule"), SavedSchedule::encode(startupSevenCourses()));
    store.set(QStringLiteral("timeExclusionDefaultsVersion"), 1);
    store.set(QStringLiteral("todoItems"), storedtasks::tasks(fixture, tasks));
    store.set(QStringLiteral("todoTags"), storedtasks::tagsText());
    store.sync();
    return path;
}

// Opens the file and reads one value, as a start does. Each round moves the file's modification
// time on, so the process's settings cache cannot serve it from memory.
void readFile(benchmark::State& state, const QString& path)
{
    state.counters["bytes"] = double(QFileInfo(path).size());
    QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-1);
    for (auto _ : state) {
        state.PauseTiming();
        stamp = stamp.addSecs(1);
        {
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(stamp, QFileDevice::FileModificationTime);
        }
        state.ResumeTiming();
        platform::UserDefaults store(path);
        benchmark::DoNotOptimize(store.string(QStringLiteral("appTheme")));
    }
}

void readSettings(benchmark::State& state, int tasks, Kind kind)
{
    QTemporaryDir dir;
    readFile(state, settingsFile(dir, tasks, kind));
}

void readStoredTasks(benchmark::State& state, const char* fixture, int tasks)
{
    QTemporaryDir dir;
    readFile(state, storedTasksFile(dir, QString::fromLatin1(fixture), tasks));
}

constexpr const char* kReadOnce = "TAMBER_SETTINGS_READ_ONCE";

// The same read as the first thing a new process does, as at a start: every byte the read keeps
// or passes through lands in memory the process has never touched, so the page faults count too.
// Each sample is this program started again with kReadOnce naming the file; it reports the time
// and ends.
void readStoredTasksInNewProcess(benchmark::State& state, const char* fixture, int tasks)
{
    QTemporaryDir dir;
    const QString path = storedTasksFile(dir, QString::fromLatin1(fixture), tasks);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kReadOnce), path);
    std::vector<double> samples;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        child.waitForFinished();
        bool ok = false;
        const double nanoseconds = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the reading process did not report");
            break;
        }
        state.SetIterationTime(nanoseconds / 1e9);
        samples.push_back(nanoseconds / 1e3);
    }
    state.counters["median_us"] = median(samples);
}

int readOnce(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    platform::UserDefaults store(path);
    benchmark::DoNotOptimize(store.string(QStringLiteral("appTheme")));
    std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const QString path = qEnvironmentVariable(kReadOnce); !path.isEmpty()) {
        QCoreApplication app(argc, argv);
        return readOnce(path);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Reading files of a large planner (titles in ASCII or Greek, or with a list left to Qt's
    // reader) and of a small one.
    static const struct {
        const char* name;
        int tasks;
        Kind kind;
    } reads[] = {
        {"BM_ReadSettingsLarge", 720, Kind::Planner},
        {"BM_ReadSettingsLargeGreek", 560, Kind::Greek},
        {"BM_ReadSettingsLargeWithList", 720, Kind::WithList},
        {"BM_ReadSettingsSmall", 0, Kind::Planner},
        {"BM_ReadSettingsSmallWithList", 0, Kind::WithList},
    };
    for (const auto& read : reads)
        benchmark::RegisterBenchmark(read.name, readSettings, read.tasks, read.kind)->Unit(benchmark::kMicrosecond);
    // A start's read of a heavy planner's settings, with the stored-task fixtures at both sizes.
    for (const char* fixture : {"pattern", "random"})
        for (int tasks : {2000, 10000})
            benchmark::RegisterBenchmark(("BM_ReadStoredTasks/" + std::string(fixture) + "/" + std::to_string(tasks)).c_str(),
                                         readStoredTasks, fixture, tasks)
                ->Unit(benchmark::kMicrosecond);
    for (const char* fixture : {"pattern", "random"})
        for (int tasks : {2000, 10000})
            benchmark::RegisterBenchmark(
                ("BM_ReadStoredTasksInNewProcess/" + std::string(fixture) + "/" + std::to_string(tasks)).c_str(),
                readStoredTasksInNewProcess, fixture, tasks)
                ->UseManualTime()
                ->Iterations(21)
                ->Unit(benchmark::kMicrosecond);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
