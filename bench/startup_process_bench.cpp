// Whole-process cold start to the first painted frame: the planner with a stored seven-course
// timetable (alone, and with 2,000 and 10,000 stored tasks of both fixtures of
// stored_task_fixtures.h), the planner with an empty store, and a bare Qt window (QApplication +
// QMainWindow) as the baseline, each a new process started from here. They are interleaved round by round (in
// a rotating order, so none always runs first), and every child is pinned to one core. A child
// reports the moment of its first frame and its CPU time so far and ends; the wall figure runs
// from just before the fork to that moment, so it covers exec, loading and relocating the shared
// libraries, static initialisation, building the window and painting it. The CPU figure (all the
// child's threads, loader included) is the steadier one on a busy machine.
//
// Figures are medians over the rounds (TAMBER_STARTUP_ROUNDS, default 15, after one discarded
// warm-up round); TAMBER_STARTUP_SAMPLES=1 prints every sample, and TAMBER_STARTUP_COMPARE_WITH
// names another build of the planner to run in the same rounds (figures "other_…");
// TAMBER_STARTUP_ONLY ("timetable,random_10000") keeps only the planner starts named. The core is
// the last one this benchmark may run on (pin it with taskset -c N). With TAMBER_STARTUP_ALL_CORES
// set, a child may run on every core this benchmark may (taskset -c N,M), so that its background
// work overlaps its main thread's as on a machine with more than one core.
//
// A second baseline, "text", is the bare window with one line of text in it: the first text a
// process draws loads the font database (fontconfig), which the bare window never does. Its
// figure shows how much of the planner's extra time that alone is; the "_ratio" figures use
// "bare", the "_text_ratio" ones "text".
//
// With TAMBER_STARTUP_EVICT set, every start is also cold in the page cache: the cached pages of
// the programs, their libraries, Qt's plug-ins, the modules and the fonts are dropped before it
// (pages that another running process has mapped stay, so this is as cold as a shared machine
// allows).
//
// featureModuleFirstLoad/* time the first load of each feature module (what the first screenshot
// import or the first sync adds on the main thread), each in a fresh forked process.
//
// The planners run on private folders, so every start sees the same store: a settings file
// written once per kind of start a few seconds before the first (as a user's was written at some
// earlier quit; TAMBER_STARTUP_FRESH_STORE writes it anew just before every start), and data and
// cache folders rebuilt before each start ("rewritten_stores" counts starts that changed their
// settings file). QT_QPA_PLATFORM is passed through (offscreen when unset). A start with stored
// tasks finds the start index that the planner's own writer makes of them, as a user's second and
// later starts do; with TAMBER_STARTUP_NO_INDEX set, no start finds one (the first start after an
// upgrade).
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "median.h"
#include "stored_task_fixtures.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <variant>
#include <unistd.h>
#include <vector>

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/regular_file.h"
#include "platform/modules/feature_module.h"
#include "shell/first_frame_probe.h"
#include "shell/stored_todo_items.h"
#include "bench_main.h"

extern char** environ;

namespace {

long long nowNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int lastAllowedCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            last = cpu;
    return last;
}

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

