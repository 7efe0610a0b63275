// One sync exchange of a heavy planner through the real GitHub backend: TLS to the loopback
// stand-in of GitHub's contents interface (the one the sync tests use), the contents API's JSON
// and base64 both ways, the merge, the planner's readers, the journal, the local copy and the
// write-back into the settings file. Each round another device renames one task in the
// repository's copy and this device renames another one, then one exchange runs.
//
// Printed per size and variant (medians over the rounds, after two warm-up rounds):
//   cpu_ms      CPU time of this whole process (every thread: the exchange's own work, Qt's
//               network thread, TLS) from "Sync now" to the end of the exchange
//   slice_ms    the longest stretch in which the main thread's event loop could not run: a
//               1 ms timer on the main thread records the largest gap between two of its ticks
//               (so 1–2 ms is an idle loop)
//   slice_cpu_ms the main thread's own CPU time within its busiest such gap: on a shared machine a
//               gap also holds whatever other processes ran on the core meanwhile
//   wall_ms     from "Sync now" to the end of the exchange
//   capture_*   the same figures for capturing the local edit (the queued capture that follows
//               a change of the stored task list, and the settings file's own flush), which runs
//               before the exchange: from the edit until the capture is in place
// and the largest value of each over the rounds (TAMBER_SYNC_BENCH_SAMPLES=1 prints every round).
//
// The stand-in runs in a child process (the same program, started with --stand-in=<cpu>), so the
// CPU figure is the planner's alone; when this process is pinned to one core (taskset -c N),
// the child goes to another core so that it does not take turns with the main thread.
//
// Sizes: 900 and 2,000 tasks (TAMBER_SYNC_BENCH_TASKS="900,2000"; 10000 works too), rounds
// TAMBER_SYNC_BENCH_ROUNDS (default 15). A document of more than about 900 tasks is larger than
// the 900,000 bytes that the remote copy may hold, so past that size the repository keeps the
// copy uploaded when the planner had 800 tasks and every exchange ends at the upload with the
// "too large" message: all the work but the upload itself.
//
// The capture runs on the thread pool, as in the application (TAMBER_SYNC_BENCH_CAPTURE=background);
// TAMBER_SYNC_BENCH_CAPTURE=at-once captures before the edit's turn ends, as tests do by default.
//
// Variants (TAMBER_SYNC_BENCH_VARIANTS="generated,handwritten"): "generated" tasks are built as
// TodoItem values and written by the planner's own writer (plain English titles); "handwritten"
// tasks are JSON text put together here field by field in another member order the writer never
// uses, with accented, CJK and emoji titles and a different mix of fields, as a held-out check.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Under `valgrind --tool=callgrind --separate-threads=yes` the counts of every thread are dumped
// before and after each exchange and each capture ("exchange" and "capture" in the dumps' trigger
// lines), so instruction counts compare without the set-up and without the noise of a busy
// machine.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TAMBER_COUNT_MARK(label) CALLGRIND_DUMP_STATS_AT(label)
#else
#define TAMBER_COUNT_MARK(label) ((void)0)
#endif

#include "catalog/course_catalog.h"
#include "catalog/todo_item.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/clock.h"
#include "support/github_stand_in.h"
#include "sync/backends/github_sync_backend.h"
#include "sync/planner_sync_coordinator.h"
#include "sync/sync_scheduler.h"

#include "median.h"

