// Building the compiled-in catalog and rating snapshot: what the first use of each table costs.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "builder/professor_rating_catalog.h"
#include "catalog/course_catalog.h"

// Times each building step in a loop of its own, and the catalog steps once more as a chain. The
// grouping and indexing benchmarks take their course list before the loop starts, so their figures
// leave out the cost of getting it. The macros register the functions before main runs, and main
// only hands over to benchmain.
static void BM_BuildCourses(benchmark::State& state)
{
    for (auto _ : state) {
        QList<Course> courses = CourseCatalog::buildCourses();
        // Keeps the compiler from discarding a result nobody reads. The list is destroyed at the
        // end of each pass, so freeing it is timed too.
        benchmark::DoNotOptimize(courses);
    }
}
BENCHMARK(BM_BuildCourses)->Unit(benchmark::kMicrosecond);

static void BM_GroupDepartments(benchmark::State& state)
{
    const QList<Course>& courses = CourseCatalog::courses();
    for (auto _ : state) {
        QList<CourseDepartment> departments = CourseCatalog::groupIntoDepartments(courses);
        benchmark::DoNotOptimize(departments);
    }
}
BENCHMARK(BM_GroupDepartments)->Unit(benchmark::kMicrosecond);

static void BM_IndexBuiltCourses(benchmark::State& state)
{
    const QList<Course>& courses = CourseCatalog::courses();
    for (auto _ : state) {
        // Takes the same list as BM_IndexByID, so the two figures can be compared directly.
        CourseCatalog::IDIndex index = CourseCatalog::indexBuiltCourses(courses);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_IndexBuiltCourses)->Unit(benchmark::kMicrosecond);

// The general path, which assembles every key from code and title.
static void BM_IndexByID(benchmark::State& state)
{
    const QList<Course>& courses = CourseCatalog::courses();
    for (auto _ : state) {
        CourseCatalog::IDIndex index = CourseCatalog::indexByID(courses);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_IndexByID)->Unit(benchmark::kMicrosecond);

// All three tables from nothing, as the first reader of each would pay for them.
static void BM_BuildAllCatalogTables(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, unlike in the single-step benchmarks, because both later steps
        // read this fresh list and its cost belongs in the sum.
        QList<Course> courses = CourseCatalog::buildCourses();
        QList<CourseDepartment> departments = CourseCatalog::groupIntoDepartments(courses);
        CourseCatalog::IDIndex index = CourseCatalog::indexBuiltCourses(courses);
        benchmark::DoNotOptimize(departments);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_BuildAllCatalogTables)->Unit(benchmark::kMicrosecond);

static void BM_BuildRatings(benchmark::State& state)
{
    for (auto _ : state) {
        QList<ProfessorRating> ratings = ProfessorRatingCatalog::buildRatings();
        benchmark::DoNotOptimize(ratings);
    }
}
BENCHMARK(BM_BuildRatings)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // A failed initialization exits with status 1 before any benchmark runs.
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
