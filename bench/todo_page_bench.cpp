// The to-do page with 2,000 tasks, hosted in a scrolling frame as the planner window hosts it:
// completing one task, switching the status filter, filtering by a tag and scrolling by a
// screen, each with the page brought up to date; and opening the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include "todos/views/todo_list_view.h"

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

struct PageFixture {
    QList<TodoItem> items;
    QList<TodoTag> tags = {TodoTag{QUuid::createUuid(), "Reading", TodoTagColor::blue},
                           TodoTag{QUuid::createUuid(), "Lab", TodoTagColor::green}};
    std::unique_ptr<QScrollArea> area;
    TodoListView* page = nullptr;

    PageFixture()
    {
        const QList<Course> courses = pageCourses();
        const QDateTime base(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::systemTimeZone());
        for (int i = 0; i < 2000; ++i) {
            TodoItem item;
            item.title = QStringLiteral("Task %1").arg(i);
            item.isCompleted = i % 4 == 0;
            item.courseID = courses[i % courses.size()].id();
            item.dueDate = base.addDays(i % 60);
            if (i % 3 == 0)
                item.tags = {QStringLiteral("Lab")};
            items.append(item);
        }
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

static void BM_ToggleOneTask(benchmark::State& state)
{
    PageFixture f;
    for (auto _ : state) {
        f.page->model().toggle(f.items[1]);
        f.page->refresh();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToggleOneTask)->Unit(benchmark::kMillisecond);

static void BM_SwitchStatusFilter(benchmark::State& state)
{
    PageFixture f;
    bool completed = false;
    for (auto _ : state) {
        completed = !completed;
        f.page->setFilter(completed ? TodoListFilter::completed : TodoListFilter::active);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchStatusFilter)->Unit(benchmark::kMillisecond);

static void BM_TagFilter(benchmark::State& state)
{
    PageFixture f;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        f.page->setFilterTag(on ? std::optional<QString>(QStringLiteral("Lab")) : std::nullopt);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TagFilter)->Unit(benchmark::kMillisecond);

static void BM_ScrollByAScreen(benchmark::State& state)
{
    PageFixture f;
    QScrollBar* bar = f.area->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + 800 > bar->maximum() ? 0 : value + 800;
        bar->setValue(value);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScrollByAScreen)->Unit(benchmark::kMillisecond);

static void BM_OpenPage(benchmark::State& state)
{
    for (auto _ : state) {
        PageFixture f;
    }
}
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
