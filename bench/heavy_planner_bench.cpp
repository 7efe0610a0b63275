// The planner's window driven as a user drives it, over a store holding a seven-course timetable
// and 0, 2,000 or 10,000 tasks: the start to the first frame, every page command (Ctrl+1 … Ctrl+6),
// the settings opened with Ctrl+, and closed with Escape (over the agenda and over the to-do
// page), three edits (a task added with the to-do page's composer, an open task completed, and
// one setting switched: Settings, Calendar, "Show weekly summary"), another program's change of the
// settings file taken in alone (a plain re-read) and with a task added in the window just after
// it (before the planner's next look at the file), and the quit. Keys go through
// the window system's path (the window's shortcut map, the focus widget), as real key presses
// do; clicks are mouse presses and releases on the widget. Every round starts from the same
// files: the store and the sync document as a first, unmeasured start left them.
//
// What is measured is the main thread's CPU time (CLOCK_THREAD_CPUTIME_ID), which a busy shared
// machine disturbs far less than wall time:
//   busy   all of it from the key until the screen has settled (650 ms: slides and the work at
//          their end included);
//   slice  the longest single turn of the event loop in that time (between two consecutive
//          "about to block" moments of the event dispatcher): how long the window could not
//          answer input or paint. The 16 ms goal is about this figure.
//   wall   the longest the main thread could not answer, in wall time (a turn from the first event
//          it was woken for to its end): it counts what the thread waited for too (a lock another
//          thread held, a flush to the disk).
// The outside change's actions look for 4 s instead of 650 ms: the store takes the change in once
// the file has stopped changing.
// start is the store's opening, the window's construction and its first painted frame (the start's
// held work waits until after it, as in the program); "after start" is that held work and the
// second that follows (the sync coordinator's start, the reminders). quit is Ctrl+Q, the window's
// and the application's teardown (the sync coordinator's included) and the store written to disk.
//
// The tasks (stored_task_fixtures.h) model a student who never deletes a task: this term's 2,000
// and older terms' past them, in two fixtures made by different methods, "pattern" and "random",
// and "dense" (every task in this term) on request. Every figure is a median over the rounds
// (TAMBER_HEAVY_ROUNDS, default 5), and the slices of each store's first round are printed alone
// as well (its visits are the only first ones in the process); the task counts and fixtures can
// be narrowed with TAMBER_HEAVY_TASKS ("0,2000") and TAMBER_HEAVY_VARIANTS ("random,dense"). With
// TAMBER_HEAVY_INDEX set, every start reads the start index beside the store as the program does
// (the first, unmeasured start writes it), and the planner keeps it up to date. With
// TAMBER_HEAVY_MARKS set, each action's longest slice is printed to stderr as "MARK <from> <to>
// <ms> <action>" in seconds of CLOCK_MONOTONIC, so that a profile taken with
// `perf record -k CLOCK_MONOTONIC` can be cut down to the slices themselves. Pin it to one
// core: taskset -c N bench_heavy_planner_bench.
//
// After those tables, the page keys again in cycles with the accessibility bridge on and a client
// listening as a screen reader does, on a virtual display (see pageSwitchRun below).
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "median.h"
#include "stored_task_fixtures.h"

#include "platform/defaults/ini_file.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/command_line.h"
#include "kit/settings_kit.h"
#include "shell/app_style.h"
#include "shell/main_window.h"
#include "shell/stored_todo_items.h"
#include "shell/tamber_course_optimizer_app.h"
#include "support/virtual_display.h"