// Starts `program` pinned to `cpu` with `extraEnvironment` added, and waits for its report.
std::optional<Sample> startOnce(const std::string& program, int cpu, const std::vector<std::string>& extraEnvironment)
{
    static const bool allCores = qEnvironmentVariableIsSet("TAMBER_STARTUP_ALL_CORES");
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(extraEnvironment.begin(), extraEnvironment.end(), [&](const std::string& x) {
            return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    std::array<char*, 2> argv{name.data(), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    const long long started = nowNanoseconds();
    const pid_t child = fork();
    if (child == 0) {
        if (!allCores) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long frameAt = 0;
    long long cpuNs = 0;
    const size_t at = output.find("first-frame ");
    if (at == std::string::npos || std::sscanf(output.c_str() + at, "first-frame %lld %lld", &frameAt, &cpuNs) != 2)
        return std::nullopt;
    return Sample{double(frameAt - started) / 1e6, double(cpuNs) / 1e6};
}

// The files a start reads: the programs, the shared libraries they link (as ldd lists them), Qt's
// plug-ins, the feature modules and the fonts with fontconfig's caches.
QStringList filesReadAtStart(const QStringList& programs)
{
    QStringList files = programs;
    static const QRegularExpression library(QStringLiteral("=> (/\\S+)|^\\s*(/\\S+)"));
    for (const QString& program : programs) {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {program});
        ldd.waitForFinished();
        for (const QString& line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(u'\n')) {
            const auto match = library.match(line);
            if (match.hasMatch())
                files.append(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
        }
    }
    QStringList folders = platform::featureModuleFolders();
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu/qt6/plugins") << QStringLiteral("/usr/share/fonts")
            << QStringLiteral("/var/cache/fontconfig");
    for (const QString& folder : folders)
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files.append(it.next());
    files.removeDuplicates();
    return files;
}

// Drops the cached pages of `files` (only pages no running process has mapped can go), so that
// the next start reads them from disk as after a reboot.
void evictFromPageCache(const QStringList& files)
{
    for (const QString& file : files) {
        const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

struct Variant {
    std::string name;
    std::string program;
    bool planner = false;
    bool storedTimetable = false;
    QString tasks;  // the stored task list beside the timetable, if any
    std::vector<std::string> environment;
    std::vector<double> wall;
    std::vector<double> cpu;
    QString configDir = {};  // its own settings folder (planner starts)
};

void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    const int rounds = std::max(5, qEnvironmentVariableIntValue("TAMBER_STARTUP_ROUNDS") ?: 15);
    const int cpu = lastAllowedCpu();
    const QString timetable = SavedSchedule::encode(startupSevenCourses());
    QTemporaryDir root;
    const QString config = root.filePath(QStringLiteral("config"));
    const QString data = root.filePath(QStringLiteral("data"));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    const QString cache = root.filePath(QStringLiteral("cache"));
    // Where the planner (organisation and application both "TamberPlan") keeps its start index.
    const QString startIndex = cache + QStringLiteral("/TamberPlan/TamberPlan/start-index");
    const bool withIndex = !qEnvironmentVariableIsSet("TAMBER_STARTUP_NO_INDEX");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Every planner start sees the same store. Its settings file is written once per kind of start,
    // into a folder of its own, and left alone for a while before the first start: a user's file
    // was written at some earlier quit, not just now, and the planner does not read a settled file
    // twice. The other folders (data, cache with the start index) are rebuilt before each start.
    // With TAMBER_STARTUP_FRESH_STORE set, the settings file too is written anew before each start
    // (a file written a moment before, as right after an import).
    const bool freshStore = qEnvironmentVariableIsSet("TAMBER_STARTUP_FRESH_STORE");
    const auto writeSettings = [&](const QString& configDir, bool storedTimetable, const QString& tasks) {
        QDir(configDir).removeRecursively();
        QDir().mkpath(configDir + QStringLiteral("/TamberPlan"));
        if (!storedTimetable)
            return;
        platform::UserDefaults store(configDir + QStringLiteral("/TamberPlan/standard.ini"));
        store.set(QStringLiteral("savedSchedule"), timetable);
        store.set(QStringLiteral("timeExclusionDefaultsVersion"), 1);
        if (!tasks.isEmpty()) {
            store.set(QStringLiteral("todoItems"), tasks);
            store.set(QStringLiteral("todoTags"), storedtasks::tagsText());
        }
        store.sync();
    };
    const auto prepareStore = [&](const QString& configDir, bool storedTimetable, const QString& tasks = {}) {
        if (freshStore)
            writeSettings(configDir, storedTimetable, tasks);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        QDir(cache + QStringLiteral("/TamberPlan")).removeRecursively();
        if (withIndex && storedTimetable && !tasks.isEmpty())
            StoredTodoItems::writeStartIndex(startIndex, tasks, QTimeZone::systemTimeZone());
    };
    const std::string platformName =
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    const std::vector<std::string> environment{
        std::string(first_frame_probe::kEnvironmentVariable) + "=1",
        "QT_QPA_PLATFORM=" + platformName,
        "XDG_CONFIG_HOME=" + config.toStdString(),
        "XDG_DATA_HOME=" + data.toStdString(),
        "XDG_RUNTIME_DIR=" + runtime.toStdString(),
        "XDG_CACHE_HOME=" + cache.toStdString(),
    };

    // For profiling one start by hand: write the stored-timetable store into a folder and stop;
    // TAMBER_STARTUP_WRITE_TASKS ("pattern_10000") adds a fixture's tasks to it, and their start
    // index as "start-index" beside the folder TamberPlan (for <cache>/TamberPlan/TamberPlan/).
    if (const QString keep = qEnvironmentVariable("TAMBER_STARTUP_WRITE_STORE"); !keep.isEmpty()) {
        const QStringList tasks = qEnvironmentVariable("TAMBER_STARTUP_WRITE_TASKS").split(u'_');
        const QString taskList = tasks.size() == 2 ? storedtasks::tasks(tasks[0], tasks[1].toInt()) : QString();
        writeSettings(config, true, taskList);
        prepareStore(config, true, taskList);
        QDir().mkpath(keep + QStringLiteral("/TamberPlan"));
        QFile::remove(keep + QStringLiteral("/TamberPlan/standard.ini"));
        QFile::copy(config + QStringLiteral("/TamberPlan/standard.ini"), keep + QStringLiteral("/TamberPlan/standard.ini"));
        QFile::remove(keep + QStringLiteral("/start-index"));
        QFile::copy(startIndex, keep + QStringLiteral("/start-index"));
        state.SkipWithError("store written");
        return;
    }

    std::vector<Variant> variants{
        {"bare", TAMBER_BARE_WINDOW_PATH, false, false, {}, environment, {}, {}},
        {"timetable", TAMBER_APP_PATH, true, true, {}, environment, {}, {}},
        {"empty", TAMBER_APP_PATH, true, false, {}, environment, {}, {}},
        {"text", TAMBER_BARE_WINDOW_PATH, false, false, {}, environment, {}, {}},
    };
    variants.back().environment.push_back("TAMBER_BARE_WINDOW_TEXT=1");
    // The timetable with a heavy planner's tasks (TAMBER_STARTUP_TASKS=0 leaves them out).
    if (qEnvironmentVariable("TAMBER_STARTUP_TASKS") != QStringLiteral("0")) {
        for (const char* fixture : {"pattern", "random"})
            for (int count : {2000, 10000})
                variants.push_back({std::string(fixture) + "_" + std::to_string(count), TAMBER_APP_PATH, true, true,
                                    storedtasks::tasks(QString::fromLatin1(fixture), count), environment, {}, {}});
    }
    // TAMBER_STARTUP_ONLY ("timetable,random_10000") keeps only the planner starts named, for
    // more rounds of the ones in question in the same time; the baselines always run.
    if (const QStringList only = qEnvironmentVariable("TAMBER_STARTUP_ONLY").split(u',', Qt::SkipEmptyParts);
        !only.isEmpty()) {
        variants.erase(std::remove_if(variants.begin() + 4, variants.end(),
                                      [&](const Variant& v) { return !only.contains(QString::fromStdString(v.name)); }),
                       variants.end());
        variants.erase(std::remove_if(variants.begin() + 1, variants.begin() + 3,
                                      [&](const Variant& v) { return !only.contains(QString::fromStdString(v.name)); }),
                       variants.begin() + 3);
    }
    // Another build of the planner (an older one, for before-and-after figures) joins the rounds,
    // over the same stores.
    if (const QString other = qEnvironmentVariable("TAMBER_STARTUP_COMPARE_WITH"); !other.isEmpty()) {
        const size_t count = variants.size();
        for (size_t k = 0; k < count; ++k) {
            if (!variants[k].planner)
                continue;
            Variant copy = variants[k];
            copy.name = "other_" + copy.name;
            copy.program = other.toStdString();
            variants.push_back(std::move(copy));
        }
    }
    // Each planner start's settings folder.
    for (Variant& v : variants) {
        if (!v.planner)
            continue;
        v.configDir = config + QStringLiteral("-") + QString::fromStdString(v.name);
        for (std::string& e : v.environment)
            if (e.rfind("XDG_CONFIG_HOME=", 0) == 0)
                e = "XDG_CONFIG_HOME=" + v.configDir.toStdString();
        if (!freshStore)
            writeSettings(v.configDir, v.storedTimetable, v.tasks);
    }
    if (!freshStore)
        QThread::msleep((platform::kSettledSeconds + 1) * 1000);
    // A start that rewrites its settings file leaves the next one a file written just before it.
    const auto settingsIdentity = [](const Variant& v) {
        const int fd = open(QFile::encodeName(v.configDir + QStringLiteral("/TamberPlan/standard.ini")).constData(),
                            O_RDONLY | O_CLOEXEC);
        const std::optional<platform::FileIdentity> identity = platform::fileIdentity(fd);
        if (fd >= 0)
            close(fd);
        return identity;
    };
    int rewrittenStores = 0;

    // Page-cache-cold starts: every start first drops the cached pages of what the starts read.
    const bool evict = qEnvironmentVariableIsSet("TAMBER_STARTUP_EVICT");
    QStringList programs;
    for (const Variant& v : variants)
        programs.append(QString::fromStdString(v.program));
    programs.removeDuplicates();
    const QStringList coldFiles = evict ? filesReadAtStart(programs) : QStringList();
    state.counters["evicted_files"] = coldFiles.size();

    int failures = 0;
    for (auto _ : state) {
        for (int round = -1; round < rounds; ++round) {
            for (size_t k = 0; k < variants.size(); ++k) {
                Variant& v = variants[(size_t(round + 1) + k) % variants.size()];
                if (v.planner)
                    prepareStore(v.configDir, v.storedTimetable, v.tasks);
                const auto identityBefore = v.planner ? settingsIdentity(v) : std::nullopt;
                if (evict)
                    evictFromPageCache(coldFiles);
                const std::optional<Sample> sample = startOnce(v.program, cpu, v.environment);
                if (v.planner && settingsIdentity(v) != identityBefore)
                    ++rewrittenStores;
                if (!sample) {
                    ++failures;
                    continue;
                }
                if (round < 0)
                    continue;  // the warm-up round fills the page cache
                v.wall.push_back(sample->wallMs);
                v.cpu.push_back(sample->cpuMs);
            }
        }
    }
    const auto baseline = [&](const char* name) -> const Variant& {
        return *std::find_if(variants.begin(), variants.end(), [&](const Variant& v) { return v.name == name; });
    };
    const double bareWall = median(baseline("bare").wall);
    const double bareCpu = median(baseline("bare").cpu);
    const double textWall = median(baseline("text").wall);
    const double textCpu = median(baseline("text").cpu);
    state.counters["core"] = cpu;
    state.counters["rounds"] = rounds;
    state.counters["failed_starts"] = failures;
    state.counters["rewritten_stores"] = rewrittenStores;
    state.counters["bare_ms"] = bareWall;
    state.counters["bare_cpu_ms"] = bareCpu;
    for (const Variant& v : variants) {
        if (v.name == "bare")
            continue;
        const std::string n = v.name;
        state.counters[n + "_ms"] = median(v.wall);
        state.counters[n + "_cpu_ms"] = median(v.cpu);
        state.counters[n + "_ratio"] = bareWall > 0 ? median(v.wall) / bareWall : 0;
        state.counters[n + "_cpu_ratio"] = bareCpu > 0 ? median(v.cpu) / bareCpu : 0;
        if (v.planner) {
            state.counters[n + "_text_ratio"] = textWall > 0 ? median(v.wall) / textWall : 0;
            state.counters[n + "_text_cpu_ratio"] = textCpu > 0 ? median(v.cpu) / textCpu : 0;
        }
    }
    if (qEnvironmentVariableIsSet("TAMBER_STARTUP_SAMPLES")) {
        for (const Variant& v : variants) {
            std::fprintf(stderr, "%-16s wall", v.name.c_str());
            for (double x : v.wall)
                std::fprintf(stderr, " %.1f", x);
            std::fprintf(stderr, "\n%-16s cpu ", v.name.c_str());
            for (double x : v.cpu)
                std::fprintf(stderr, " %.1f", x);
            std::fprintf(stderr, "\n");
        }
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first use of a feature loads its module: the time that takes, in a fresh process each time
// (forked from this one before anything was loaded), so it is always a first load.
void featureModuleFirstLoad(benchmark::State& state, const char* name, const char* entry)
{
    std::vector<double> samples;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            break;
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            const long long started = nowNanoseconds();
            const auto symbol = platform::featureModuleSymbol(QString::fromLatin1(name), entry);
            const long long took = std::holds_alternative<void*>(symbol) ? nowNanoseconds() - started : -1;
            [[maybe_unused]] const ssize_t written = write(pipeFds[1], &took, sizeof took);
            _exit(0);
        }
        close(pipeFds[1]);
        long long took = -1;
        if (read(pipeFds[0], &took, sizeof took) != ssize_t(sizeof took))
            took = -1;
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
        if (took < 0) {
            state.SkipWithError("the module could not be loaded");
            break;
        }
        state.SetIterationTime(double(took) / 1e9);
        samples.push_back(double(took) / 1e6);
    }
    state.counters["median_ms"] = median(samples);
    state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}
BENCHMARK_CAPTURE(featureModuleFirstLoad, text_recognition, "tamberplan_text_recognition",
                  "tamberplanTextRecognitionModule")
    ->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(featureModuleFirstLoad, keychain, "tamberplan_keychain", "tamberplanKeychainModule")
    ->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(featureModuleFirstLoad, github_sync, "tamberplan_github_sync", "tamberplanGitHubSyncModule")
    ->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
