// The to-do page with 2,000 tasks, hosted in a scrolling frame as the planner window hosts it:
// completing one task, switching the status filter, filtering by a tag and scrolling by a
// screen, each with the page brought up to date and painted; and opening the page (built, shown
// and painted; the task list itself is made beforehand).
//
// The "titles" argument picks the task titles: 0 short ("Task 17"), 1 long enough to wrap over
// two or three lines, 2 with accented and non-Latin letters. The "tags" argument is the number of
// tags a tagged task carries (a third of the tasks have tags).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include "todos/views/todo_list_view.h"
#include "bench_main.h"

namespace {

QList<Course> pageCourses()
{
    QList<Course> courses;
    for (int i = 0; i < 6; ++i) {
        Course c;
        c.code = QStringLiteral("CPSC %1").arg(10 + i);
        c.title = QStringLiteral("Course %1").arg(i);
        c.accent = kAllCourseAccents[size_t(i)];
        courses.append(c);
    }
    return courses;
}

QString title(int i, int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Read chapter %1 of the course reader and write a one-page response that "
                              "answers the discussion questions at the end of the chapter, then post it")
            .arg(i);
    case 2:
        return QStringLiteral("Übung %1: Résumé für Ελληνικά und 日本語").arg(i);
    default:
        return QStringLiteral("Task %1").arg(i);
    }
}

QList<TodoItem> pageItems(int titles, int tagsPerTask)
{
    static const QStringList tagNames = {QStringLiteral("Lab"), QStringLiteral("Reading"), QStringLiteral("Exam"),
                                         QStringLiteral("Group")};
    const QList<Course> courses = pageCourses();
    const QDateTime base(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    QList<TodoItem> items;
    for (int i = 0; i < 2000; ++i) {
        TodoItem item;
        item.title = title(i, titles);
        item.isCompleted = i % 4 == 0;
        item.courseID = courses[i % courses.size()].id();
        item.dueDate = base.addDays(i % 60);
        if (i % 3 == 0)
            item.tags = tagNames.mid(0, tagsPerTask);
        items.append(item);
    }
    return items;
}

struct PageFixture {
    QList<TodoItem> items;
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), "Reading", TodoTagColor::blue},
                           TodoTag{QUuid::createUuid(), "Lab", TodoTagColor::green},
                           TodoTag{QUuid::createUuid(), "Exam", TodoTagColor::gold}};
    std::unique_ptr<QScrollArea> area;
    TodoListView* page = nullptr;

    explicit PageFixture(QList<TodoItem> tasks) : items(std::move(tasks))
    {
        const QList<Course> courses = pageCourses();
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        page = new TodoListView(
            platform::Binding<QList<TodoItem>>([this] { return items; }, [this](const QList<TodoItem>& l) { items = l; }),
            platform::Binding<QList<TodoTag>>([this] { return tags; }, [this](const QList<TodoTag>& l) { tags = l; }),
            courses, std::nullopt, [] {});
        area->setWidget(page);
        area->resize(900, 800);
        area->show();
        QApplication::processEvents();
    }
};

}  // namespace

void variants(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"titles", "tags"})->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({0, 3})->Unit(benchmark::kMillisecond);
}

PageFixture fixtureFor(const benchmark::State& state)
{
    return PageFixture(pageItems(int(state.range(0)), int(state.range(1))));
}

static void BM_ToggleOneTask(benchmark::State& state)
{
    PageFixture f = fixtureFor(state);
    for (auto _ : state) {
        f.page->model().toggle(f.items[1]);
        f.page->refresh();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToggleOneTask)->Apply(variants);

static void BM_SwitchStatusFilter(benchmark::State& state)
{
    PageFixture f = fixtureFor(state);
    bool completed = false;
    for (auto _ : state) {
        completed = !completed;
        f.page->setFilter(completed ? TodoListFilter::completed : TodoListFilter::active);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchStatusFilter)->Apply(variants);

static void BM_TagFilter(benchmark::State& state)
{
    PageFixture f = fixtureFor(state);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        f.page->setFilterTag(on ? std::optional<QString>(QStringLiteral("Lab")) : std::nullopt);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TagFilter)->Apply(variants);

static void BM_ScrollByAScreen(benchmark::State& state)
{
    PageFixture f = fixtureFor(state);
    QScrollBar* bar = f.area->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + 800 > bar->maximum() ? 0 : value + 800;
        bar->setValue(value);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScrollByAScreen)->Apply(variants);

static void BM_OpenPage(benchmark::State& state)
{
    const QList<TodoItem> items = pageItems(int(state.range(0)), int(state.range(1)));
    // The first opening in the process, before anything it measures or paints is remembered.
    {
        QElapsedTimer timer;
        timer.start();
        auto f = std::make_unique<PageFixture>(items);
        state.counters["first_open_ms"] = double(timer.nsecsElapsed()) / 1e6;
    }
    QApplication::processEvents();
    for (auto _ : state) {
        auto f = std::make_unique<PageFixture>(items);
        state.PauseTiming();
        f.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPage)->Apply(variants)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
