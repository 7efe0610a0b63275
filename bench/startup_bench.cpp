// Start-up of the planner's window to its first painted frame, in-process: the application
// object, its delegate and coordinator, the planner over a store holding a seven-course
// timetable, the window with its pages, and the event processing until the first paint.
// "Cold" is the first window of the process (the catalog, the rating snapshot and the fonts are
// loaded then); "Warm" is every later one.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "startup_timetable.h"

#include "catalog/course_catalog.h"
#include "catalog/saved_schedule.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "shell/app_style.h"
#include "shell/main_window.h"
#include "shell/tamber_course_optimizer_app.h"
#include "bench_main.h"

namespace {

// Notes the first paint of any widget of `window`.
class FirstPaint : public QObject {
public:
    bool painted = false;
    QWidget* window = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && window) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == window && w != window)
                painted = true;
        }
        return false;
    }
};

void startupToFirstPaint(benchmark::State& state)
{
    const QString timetable = SavedSchedule::encode(startupSevenCourses());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("standard.ini")));
        store->set(QStringLiteral("savedSchedule"), timetable);
        store->set(QStringLiteral("timeExclusionDefaultsVersion"), 1);
        FirstPaint probe;
        qApp->installEventFilter(&probe);
        state.ResumeTiming();

        PlannerEnvironment environment;
        environment.store = store.get();
        environment.clock = &platform::Clock::system();
        auto app = std::make_unique<TamberCourseOptimizerApp>(*qApp, environment);
        MainWindow* window = app->openWindow();
        probe.window = window;
        while (!probe.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        state.PauseTiming();
        qApp->removeEventFilter(&probe);
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_StartupToFirstPaintCold(benchmark::State& state)
{
    startupToFirstPaint(state);
}
BENCHMARK(BM_StartupToFirstPaintCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstPaintWarm(benchmark::State& state)
{
    startupToFirstPaint(state);
}
BENCHMARK(BM_StartupToFirstPaintWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    applyAppStyle(application);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