namespace {

double monoMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Under callgrind (TAMBER_HEAVY_CALLGRIND) the program runs tens of times slower than it does
// alone: every wait is stretched by this much, so that the work an action sets off (and the start's
// held work) is counted under its own name, not under the next action's.
int lookScale()
{
    static const int scale = qEnvironmentVariableIsSet("TAMBER_HEAVY_CALLGRIND") ? 15 : 1;
    return scale;
}

// CPU per turn of the event loop on this thread, from one "about to block" to the next; and the
// same turns in wall time, from the first event the thread was woken for to the end of the turn.
class LoopMeter : public QObject {
public:
    LoopMeter()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            const double now = threadCpuMs();
            const double mono = monoMs();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_from = m_lastMono;
                m_to = mono;
            }
            m_last = now;
            m_lastMono = mono;
            endTurn(mono);
        });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { endTurn(monoMs()); });
        // The first event of a turn is when the thread stopped waiting. A timer firing every few
        // milliseconds would tell the same by how late it came, but each of its wake-ups costs
        // the thread CPU time of its own, on a loaded machine more than the page keys it measures.
        qApp->installEventFilter(this);
    }
    void reset()
    {
        m_reset = m_last = threadCpuMs();
        m_lastMono = monoMs();
        m_longest = 0;
        m_longestWall = 0;
        if (m_working)
            m_wokeAt = m_lastMono;
    }
    // The longest turn so far, the one running now included.
    double longest() const { return std::max(m_longest, threadCpuMs() - m_last); }
    // The longest the thread could not answer, in wall time: it counts what the thread waited
    // for within a turn too (a lock another thread held, a flush to the disk).
    double longestWall() const { return std::max(m_longestWall, m_working ? monoMs() - m_wokeAt : 0.0); }
    // All the turns since the reset.
    double busy() const { return threadCpuMs() - m_reset; }

    // Prints where the longest turn that ended since the reset lay in monotonic time (see the top).
    void mark(const std::string& name) const
    {
        if (qEnvironmentVariableIsSet("TAMBER_HEAVY_MARKS"))
            std::fprintf(stderr, "MARK %.6f %.6f %.2f %s\n", m_from / 1e3, m_to / 1e3, m_longest, name.c_str());
    }

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        if (!m_working) {
            m_working = true;
            m_wokeAt = monoMs();
        }
        return false;
    }

private:
    void endTurn(double mono)
    {
        if (!m_working)
            return;
        m_working = false;
        m_longestWall = std::max(m_longestWall, mono - m_wokeAt);
    }

    double m_reset = 0;
    double m_last = 0;
    double m_longest = 0;
    // Monotonic ms: when the turn running now began (while m_working), and the longest turn.
    bool m_working = false;
    double m_wokeAt = 0;
    double m_longestWall = 0;
    // Monotonic ms: the end of the last turn, and the bounds of the longest.
    double m_lastMono = 0;
    double m_from = 0;
    double m_to = 0;
};

struct Figures {
    std::vector<double> busy;
    std::vector<double> slice;
    std::vector<double> wall;
};

struct Action {
    std::string name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // For a click instead of a key: prepares what the click needs (before the measurement) and
    // returns the widget to click; none when the window shows nothing to click.
    std::function<QWidget*(QWidget* window)> target = {};
    // Done before the measurement, for an action that is no input of the window's (key 0, no
    // target): the loop is only looked at.
    std::function<void()> prepare = {};
    int lookMs = 650;
};

QWidget* visibleNamed(QWidget* window, const QString& name, const QString& accessible = {});

// The store's file, for an action that changes it from outside.
QString g_storePath;

// Another program's change of the settings file: one task added at the front of the list, the
// file made anew beside it and renamed over it (a folder-syncing tool's write).
void changeFromOutside()
{
    QSettings::SettingsMap values = platform::inifile::readSettingsFile(g_storePath).value_or(QSettings::SettingsMap());
    QString list = values.value(QStringLiteral("todoItems")).toString();
    TodoItem added;
    added.title = QStringLiteral("Added by another program");
    const QString one = TodoItem::encode({added});
    list = list.size() > 2 ? one.chopped(1) + u',' + list.sliced(1) : one;
    values.insert(QStringLiteral("todoItems"), list);
    const QString copy = g_storePath + QStringLiteral(".outside");
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(*platform::inifile::fastBytes(values)) < 0)
        return;
    file.close();
    std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(g_storePath).constData());
}

QWidget* addTaskTarget(QWidget* window)
{
    auto* title = qobject_cast<QLineEdit*>(visibleNamed(window, QStringLiteral("todoComposerTitle")));
    if (!title)
        return nullptr;
    title->setText(QStringLiteral("Read chapter four"));
    return visibleNamed(window, QStringLiteral("todoComposerAdd"));
}

// The first visible widget named `name` in `window` whose accessible name is `accessible` (any
// when empty).
QWidget* visibleNamed(QWidget* window, const QString& name, const QString& accessible)
{
    for (QWidget* w : window->findChildren<QWidget*>(name))
        if (w->isVisible() && (accessible.isEmpty() || w->accessibleName() == accessible))
            return w;
    return nullptr;
}

