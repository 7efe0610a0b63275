// The course picker while typing: filtering the whole catalog for a query, and laying the list
// out again with every department open (what each keystroke costs the screen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "catalog/course_catalog.h"
#include "kit/form_controls.h"
#include "setup/course_department_list.h"
#include "setup/course_picker_model.h"
#include "setup/course_picker_view.h"
#include "bench_main.h"

namespace {

const char* const kQueries[] = {"c", "cpsc", "data structures", "statistics", "intro", "zzqx"};

QSet<QString> allCodes()
{
    QSet<QString> codes;
    for (const CourseDepartment& d : CourseCatalog::departments())
        codes.insert(d.code);
    return codes;
}

}  // namespace

// What the picker does per keystroke: the department texts were prepared when it opened.
static void BM_FilterPreparedCatalog(benchmark::State& state)
{
    const coursepicker::DepartmentIndex index(CourseCatalog::departments());
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    state.SetLabel(kQueries[state.range(0)]);
    for (auto _ : state) {
        QList<CourseDepartment> shown = index.filtered(query);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterPreparedCatalog)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Preparing the texts of the whole catalog: what opening the picker costs once.
static void BM_PrepareCatalogIndex(benchmark::State& state)
{
    for (auto _ : state) {
        coursepicker::DepartmentIndex index(CourseCatalog::departments());
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_PrepareCatalogIndex)->Unit(benchmark::kMicrosecond);

// The same filtering without a prepared index (every text normalized again).
static void BM_FilterCatalog(benchmark::State& state)
{
    const QList<CourseDepartment>& departments = CourseCatalog::departments();
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    state.SetLabel(kQueries[state.range(0)]);
    for (auto _ : state) {
        QList<CourseDepartment> shown = coursepicker::filteredDepartments(departments, query);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterCatalog)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The list model and view given all 439 courses open, then laid out: the relayout of a keystroke
// that keeps every group open.
static void BM_RelayoutWholeCatalog(benchmark::State& state)
{
    CourseDepartmentListView list;
    list.resize(390, 800);
    const QList<CourseDepartment>& departments = CourseCatalog::departments();
    const QSet<QString> open = allCodes();
    for (auto _ : state) {
        list.listModel()->setDepartments(departments, open);
        list.relayout();
        benchmark::DoNotOptimize(list.listModel()->totalHeight());
    }
}
BENCHMARK(BM_RelayoutWholeCatalog)->Unit(benchmark::kMicrosecond);

// A keystroke in the picker screen: filter, rebuild the model, lay the list out.
static void BM_PickerKeystroke(benchmark::State& state)
{
    QSet<QString> selection;
    CoursePickerView view(CourseCatalog::departments(), "Fall 2026",
                          {[&] { return selection; }, [&](const QSet<QString>& s) { selection = s; }}, true,
                          "Back to setup options", {}, {}, {});
    view.resize(390, 820);
    view.show();
    QApplication::processEvents();
    const QString texts[] = {QStringLiteral(" "), QStringLiteral("c"), QStringLiteral("cp"), QStringLiteral("cpsc")};
    int i = 0;
    for (auto _ : state) {
        view.searchBar()->field()->setText(texts[i++ % 4]);
        benchmark::DoNotOptimize(view.areasText());
    }
}
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
