// The to-do list at 10,000 tasks: export and import of both file forms, merging an import into
// a full list, and the page's sections.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

#include "catalog/todo_list_writer.h"
#include "todos/model/todo_export_builder.h"
#include "todos/model/todo_import_builder.h"
#include "todos/model/todo_import_merge.h"
#include "todos/model/todo_list_model.h"
#include "bench_main.h"

namespace {

// BM_Merge10kInto10k builds its import from two halves of this count, so an even number keeps the
// import as long as the list.
constexpr int kTasks = 10000;

// Both lambdas hold a reference to the storage, so the storage must outlive the binding and
// whatever keeps a copy of it. A read returns a copy of the value and a write assigns over it.
template <typename T>
platform::Binding<T> bindingOver(T& storage)
{
    return platform::Binding<T>([&storage] { return storage; }, [&storage](const T& value) { storage = value; });
}

// The codes vary in number width, leading zeros and a letter suffix, so the export sorted by
// course works on uneven keys.
QList<Course> benchCourses()
{
    QList<Course> courses;
    const char* codes[] = {"CPSC 035", "MATH 027", "ECON 001", "PHIL 001T", "BIOL 10", "BIOL 2", "CHEM 22", "HIST 5"};
    int i = 0;
    for (const char* code : codes) {
        Course c;
        c.code = QString::fromLatin1(code);
        c.title = QStringLiteral("Course %1").arg(i);
        // The remainder keeps the index within the first eight accents even if more codes are
        // added.
        c.accent = kAllCourseAccents[size_t(i % 8)];
        courses.append(c);
        ++i;
    }
    return courses;
}

// Tasks with every field in use: courses (some unknown), due days, time blocks, completion and tags.
QList<TodoItem> benchTasks(int count, int seed)
{
    const QList<Course> courses = benchCourses();
    const QDateTime base(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    QList<TodoItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        TodoItem item;
        // All fields derive from n, so the same count and seed give the same field values in each
        // run. 7919 is prime and shares no factor with the divisors below, so neighbouring tasks
        // differ. With seed 1, i = 1 gives n = 7920: "Lab 63 – problem set 829", completed, no
        // course, no due day, minutes 480 to 540, tag "Lab 3". The product fits an int up to a
        // count of about 271,000.
        const int n = i * 7919 + seed;
        item.title = QStringLiteral("Lab %1 – problem set %2").arg(n % 97).arg(n % 1013);
        item.isCompleted = n % 3 == 0;
        // One n in five has no course. Of the others, multiples of 11 name a course that
        // benchCourses does not contain, and the rest pick one by remainder: n = 12 takes index 4,
        // "BIOL 10".
        if (n % 5 != 0)
            item.courseID = n % 11 == 0 ? QStringLiteral("GONE 1|Dropped") : courses[n % courses.size()].id();
        if (n % 4 != 0)
            item.dueDate = base.addDays(n % 120);
        if (n % 2 == 0) {
            // Only even n get here, so n % 20 is at most 18 and the starts run from 480 to 1020 in
            // steps of 60. The latest end is 1080.
            item.startMinutes = 480 + (n % 20) * 30;
            item.endMinutes = *item.startMinutes + 60;
        }
        // Follows isCompleted, so only completed tasks carry a completion time, less than 70 days
        // after the base.
        if (item.isCompleted)
            item.completedAt = base.addSecs(qint64(n % 100000) * 60);
        if (n % 3 != 2)
            item.tags = {QStringLiteral("Reading"), QStringLiteral("Lab %1").arg(n % 7)};
        items.append(item);
    }
    return items;
}

}  // namespace