// What a round does after the start, in order.
const std::vector<Action> kActions = {
    {"Ctrl+2 Week", Qt::Key_2, Qt::ControlModifier},
    {"Ctrl+3 To-do", Qt::Key_3, Qt::ControlModifier},
    {"Ctrl+4 Grades", Qt::Key_4, Qt::ControlModifier},
    {"Ctrl+5 Map", Qt::Key_5, Qt::ControlModifier},
    {"Ctrl+6 Month", Qt::Key_6, Qt::ControlModifier},
    {"Ctrl+1 Agenda", Qt::Key_1, Qt::ControlModifier},
    {"Ctrl+, Settings (agenda)", Qt::Key_Comma, Qt::ControlModifier},
    {"Escape back (agenda)", Qt::Key_Escape, Qt::NoModifier},
    {"Ctrl+3 To-do again", Qt::Key_3, Qt::ControlModifier},
    {"Ctrl+, Settings (to-do)", Qt::Key_Comma, Qt::ControlModifier},
    {"Escape back (to-do)", Qt::Key_Escape, Qt::NoModifier},
    {"Ctrl+1 Agenda again", Qt::Key_1, Qt::ControlModifier},
    // Edits: a task added with the composer, an open task completed, one setting switched.
    {"Ctrl+3 To-do to edit", Qt::Key_3, Qt::ControlModifier},
    {"Add a task", 0, Qt::NoModifier, addTaskTarget},
    {"Complete a task", 0, Qt::NoModifier,
     [](QWidget* window) {
         return visibleNamed(window, QStringLiteral("todo.complete"), QStringLiteral("Mark complete"));
     }},
    // Another program changes the file: taken in alone (the watch's next look finds it), and with
    // a task added in the window right after it.
    {"Outside change re-read", 0, Qt::NoModifier, {}, changeFromOutside, 4000},
    {"Outside change, add", 0, Qt::NoModifier,
     [](QWidget* window) {
         changeFromOutside();
         return addTaskTarget(window);
     },
     {}, 4000},
    {"Ctrl+, Settings to edit", Qt::Key_Comma, Qt::ControlModifier},
    {"Open Calendar settings", 0, Qt::NoModifier,
     [](QWidget* window) { return visibleNamed(window, QStringLiteral("settingsRow.Calendar")); }},
    {"Change a setting", 0, Qt::NoModifier,
     [](QWidget* window) -> QWidget* {
         auto* row = qobject_cast<ToggleRow*>(visibleNamed(window, QStringLiteral("weekSummaryRow")));
         return row ? row->toggle() : nullptr;
     }},
};

// Runs the loop for `ms` of wall time.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Posts the key into the loop, so that handling it is a turn of the loop like any other.
void measureKey(QWidget* window, const Action& action, LoopMeter& meter, Figures& into)
{
    if (action.prepare)
        action.prepare();
    QWidget* target = action.target ? action.target(window) : nullptr;
    if (action.target && !target) {
        std::fprintf(stderr, "nothing to click for \"%s\"\n", action.name.c_str());
        return;
    }
    // Under callgrind --collect-atstart=no, each action's time is counted alone and dumped under
    // its name: instruction counts, which noise does not move, for a before and after.
    static const bool counted = qEnvironmentVariableIsSet("TAMBER_HEAVY_CALLGRIND");
    QEventLoop loop;
    double started = 0;
    QTimer::singleShot(0, &loop, [&] {
        if (counted) {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_TOGGLE_COLLECT;
        }
        meter.reset();
        started = threadCpuMs();
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
        else if (action.key)
            QTest::keyClick(window->windowHandle(), Qt::Key(action.key), action.modifiers);
    });
    QTimer::singleShot(action.lookMs * lookScale(), &loop, &QEventLoop::quit);
    loop.exec();
    if (counted) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(action.name.c_str());
    }
    into.busy.push_back(threadCpuMs() - started);
    into.slice.push_back(meter.longest());
    into.wall.push_back(meter.longestWall());
    meter.mark(action.name);
}