namespace {

const QByteArray kToken = "github_pat_11BENCH_only_in_memory";
const QByteArray kRepository = "wrenfold/planner-data";
const QString kTasks = QStringLiteral("todoItems");
const QString kRemoteDevice = QStringLiteral("0A0A0A0A-0B0B-4C0C-8D0D-0E0E0E0E0E0E");

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QString taskId(int n)
{
    return QStringLiteral("5A0C0000-1B2C-4D3E-8F40-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// ---- the two task lists ----------------------------------------------------------------------

QString generatedTasks(int count)
{
    static const QStringList kinds{QStringLiteral("Problem set"), QStringLiteral("Read chapter"),
                                   QStringLiteral("Lab report"), QStringLiteral("Quiz review"),
                                   QStringLiteral("Essay draft"), QStringLiteral("Office hours")};
    static const QStringList tagNames{QStringLiteral("Lab"), QStringLiteral("Reading"), QStringLiteral("Exam"),
                                      QStringLiteral("Group"), QStringLiteral("Writing")};
    const QList<Course>& courses = CourseCatalog::courses();
    const QDateTime termStart(QDate(2026, 8, 31), QTime(23, 59), Qt::UTC);
    QList<TodoItem> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        TodoItem item;
        item.id = QUuid::fromString(taskId(n));
        item.title = QStringLiteral("%1 %2").arg(kinds[n % kinds.size()]).arg(n / kinds.size() + 1);
        item.courseID = courses[(n * 7) % courses.size()].id();
        item.dueDate = termStart.addDays(n % 110);
        if (n % 3 == 0) {
            item.startMinutes = 480 + (n % 20) * 30;
            item.endMinutes = *item.startMinutes + 60 + (n % 3) * 30;
        }
        item.tags = {tagNames[n % tagNames.size()]};
        if (n % 5 == 0)
            item.tags << tagNames[(n + 2) % tagNames.size()];
        // A quarter done, as a term's list that is never cleared.
        if (n % 4 == 1) {
            item.isCompleted = true;
            item.completedAt = item.dueDate->addSecs(-3600 * (n % 30));
        }
        items << item;
    }
    return TodoItem::encode(items);
}

QString handwrittenTasks(int count)
{
    static const QStringList titles{QStringLiteral("Lire le chapitre %1 — résumé"),
                                    QStringLiteral("宿題 %1：線形代数"),
                                    QStringLiteral("Übungsblatt %1 abgeben 📚"),
                                    QStringLiteral("Ensayo %1: «Ética» y más"),
                                    QStringLiteral("Προετοιμασία %1 για εξέταση")};
    const QList<Course>& courses = CourseCatalog::courses();
    QString out = QStringLiteral("[");
    for (int n = 0; n < count; ++n) {
        if (n)
            out += u',';
        // Field order unlike the planner's writer; numbers as seconds since 2001 written here.
        QStringList fields;
        fields << QStringLiteral("\"title\":\"%1\"").arg(titles[n % titles.size()].arg(n));
        fields << QStringLiteral("\"id\":\"%1\"").arg(taskId(n));
        if (n % 3 != 0)
            fields << QStringLiteral("\"courseID\":\"%1\"").arg(courses[(n * 5) % courses.size()].id());
        fields << QStringLiteral("\"tags\":[%1]").arg(n % 4 == 0 ? QString() : QStringLiteral("\"Étude\""));
        fields << QStringLiteral("\"dueDate\":%1").arg(810000000 + (n % 120) * 86400);
        const bool done = n % 4 == 3;
        fields << QStringLiteral("\"isCompleted\":%1").arg(done ? QStringLiteral("true") : QStringLiteral("false"));
        if (done)
            fields << QStringLiteral("\"completedAt\":%1.5").arg(809990000 + n * 37);
        if (n % 3 == 1)
            fields << QStringLiteral("\"startMinutes\":%1,\"endMinutes\":%2").arg(600 + n % 10).arg(700 + n % 10);
        out += u'{' + fields.join(u',') + u'}';
    }
    out += u']';
    return out;
}

QString tasksOf(const QString& variant, int count)
{
    return variant == QLatin1String("handwritten") ? handwrittenTasks(count) : generatedTasks(count);
}

// The stored list with the title of task `n` replaced (its text found after its identifier, as
// both lists put the title next to it). JSON only, so either variant is edited the same way.
QString renamed(const QString& list, int n, const QString& title)
{
    const QString idText = QStringLiteral("\"id\":\"%1\"").arg(taskId(n));
    const qsizetype id = list.indexOf(idText);
    if (id < 0)
        return list;
    // The task's object: from the '{' before the identifier to its matching '}' (titles hold no
    // braces or quotes).
    const qsizetype begin = list.lastIndexOf(u'{', id);
    const qsizetype end = list.indexOf(u'}', id);
    const qsizetype member = list.indexOf(QStringLiteral("\"title\":\""), begin);
    if (member < 0 || member > end)
        return list;
    const qsizetype start = member + 9;
    const qsizetype close = list.indexOf(u'"', start);
    return list.left(start) + title + list.mid(close);
}

// ---- the stand-in process ----------------------------------------------------------------------

int runStandIn(int cpu)
{
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    teststandin::GitHubStandIn server(kToken);
    server.repositories[kRepository] = teststandin::Repository{};
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);

    // Commands on standard input, one a line: "edit <task> <round>" renames a task in the
    // repository's copy as another device would; "size" prints the copy's size.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype line = pending.indexOf('\n'); line >= 0; line = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(line).split(' ');
            pending.remove(0, line + 1);
            auto& file = server.repositories[kRepository].file;
            if (words.value(0) == "edit" && file) {
                auto document = SyncDocument::decode(*file, std::numeric_limits<qint64>::max());
                if (document) {
                    SyncJSON::Object values = document.value().snapshot();
                    SyncJSON::Array list = values[kTasks].toArray();
                    const QString id = taskId(words.value(1).toInt());
                    for (SyncJSON& element : list) {
                        SyncJSON::Object task = element.toObject();
                        if (task[QStringLiteral("id")].toString() != id)
                            continue;
                        task[QStringLiteral("title")] =
                            SyncJSON::string(QStringLiteral("Remote edit %1").arg(QString::fromLatin1(words.value(2))));
                        element = SyncJSON::object(std::move(task));
                    }
                    values[kTasks] = SyncJSON::array(std::move(list));
                    (void)document.value().capture(values, kRemoteDevice, false, QDateTime::currentDateTimeUtc());
                    file = document.value().encodedUncapped().value();
                }
            }
            std::printf("ok %lld\n", file ? qlonglong(file->size()) : 0LL);
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

// ---- the planner's side ------------------------------------------------------------------------

class MemoryTokens final : public SyncTokenStore {
public:
    QHash<QString, QString> tokens;
    QCoro::Task<SyncResult<std::optional<QString>>> read(QString account) override
    {
        co_return tokens.contains(account) ? std::optional(tokens.value(account)) : std::nullopt;
    }
    QCoro::Task<SyncResult<>> save(QString token, QString account) override
    {
        tokens.insert(account, token);
        co_return SyncResult<>();
    }
    QCoro::Task<SyncResult<>> remove(QString account) override
    {
        tokens.remove(account);
        co_return SyncResult<>();
    }
};

double threadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The largest gap between two ticks of a 1 ms timer on the main thread while it runs, and the
// largest main-thread CPU time spent within one gap: on a busy machine a gap also holds the
// time other processes had the core, the CPU time only this process's own work.
class SliceProbe {
public:
    SliceProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuMilliseconds();
        m_longest = 0;
        m_busiest = 0;
        m_timer.start();
    }
    struct Slices {
        double wall;  // ms
        double cpu;   // ms
    };
    // The stretch since the last tick counts too.
    Slices stop()
    {
        m_timer.stop();
        tick();
        return {double(m_longest) / 1e6, m_busiest};
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpu = threadCpuMilliseconds();
        m_longest = std::max(m_longest, now - m_last);
        m_busiest = std::max(m_busiest, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_lastCpu = 0;
    qint64 m_longest = 0;
    double m_busiest = 0;
};

struct StandIn {
    QProcess process;
    quint16 port = 0;

    bool start(int cpu)
    {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--stand-in=%1").arg(cpu)});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return false;
        port = quint16(process.readLine().trimmed().toInt());
        return port != 0;
    }
    qint64 command(const QByteArray& line)
    {
        process.write(line + '\n');
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000))
                return -1;
        return process.readLine().trimmed().split(' ').value(1).toLongLong();
    }
    ~StandIn()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

// A core for the stand-in: when this process may run on one core only, another one.
int standInCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) != 1)
        return -1;
    int own = 0;
    while (!CPU_ISSET(own, &set))
        ++own;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 1 ? int((own + 1) % online) : -1;
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Runs until the coordinator has put a capture running in the background in place.
bool waitForCapture(PlannerSyncCoordinator& coordinator)
{
    QElapsedTimer waited;
    waited.start();
    while (coordinator.isCapturing() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !coordinator.isCapturing();
}

bool captureInBackground()
{
    return qEnvironmentVariable("TAMBER_SYNC_BENCH_CAPTURE") != QLatin1String("at-once");
}

// Runs until the coordinator has finished its exchange.
bool waitForExchange(PlannerSyncCoordinator& coordinator)
{
    if (!coordinator.isSyncing())
        return true;
    QEventLoop loop;
    QObject::connect(&coordinator, &PlannerSyncObservable::changed, &loop, [&] {
        if (!coordinator.isSyncing())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return !coordinator.isSyncing();
}

void runSize(const QString& variant, int count, int rounds)
{
    StandIn server;
    if (!server.start(standInCpu())) {
        std::printf("%s/%d: the stand-in did not start\n", qPrintable(variant), count);
        return;
    }
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    const QString all = tasksOf(variant, count);
    // The repository's copy must stay under its cap (about 900 tasks): a planner past it
    // uploaded what it held when it was smaller (the first 800 tasks), then grew.
    const int uploaded = count <= 900 ? count : 800;
    defaults.set(kTasks, count > uploaded ? tasksOf(variant, uploaded) : all);
    platform::FixedClock clock(QDateTime(QDate(2026, 9, 14), QTime(9, 0), Qt::UTC));
    SyncServices services;
    auto tokens = std::make_shared<MemoryTokens>();
    services.tokens = tokens;
    services.documentPath = dir.filePath(QStringLiteral("TamberPlanSync/document.json"));
    services.scheduler = std::make_shared<ManualSyncScheduler>();
    services.clock = &clock;
    services.captureInBackground = captureInBackground();
    // The stand-in's authority is read once, as the system's authorities are in the application.
    GitHubEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = server.port;
    endpoint.caCertificates = {teststandin::testCertificate()};
    services.makeGitHubBackend = [endpoint, &clock](const GitHubSyncConfiguration& configuration,
                                                    const QString& token) -> std::shared_ptr<SyncBackend> {
        return std::make_shared<GitHubSyncBackend>(configuration, token, nullptr, endpoint, &clock);
    };
    PlannerSyncCoordinator coordinator(defaults, services);
    coordinator.setActive(false);
    if (!QCoro::waitFor(coordinator.enableGitHub(QStringLiteral("wrenfold"), QStringLiteral("planner-data"),
                                                 QString::fromLatin1(kToken)))) {
        std::printf("%s/%d: %s\n", qPrintable(variant), count, qPrintable(coordinator.statusMessage()));
        return;
    }
    coordinator.syncNow();
    waitForExchange(coordinator);
    if (count > uploaded) {
        defaults.set(kTasks, all);
        QCoreApplication::processEvents();
        waitForCapture(coordinator);
    }

    std::vector<double> cpu, slice, sliceCpu, wall, captureCpu, captureSlice, captureSliceCpu;
    QString status;
    SliceProbe probe;
    const int warmUp = 2;
    for (int round = 0; round < rounds + warmUp; ++round) {
        clock.advanceSeconds(10);
        // Another device's rename in the repository, and one of this device's own.
        const qint64 remoteBytes = server.command("edit " + QByteArray::number((round * 13) % uploaded) + ' '
                                                  + QByteArray::number(round));
        const QString edited =
            renamed(defaults.string(kTasks), (round * 13 + 5) % count, QStringLiteral("Local edit %1").arg(round));

        const bool counted = round >= warmUp;
        double cpuBefore = cpuMilliseconds();
        probe.start();
        TAMBER_COUNT_MARK("before");
        defaults.set(kTasks, edited);
        QCoreApplication::processEvents();  // the queued capture
        waitForCapture(coordinator);
        TAMBER_COUNT_MARK(counted ? "capture" : "warm-up");
        const SliceProbe::Slices captured = probe.stop();
        const double capturedCpu = cpuMilliseconds() - cpuBefore;

        QElapsedTimer elapsed;
        cpuBefore = cpuMilliseconds();
        probe.start();
        elapsed.start();
        TAMBER_COUNT_MARK("before");
        coordinator.syncNow();
        const bool finished = waitForExchange(coordinator);
        TAMBER_COUNT_MARK(counted ? "exchange" : "warm-up");
        const SliceProbe::Slices exchanged = probe.stop();
        const double exchangeCpu = cpuMilliseconds() - cpuBefore;
        const double exchangeWall = double(elapsed.nsecsElapsed()) / 1e6;
        status = finished ? coordinator.statusMessage() : QStringLiteral("(did not finish)");
        if (round == 0)
            std::printf("%s/%d: local copy %lld bytes, repository copy %lld bytes; status \"%s\"\n",
                        qPrintable(variant), count, qlonglong(coordinator.document().encodedUncapped().value().size()),
                        remoteBytes, qPrintable(status));
        if (round < warmUp)
            continue;
        cpu.push_back(exchangeCpu);
        slice.push_back(exchanged.wall);
        sliceCpu.push_back(exchanged.cpu);
        wall.push_back(exchangeWall);
        captureCpu.push_back(capturedCpu);
        captureSlice.push_back(captured.wall);
        captureSliceCpu.push_back(captured.cpu);
        if (qEnvironmentVariableIsSet("TAMBER_SYNC_BENCH_SAMPLES"))
            std::printf("  round %d: cpu %.1f slice %.1f/%.1f wall %.1f capture %.1f slice %.1f/%.1f\n", round,
                        exchangeCpu, exchanged.wall, exchanged.cpu, exchangeWall, capturedCpu, captured.wall,
                        captured.cpu);
    }
    std::printf("%-12s %5d  cpu_ms %6.1f (max %6.1f)  slice_ms %6.1f (max %6.1f)  slice_cpu_ms %5.1f (max %5.1f)  "
                "wall_ms %6.1f  capture_cpu_ms %5.1f  capture_slice_ms %5.1f (max %5.1f)  capture_slice_cpu_ms "
                "%5.1f (max %5.1f)\n",
                qPrintable(variant), count, median(cpu), largest(cpu), median(slice), largest(slice), median(sliceCpu),
                largest(sliceCpu), median(wall), median(captureCpu), median(captureSlice), largest(captureSlice),
                median(captureSliceCpu), largest(captureSliceCpu));
    std::fflush(stdout);
}

QStringList listSetting(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : fallback;
    return value.split(u',', Qt::SkipEmptyParts);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times one sync exchange through the GitHub backend against a loopback stand-in of GitHub, with an edit on "
        "each side per round. Set TAMBER_SYNC_BENCH_TASKS (\"900,2000\"), TAMBER_SYNC_BENCH_ROUNDS (15), "
        "TAMBER_SYNC_BENCH_VARIANTS (\"generated,handwritten\"), TAMBER_SYNC_BENCH_CAPTURE (\"background\" or "
        "\"at-once\") and TAMBER_SYNC_BENCH_SAMPLES=1 to change what runs; pin it to one core with taskset -c N."));
    // How the benchmark starts its stand-in of GitHub in a process of its own.
    QCommandLineOption standIn(QStringLiteral("stand-in"), QStringLiteral("Serve the stand-in on core <cpu>."),
                                     QStringLiteral("cpu"));
    standIn.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(standIn);
    platform::processCommandLine(parser);
    if (parser.isSet(standIn))
        return runStandIn(parser.value(standIn).toInt());
    const int rounds = qEnvironmentVariableIsSet("TAMBER_SYNC_BENCH_ROUNDS")
                           ? qEnvironmentVariableIntValue("TAMBER_SYNC_BENCH_ROUNDS")
                           : 15;
    for (const QString& variant : listSetting("TAMBER_SYNC_BENCH_VARIANTS", QStringLiteral("generated,handwritten")))
        for (const QString& size : listSetting("TAMBER_SYNC_BENCH_TASKS", QStringLiteral("900,2000")))
            runSize(variant, size.toInt(), rounds);
    return 0;
}