// Tasks and courses are built before the loop. The timed part is both the filtering and sorting by
// due date and the writing of the bytes.
static void BM_ExportJSON(benchmark::State& state)
{
    const auto items = benchTasks(kTasks, 1);
    const auto courses = benchCourses();
    for (auto _ : state) {
        const auto ordered = TodoExportBuilder::filteredItems(items, TodoExportStatus::all, "all", TodoExportSort::dueDate, courses);
        QByteArray bytes = TodoExportBuilder::data(ordered, courses, TodoExportFormat::json, {});
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportJSON)->Unit(benchmark::kMillisecond);

// Differs from the JSON case in the sort key as well as the format, so the two times do not
// compare the formats alone.
static void BM_ExportCSV(benchmark::State& state)
{
    const auto items = benchTasks(kTasks, 1);
    const auto courses = benchCourses();
    for (auto _ : state) {
        const auto ordered = TodoExportBuilder::filteredItems(items, TodoExportStatus::all, "all", TodoExportSort::course, courses);
        QByteArray bytes = TodoExportBuilder::data(ordered, courses, TodoExportFormat::csv, {});
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond);

static void BM_ImportJSON(benchmark::State& state)
{
    const auto courses = benchCourses();
    // The input comes from the exporter itself, in the order the tasks were generated, since
    // filteredItems is not called here.
    const QByteArray bytes = TodoExportBuilder::data(benchTasks(kTasks, 1), courses, TodoExportFormat::json, {});
    // Reported beside the time as a plain value, not as a rate.
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        auto result = TodoImportBuilder::items(bytes, "json", courses);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ImportJSON)->Unit(benchmark::kMillisecond);

static void BM_ImportCSV(benchmark::State& state)
{
    const auto courses = benchCourses();
    const QByteArray bytes = TodoExportBuilder::data(benchTasks(kTasks, 1), courses, TodoExportFormat::csv, {});
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        auto result = TodoImportBuilder::items(bytes, "csv", courses);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ImportCSV)->Unit(benchmark::kMillisecond);

// Half of the imported tasks are already in the list.
static void BM_Merge10kInto10k(benchmark::State& state)
{
    const auto existing = benchTasks(kTasks, 1);
    // The first half repeats the seed of the existing list, so its 5,000 tasks have the same
    // generated fields as the first 5,000 there. Seed 977 never yields an n that seed 1 yields,
    // because the difference of 976 is not a multiple of 7919.
    QList<TodoItem> imported = benchTasks(kTasks / 2, 1);
    imported.append(benchTasks(kTasks / 2, 977));
    for (auto _ : state) {
        auto merged = TodoImportMerge::merge(existing, {}, imported);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_Merge10kInto10k)->Unit(benchmark::kMillisecond);

static void BM_Groups10k(benchmark::State& state)
{
    // The model reads this list and the tags through bindings, so both are declared before it and
    // destroyed after it. Clearing isCompleted leaves completedAt set on the tasks that had it.
    QList<TodoItem> items = benchTasks(kTasks, 1);
    for (TodoItem& item : items)
        item.isCompleted = false;
    QList<TodoTag> tags;
    TodoListModel model(bindingOver(items), bindingOver(tags), benchCourses(),
                        std::nullopt, {});
    for (auto _ : state) {
        auto groups = model.groups();
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_Groups10k)->Unit(benchmark::kMillisecond);

// Reading the stored task list (the text under "todoItems") at 2,000 and 10,000 tasks.
static void BM_DecodeStored(benchmark::State& state)
{
    // range(0) is the number given to Arg at the registration below.
    const QString text = TodoItem::encode(benchTasks(int(state.range(0)), 1));
    for (auto _ : state) {
        auto items = TodoItem::decode(text);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_DecodeStored)->Arg(2000)->Arg(kTasks)->Unit(benchmark::kMillisecond);

// Writing the stored task list at 2,000 and 10,000 tasks.
static void BM_EncodeStored(benchmark::State& state)
{
    // The round trip through the stored text gives the loop tasks as decode returns them, not as
    // benchTasks built them.
    const QList<TodoItem> items = TodoItem::decode(TodoItem::encode(benchTasks(int(state.range(0)), 1)));
    for (auto _ : state) {
        auto text = TodoItem::encodeStrict(items);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeStored)->Arg(2000)->Arg(kTasks)->Unit(benchmark::kMillisecond);

// An edit written back at 2,000 and 10,000 tasks: one task completed, the list written again
// (the writer knowing the text of every other task).
static void BM_WriteEdit(benchmark::State& state)
{
    const QString stored = TodoItem::encode(benchTasks(int(state.range(0)), 1));
    QList<TodoItem> items = TodoItem::decode(stored);
    TodoListWriter writer;
    // Seeding comes before the first write, so the writer starts from the stored text and its
    // tasks.
    writer.seed(stored, items);
    qsizetype at = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 2,000 or 10,000, so the steps reach each task once before any
        // repeats. At 10,000 the positions run 7919, 5838, 3757. Each write therefore differs from
        // the one before it in a single task.
        at = (at + 7919) % items.size();
        items[at].isCompleted = !items[at].isCompleted;
        auto written = writer.write(items);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_WriteEdit)->Arg(2000)->Arg(kTasks)->Unit(benchmark::kMillisecond);

// The same writer taking in a stored text it has not seen (the start's): each task encoded and
// compared with the text.
static void BM_SeedWriter(benchmark::State& state)
{
    const QString stored = TodoItem::encode(benchTasks(int(state.range(0)), 1));
    const QList<TodoItem> items = TodoItem::decode(stored);
    for (auto _ : state) {
        // A new writer for each pass, since a reused one would already know the text. Its
        // construction and destruction are part of the time.
        TodoListWriter writer;
        writer.seed(stored, items);
        benchmark::DoNotOptimize(writer);
    }
}
BENCHMARK(BM_SeedWriter)->Arg(2000)->Arg(kTasks)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before any benchmark runs, so code that uses the default locale does not vary with the
    // machine's settings. The time zone is still the system's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