// Holds the stored text and a folder with the store's file; each start opens it anew. The
// application's other files (the sync document) go to a data folder of the store's own. A round
// edits the store; keep() notes its files, and restore() puts them back before the next round, so
// that every round starts from the same files.
struct Store {
    QTemporaryDir dir;
    QMap<QString, QByteArray> kept;
    QString path() const { return dir.filePath(QStringLiteral("standard.ini")); }
    void use() const { qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data")))); }
    Store(const QString& tasks)
    {
        platform::UserDefaults store(path());
        store.set(QStringLiteral("savedSchedule"), SavedSchedule::encode(startupSevenCourses()));
        store.set(QStringLiteral("timeExclusionDefaultsVersion"), 1);
        if (!tasks.isEmpty()) {
            store.set(QStringLiteral("todoItems"), tasks);
            store.set(QStringLiteral("todoTags"), storedtasks::tagsText());
        }
        store.sync();
    }
    void keep()
    {
        kept.clear();
        for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                kept.insert(QDir(dir.path()).relativeFilePath(file.fileName()), file.readAll());
        }
    }
    void restore() const
    {
        QDir(dir.filePath(QStringLiteral("data"))).removeRecursively();
        QFile::remove(path());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            QDir().mkpath(QFileInfo(dir.filePath(it.key())).path());
            QFile file(dir.filePath(it.key()));
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
    }
};

// Notes the main thread's CPU time once the window's first frame is painted: on the turn of the
// loop after its first paint event (the whole frame is painted in one go), before the start's held
// work, which waits for the same moment but is queued after it.
class FirstFrame : public QObject {
public:
    QWidget* window = nullptr;
    double cpuAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && window && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window) {
            m_seen = true;
            QMetaObject::invokeMethod(this, [this] { cpuAt = threadCpuMs(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

struct Run {
    std::map<std::string, Figures> figures;
    std::vector<std::string> order;
    Figures& at(const std::string& name)
    {
        if (!figures.count(name))
            order.push_back(name);
        return figures[name];
    }
};

void runOnce(const Store& stored, Run& run, const std::vector<Action>& actions)
{
    stored.use();
    g_storePath = stored.path();
    if (qEnvironmentVariableIsSet("TAMBER_HEAVY_INDEX"))
        StoredTodoItems::prepareStart(stored.dir.filePath(QStringLiteral("cache/start-index")),
                                      QStringLiteral("todoItems"));
    LoopMeter meter;
    const double startedAt = threadCpuMs();
    auto store = std::make_unique<platform::UserDefaults>(stored.path());
    PlannerEnvironment environment;
    environment.store = store.get();
    environment.clock = &platform::Clock::system();
    auto app = std::make_unique<TamberCourseOptimizerApp>(*qApp, environment);
    FirstFrame probe;
    qApp->installEventFilter(&probe);
    // As the program starts: the start's work is held until the first frame.
    app->startupWork().hold();
    MainWindow* window = app->openWindow();
    app->startupWork().releaseAfterFirstFrame(window);
    probe.window = window;
    QApplication::setActiveWindow(window);
    while (probe.cpuAt < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // The held work runs on the same turn of the loop, right after the frame was noted.
    const double heldWork = threadCpuMs() - probe.cpuAt;
    Figures& start = run.at("start");
    start.busy.push_back(probe.cpuAt - startedAt);
    start.slice.push_back(0);
    start.wall.push_back(0);
    qApp->removeEventFilter(&probe);
    meter.reset();
    runFor(1000 * lookScale());
    run.at("after start").busy.push_back(heldWork + meter.busy());
    run.at("after start").slice.push_back(std::max(heldWork, meter.longest()));
    run.at("after start").wall.push_back(meter.longestWall());
    meter.mark("after start");

    for (const Action& action : actions)
        measureKey(window, action, meter, run.at(action.name));

    const double quitAt = threadCpuMs();
    meter.reset();
    QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    store.reset();
    run.at("quit").busy.push_back(threadCpuMs() - quitAt);
    run.at("quit").slice.push_back(meter.longest());
    run.at("quit").wall.push_back(meter.longestWall());
    // As the program does once its window is gone: an index still being written is finished.
    StoredTodoItems::waitForStartIndexWrites();
    runFor(100);
}

QList<int> taskCounts()
{
    QList<int> counts;
    for (const QString& part : qEnvironmentVariable("TAMBER_HEAVY_TASKS", QStringLiteral("0,2000,10000")).split(u','))
        counts.append(part.trimmed().toInt());
    return counts;
}

// Page switches as a screen reader's user makes them: cycles of the eight page keys (Ctrl+1 …
// Ctrl+6, Ctrl+, and Escape) over a store of 2,000 or 10,000 tasks, once with the accessibility
// bridge off and once with it on and a listening client (page_switch_listener.py beside this file,
// a process of its own, as a screen reader is, listening for children-changed and state-changed
// events). The bridge needs a window system: each run is this program again, in a process of its
// own on a virtual display of its own (Xvfb) with a private session bus, on which the desktop's
// accessibility bus comes up on demand. Per key it measures the main thread's CPU from the key
// until the window has settled (no more than 1 ms of CPU in 80 ms: slides, the bridge's events and
// its answers to the listener included) and the longest turn of the event loop in that time; the
// listener counts the events of the measured cycles and its own CPU time.

// A cycle takes about two seconds of wall time with the slides to and from the settings.
constexpr int kDefaultSwitchCycles = 100;

const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> kPageKeys = {
    {Qt::Key_1, Qt::ControlModifier},     {Qt::Key_2, Qt::ControlModifier}, {Qt::Key_3, Qt::ControlModifier},
    {Qt::Key_4, Qt::ControlModifier},     {Qt::Key_5, Qt::ControlModifier}, {Qt::Key_6, Qt::ControlModifier},
    {Qt::Key_Comma, Qt::ControlModifier}, {Qt::Key_Escape, Qt::NoModifier},
};

// The nearest-rank percentile (p in 0…1).
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = size_t(std::ceil(p * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Runs the loop until the main thread has spent under 1 ms of CPU in the last 80 ms, or for
// `capMs` at most; returns the thread's CPU time when that quiet stretch began.
double settle(int capMs = 3000)
{
    struct Sample {
        double mono;
        double cpu;
    };
    std::deque<Sample> samples{{monoMs(), threadCpuMs()}};
    double quietFrom = samples.front().cpu;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const Sample now{monoMs(), threadCpuMs()};
        samples.push_back(now);
        while (samples.size() > 2 && now.mono - samples[1].mono >= 80)
            samples.pop_front();
        if (now.mono - samples.front().mono >= 80 && now.cpu - samples.front().cpu < 1) {
            quietFrom = samples.front().cpu;
            loop.quit();
        }
    });
    QTimer::singleShot(capMs, &loop, [&] {
        quietFrom = threadCpuMs();
        loop.quit();
    });
    poll.start();
    loop.exec();
    return quietFrom;
}

// One run, in the process the parent started on its display and bus (TAMBER_HEAVY_SWITCH_RUN =
// "tasks,variant,cycles,accessible"): prints its figures as one line of JSON.
int pageSwitchRun(int argc, char** argv)
{
    const QStringList spec = qEnvironmentVariable("TAMBER_HEAVY_SWITCH_RUN").split(u',');
    if (spec.size() != 4)
        return 2;
    const int count = spec[0].toInt();
    const QString variant = spec[1];
    const int cycles = spec[2].toInt();
    const bool accessible = spec[3] == u'1';
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    applyAppStyle(application);
    application.setQuitOnLastWindowClosed(false);

    Store stored(count == 0 ? QString{} : storedtasks::tasks(variant, count));
    stored.use();
    auto store = std::make_unique<platform::UserDefaults>(stored.path());
    PlannerEnvironment environment;
    environment.store = store.get();
    environment.clock = &platform::Clock::system();
    auto app = std::make_unique<TamberCourseOptimizerApp>(*qApp, environment);
    app->startupWork().hold();
    MainWindow* window = app->openWindow();
    app->startupWork().releaseAfterFirstFrame(window);
    QApplication::setActiveWindow(window);
    settle(20000);

    QProcess listener;
    const auto readLine = [&listener]() -> QByteArray {
        QElapsedTimer waited;
        waited.start();
        while (!listener.canReadLine() && listener.state() == QProcess::Running && waited.elapsed() < 120000)
            listener.waitForReadyRead(1000);
        return listener.canReadLine() ? listener.readLine().trimmed() : QByteArray();
    };
    if (accessible) {
        listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        listener.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TAMBER_PAGE_SWITCH_LISTENER)});
        listener.waitForStarted(60000);
        if (const QByteArray said = readLine(); said != "ready") {
            std::fprintf(stderr, "the listener did not start: %s\n", said.constData());
            return 1;
        }
    }
    const auto cycle = [&](auto each) {
        for (const auto& [key, modifiers] : kPageKeys)
            each(key, modifiers);
    };
    // A cycle unmeasured: every page's first visit, and the bridge's learning of the listener.
    cycle([&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        settle();
    });
    if (accessible) {
        listener.write("mark\n");
        readLine();
    }
    LoopMeter meter;
    QJsonArray busy;
    QJsonArray slice;
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < cycles; ++c)
        cycle([&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            // Posted into the loop, so that handling it is a turn of the loop like any other.
            QEventLoop loop;
            double started = 0;
            QTimer::singleShot(0, &loop, [&] {
                meter.reset();
                started = threadCpuMs();
                QTest::keyClick(window->windowHandle(), key, modifiers);
                loop.quit();
            });
            loop.exec();
            const double quiet = settle();
            busy.append(quiet - started);
            slice.append(meter.longest());
        });
    QJsonObject out{{QStringLiteral("busy"), busy}, {QStringLiteral("slice"), slice},
                    {QStringLiteral("seconds"), double(wall.elapsed()) / 1000}};
    if (accessible) {
        listener.write("mark\n");
        const QJsonObject heard = QJsonDocument::fromJson(readLine()).object();
        out.insert(QStringLiteral("events"), heard.value(QStringLiteral("events")));
        out.insert(QStringLiteral("listenerCpuMs"), heard.value(QStringLiteral("cpu_ms")));
        listener.closeWriteChannel();
        if (!listener.waitForFinished(30000))
            listener.kill();
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    store.reset();
    StoredTodoItems::waitForStartIndexWrites();
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// Starts one run (see pageSwitchRun) on a virtual display and session bus of its own; its figures,
// or an empty object when it could not run.
QJsonObject runPageSwitches(int count, const QString& variant, int cycles, bool accessible)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString dbusRunSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (xvfb.isEmpty() || dbusRunSession.isEmpty()) {
        std::fprintf(stderr, "page switches: Xvfb or dbus-run-session is missing\n");
        return {};
    }
    QProcess display;
    const QString displayName = testsupport::startVirtualDisplay(display, xvfb, 60000);
    QJsonObject figures;
    if (!displayName.isEmpty()) {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), displayName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("TAMBER_HEAVY_SWITCH_RUN"), QStringLiteral("%1,%2,%3,%4").arg(count).arg(variant).arg(cycles).arg(accessible ? 1 : 0));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        if (accessible)
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A process group of its own, so that the accessibility bus's helpers end with the run.
        run.setChildProcessModifier([] { ::setpgid(0, 0); });
        run.start(dbusRunSession, {QStringLiteral("--"), QCoreApplication::applicationFilePath()});
        const qint64 group = run.waitForStarted(-1) ? run.processId() : 0;
        run.waitForFinished(-1);
        if (group > 1)
            ::kill(-pid_t(group), SIGTERM);
        const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
        figures = QJsonDocument::fromJson(lines.last()).object();
        if (figures.isEmpty())
            std::fprintf(stderr, "page switches: the run over %d tasks ended without figures\n", count);
    } else {
        std::fprintf(stderr, "page switches: Xvfb did not start\n");
    }
    display.terminate();
    if (!display.waitForFinished(10000))
        display.kill();
    return figures;
}

void printPageSwitches(int cycles)
{
    const QString variant =
        qEnvironmentVariable("TAMBER_HEAVY_VARIANTS", QStringLiteral("pattern")).section(u',', 0, 0);
    struct Column {
        std::string title;
        QJsonObject figures;
    };
    std::vector<Column> columns;
    for (const QString& part :
         qEnvironmentVariable("TAMBER_HEAVY_SWITCH_TASKS", QStringLiteral("2000,10000")).split(u',', Qt::SkipEmptyParts)) {
        const int count = part.trimmed().toInt();
        for (bool accessible : {false, true}) {
            columns.push_back({std::to_string(count) + (accessible ? " a11y" : " plain"),
                               runPageSwitches(count, variant, cycles, accessible)});
            std::fprintf(stderr, "measured page switches, %s\n", columns.back().title.c_str());
        }
    }
    std::printf("\npage switches (%s tasks), %d cycles of Ctrl+1…6, Ctrl+, and Escape, on a virtual display;\n"
                "plain: no accessibility; a11y: the bridge on and a client listening for children and state events\n%-34s",
                variant.toUtf8().constData(), cycles, "");
    for (const Column& c : columns)
        std::printf(" %12s", c.title.c_str());
    std::printf("\n");
    const auto values = [](const QJsonObject& figures, const char* name) {
        std::vector<double> out;
        for (const QJsonValue& v : figures.value(QString::fromLatin1(name)).toArray())
            out.push_back(v.toDouble());
        return out;
    };
    const auto row = [&](const char* label, auto figure) {
        std::printf("%-34s", label);
        for (const Column& c : columns)
            std::printf(" %12.2f", c.figures.isEmpty() ? std::nan("") : figure(c.figures));
        std::printf("\n");
    };
    row("key, busy median (ms CPU)", [&](const QJsonObject& f) { return median(values(f, "busy")); });
    row("key, busy p99 (ms CPU)", [&](const QJsonObject& f) { return percentile(values(f, "busy"), 0.99); });
    row("key, longest turn median (ms CPU)", [&](const QJsonObject& f) { return median(values(f, "slice")); });
    row("key, longest turn p99 (ms CPU)", [&](const QJsonObject& f) { return percentile(values(f, "slice"), 0.99); });
    // The events by kind, a cycle: "showing" state changes, children added, and the rest.
    const auto events = [cycles](const QJsonObject& f, auto pick) {
        double total = 0;
        const QJsonObject heard = f.value(QStringLiteral("events")).toObject();
        for (auto it = heard.begin(); it != heard.end(); ++it)
            if (pick(it.key()))
                total += it.value().toDouble();
        return total / std::max(1, cycles);
    };
    row("events a cycle", [&](const QJsonObject& f) { return events(f, [](const QString&) { return true; }); });
    row("  state-changed:showing", [&](const QJsonObject& f) {
        return events(f, [](const QString& k) { return k == QLatin1String("object:state-changed:showing"); });
    });
    row("  other state changes", [&](const QJsonObject& f) {
        return events(f, [](const QString& k) {
            return k.startsWith(QLatin1String("object:state-changed")) && k != QLatin1String("object:state-changed:showing");
        });
    });
    row("  children-changed:add", [&](const QJsonObject& f) {
        return events(f, [](const QString& k) { return k == QLatin1String("object:children-changed:add"); });
    });
    row("  children-changed:remove", [&](const QJsonObject& f) {
        return events(f, [](const QString& k) { return k == QLatin1String("object:children-changed:remove"); });
    });
    row("listener CPU a cycle (ms)", [cycles](const QJsonObject& f) {
        return f.value(QStringLiteral("listenerCpuMs")).toDouble() / std::max(1, cycles);
    });
    row("wall time of the cycles (s)", [](const QJsonObject& f) { return f.value(QStringLiteral("seconds")).toDouble(); });
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TAMBER_HEAVY_SWITCH_RUN"))
        return pageSwitchRun(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Drives the planner's window over stores of 0, 2,000 and 10,000 tasks and prints the main thread's "
        "CPU time of the start, every page command, the settings, three edits and the quit. Set TAMBER_HEAVY_ROUNDS "
        "(5), TAMBER_HEAVY_TASKS (\"0,2000,10000\"), TAMBER_HEAVY_VARIANTS (\"pattern,random\"; also \"dense\"), "
        "TAMBER_HEAVY_ACTIONS (\"Ctrl+6,Ctrl+1\", by the actions' first words; \"Ctrl+3;Ctrl+,;Escape\" to name "
        "the settings) and TAMBER_HEAVY_REPEAT (the actions taken that many times in each round, for a profile) to "
        "change what runs; pin it to one core with taskset -c N. Then cycles of the eight page keys with the "
        "accessibility bridge off and on, a screen reader listening, on a virtual display: TAMBER_HEAVY_SWITCH_CYCLES "
        "(100; 0 for none), TAMBER_HEAVY_SWITCH_TASKS (\"2000,10000\"), TAMBER_HEAVY_SWITCHES_ONLY (only those)."));
    // Made after the command line is read: --help and a refused option end the process at once,
    // which would leave the folder behind.
    platform::processCommandLine(parser);
    // Nothing of the user's own settings or data is read or written.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    applyAppStyle(application);
    // Ctrl+Q closes every window; the process goes on to the next start.
    application.setQuitOnLastWindowClosed(false);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("TAMBER_HEAVY_ROUNDS") ?: 5);
    const QList<int> counts = taskCounts();
    // For profiling one action: TAMBER_HEAVY_ACTIONS names the actions a round takes (by their
    // first key, "Ctrl+6,Ctrl+1", or "Ctrl+3;Ctrl+,;Escape" with semicolons, or by their whole
    // names, "Ctrl+, Settings (agenda);Escape back (agenda)"); every round still starts and quits.
    std::vector<Action> actions;
    // A list holding a ';' is split on it instead, so that "Ctrl+," (the settings) can be named.
    const QString named = qEnvironmentVariable("TAMBER_HEAVY_ACTIONS");
    const QStringList only = named.split(named.contains(u';') ? u';' : u',', Qt::SkipEmptyParts);
    // And TAMBER_HEAVY_REPEAT takes them that many times in each round, so that a profile is
    // mostly theirs.
    for (int n = std::max(1, qEnvironmentVariableIntValue("TAMBER_HEAVY_REPEAT")); n > 0; --n)
        for (const Action& action : kActions)
            if (const QString name = QString::fromStdString(action.name);
                only.isEmpty() || only.contains(name) || only.contains(name.section(u' ', 0, 0)))
                actions.push_back(action);

    // The page switches with the accessibility bridge on, after the tables (see pageSwitchRun).
    const int switchCycles = qEnvironmentVariableIsSet("TAMBER_HEAVY_SWITCH_CYCLES")
                                 ? std::max(0, qEnvironmentVariableIntValue("TAMBER_HEAVY_SWITCH_CYCLES"))
                                 : kDefaultSwitchCycles;
    if (qEnvironmentVariableIsSet("TAMBER_HEAVY_SWITCHES_ONLY")) {
        printPageSwitches(std::max(1, switchCycles));
        return 0;
    }

    struct Column {
        std::string title;
        Run run;
    };
    std::vector<Column> columns;
    // A throw-away round first: the process's first window loads the fonts and the catalog, and
    // the first visit of each page its glyphs and code, which would otherwise fall to whichever
    // store is measured first.
    {
        Store warm(QString{});
        Run discard;
        runOnce(warm, discard, actions);
    }
    const QStringList variants =
        qEnvironmentVariable("TAMBER_HEAVY_VARIANTS", QStringLiteral("pattern,random")).split(u',');
    bool measuredEmpty = false;
    for (const QString& variant : variants) {
        for (int count : counts) {
            if (count == 0 && measuredEmpty)
                continue;
            const QString tasks = count == 0 ? QString{} : storedtasks::tasks(variant, count);
            Store store(tasks);
            // A first start makes the sync document; every round starts from the files it left.
            {
                Run discard;
                runOnce(store, discard, {});
                store.keep();
            }
            Column column{count == 0 ? std::string("no tasks") : variant.toStdString() + " " + std::to_string(count), {}};
            for (int r = 0; r < rounds; ++r) {
                store.restore();
                runOnce(store, column.run, actions);
            }
            measuredEmpty = measuredEmpty || count == 0;
            columns.push_back(std::move(column));
            std::fprintf(stderr, "measured %s\n", columns.back().title.c_str());
        }
    }

    // One table per figure: a row per action, a column per store; milliseconds of main-thread CPU.
    const auto printTable = [&](const std::string& heading, auto figure) {
        std::printf("\n%s\n%-26s", heading.c_str(), "");
        for (const Column& c : columns)
            std::printf(" %14s", c.title.c_str());
        std::printf("\n");
        for (const std::string& name : columns.front().run.order) {
            std::printf("%-26s", name.c_str());
            for (Column& c : columns)
                std::printf(" %14.2f", figure(c.run.at(name)));
            std::printf("\n");
        }
    };
    for (const auto& [label, pick] : {std::pair{"busy (ms CPU, key to settled)", &Figures::busy},
                                      std::pair{"slice (ms CPU, longest turn of the event loop)", &Figures::slice},
                                      std::pair{"wall (ms, the longest the window could not answer)", &Figures::wall}})
        printTable(std::string(label) + ", median of " + std::to_string(rounds) + " rounds",
                   [pick](const Figures& f) { return median(f.*pick); });
    // The first round of a store is the only one whose page visits are first ones in the
    // process: later rounds find what a visit remembers (measured titles, sort keys) already
    // known. Its slices are what a user's first click after a start costs.
    printTable("slice (ms CPU) of the first round alone: the first visits after a start",
               [](const Figures& f) { return f.slice.front(); });
    if (switchCycles > 0)
        printPageSwitches(switchCycles);
    return 0;
}
