// The timetable search against a naive solver that enumerates every combination of sections.
//
// Inputs (the "input" argument), all with the default sleep blocks:
//   0  a heavy five-course catalog pick (CPSC 035, MATH 027, ECON 001, CHEM 010, PHIL 012);
//   1  the five and 2 the eight catalog courses with the most sections;
//   3  a synthetic pick with many clashes;
//   4  seven synthetic courses far past the 250,000-step cap, nearly every step a timetable;
//   5  the same with a last course that rarely fits, so most steps end one course short;
//   6  every catalog course that sleep does not block out, at once;
//   7  seven catalog courses of several sections each (the heaviest seven-course pick found among
//      4,000 random ones: no seven catalog courses reach the cap, this one walks about 30,000 steps);
//   8  input 4 with instructors from the rating snapshot, so that timetables differ in their
//      instructor scores and average ratings as well.
// BM_SolverCappedPreferences runs inputs 4, 5 and 8 under other ranking settings: "prefs" 0 is the
// default of BM_Solver (ranked, morning preferred, low ratings penalised), 1 ranking off (fewest
// class days first), 2 ranked with the default weights and no preferred time.
// BM_SolverRandomCatalogPicks averages 64 random five-course picks.
// Each search benchmark also reports, from one extra untimed run, the heap allocations per kept
// timetable ("allocs_per_kept"), the same once every timetable's choices and events have been read
// ("allocs_per_kept_read"), and the peak heap of the search with its result ("peak_KiB").
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>

#include "allocation_counter.h"
#include "builder/professor_rating_catalog.h"
#include "builder/schedule_solver.h"
#include "catalog/course_catalog.h"
#include "platform/foundation/text.h"
#include "bench_main.h"

namespace {

QDateTime weekStart()
{
    return QDateTime(QDate(2026, 9, 14), QTime(0, 0));
}

const Course& catalogCourse(const QString& code)
{
    for (const Course& c : CourseCatalog::courses())
        if (c.code == code)
            return c;
    qFatal("no catalog course %s", qPrintable(code));
}

QList<Course> typicalPick()
{
    return {catalogCourse("CPSC 035"), catalogCourse("MATH 027"), catalogCourse("ECON 001"),
            catalogCourse("CHEM 010"), catalogCourse("PHIL 012")};
}

// The catalog courses with the most sections (ties in catalog order).
QList<Course> busiestPick(int count)
{
    QList<Course> all = CourseCatalog::courses();
    std::stable_sort(all.begin(), all.end(),
                     [](const Course& a, const Course& b) { return a.options.size() > b.options.size(); });
    return all.mid(0, count);
}

CourseMeeting meeting(int weekday, int start, int end)
{
    CourseMeeting m;
    m.weekday = weekday;
    m.startMinutes = start;
    m.endMinutes = end;
    return m;
}

// Six courses of eight sections, each section two meetings on a grid of fifteen blocks (five
// days, three times): most combinations clash.
QList<Course> clashingPick()
{
    QList<Course> courses;
    for (int i = 0; i < 6; ++i) {
        Course c;
        c.code = QStringLiteral("SYN %1").arg(i + 1, 3, 10, QChar(u'0'));
        c.title = QStringLiteral("Synthetic");
        for (int j = 0; j < 8; ++j) {
            CourseOption o;
            o.id = QString::number(j);
            o.instructor = QStringLiteral("Person, P%1").arg((i * 8 + j) % 13);
            const int slot = (i * 7 + j * 4) % 15;
            const int start = 540 + 120 * (slot / 5);
            o.meetings = {meeting(2 + slot % 5, start + 10 * (j % 3), start + 70),
                          meeting(2 + (slot + 2) % 5, start, start + 70)};
            c.options.append(o);
        }
        courses.append(c);
    }
    return courses;
}

// Seven courses of ten sections that never clash: 10^7 timetables, so the cap ends the search
// with nearly every step a complete timetable to score.
QList<Course> wideCappedPick()
{
    QList<Course> courses;
    for (int i = 0; i < 7; ++i) {
        Course c;
        c.code = QStringLiteral("CAP %1").arg(i + 1, 3, 10, QChar(u'0'));
        c.title = QStringLiteral("Wide");
        for (int j = 0; j < 10; ++j) {
            CourseOption o;
            o.id = QString::number(j);
            o.instructor = QStringLiteral("Person, P%1").arg(j);
            o.meetings = {meeting(2 + (i + j) % 5, 480 + 60 * i, 530 + 60 * i)};
            c.options.append(o);
        }
        courses.append(c);
    }
    return courses;
}

// Like the wide pick plus a last course that fits only rarely: most steps end one course short.
QList<Course> deepCappedPick()
{
    QList<Course> courses = wideCappedPick().mid(0, 6);
    Course last;
    last.code = QStringLiteral("CAP 999");
    last.title = QStringLiteral("Deep");
    for (int j = 0; j < 11; ++j) {
        CourseOption o;
        o.id = QString::number(j);
        for (int day = 3; day <= 6; ++day)
            for (int i = 0; i < 3; ++i)
                o.meetings.append(meeting(day, 480 + 60 * i + j, 530 + 60 * i));
        last.options.append(o);
    }
    courses.append(last);
    return courses;
}

// Input 4 with the rating snapshot's professors as instructors, as the catalog writes names.
QList<Course> ratedCappedPick()
{
    QList<Course> courses = wideCappedPick();
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    int next = 0;
    for (Course& c : courses) {
        for (CourseOption& o : c.options) {
            const QStringList parts = ratings[(next++ * 7) % ratings.size()].name.split(u' ');
            o.instructor = parts.last() + QStringLiteral(", ") + parts.first();
        }
    }
    return courses;
}

ScheduleRankingPreferences rankedWithMorning()
{
    ScheduleRankingPreferences p;
    p.preferredClassTime = PreferredClassTime::morning;
    p.penalizesLowRatedProfessors = true;
    return p;
}

// What many schedule makers do: walk the whole cartesian product, check every pair of chosen
// sections for a clash, score every valid combination, sort them all and keep the best 200.
ScheduleSearchResult naiveSolve(const QList<Course>& courses, const QDateTime& week,
                                const QList<TimeExclusion>& exclusions, const ScheduleRankingPreferences& ranking,
                                const QList<ProfessorRating>& ratings)
{
    QList<QList<CourseOption>> sections;
    for (const Course& c : courses) {
        QList<CourseOption> kept;
        for (const CourseOption& o : c.options) {
            bool blocked = false;
            for (const CourseMeeting& m : o.meetings)
                for (const TimeExclusion& e : exclusions)
                    blocked = blocked || (e.weekdays.contains(m.weekday) && e.startMinutes < m.endMinutes
                                          && m.startMinutes < e.endMinutes);
            if (!blocked)
                kept.append(o);
        }
        if (kept.isEmpty())
            return {};
        sections.append(kept);
    }
    const ProfessorRatingLookup lookup(ratings);
    QList<ScoredSchedule> all;
    QList<int> index(courses.size(), 0);
    qint64 found = 0;
    while (true) {
        QList<ScheduledCourseChoice> choices;
        for (qsizetype i = 0; i < courses.size(); ++i)
            choices.append({courses[i], sections[i][index[i]]});
        bool clash = false;
        for (qsizetype a = 0; a < choices.size() && !clash; ++a)
            for (qsizetype b = a + 1; b < choices.size() && !clash; ++b)
                for (const CourseMeeting& x : choices[a].option.meetings)
                    for (const CourseMeeting& y : choices[b].option.meetings)
                        clash = clash || (x.weekday == y.weekday && x.startMinutes < y.endMinutes
                                          && y.startMinutes < x.endMinutes);
        if (!clash) {
            ++found;
            std::stable_sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
                return platform::localizedStandardLess(a.course.code, b.course.code);
            });
            ScoredSchedule s;
            QStringList ids;
            QSet<int> days;
            for (const auto& c : choices) {
                ids.append(c.id());
                for (const auto& m : c.option.meetings)
                    days.insert(m.weekday);
            }
            s.id = ids.join("||");
            s.choices = choices;
            s.classDayCount = int(days.size());
            s.distributionScore = ScheduleSolver::distributionScore(choices);
            const ProfessorMetrics metrics =
                ScheduleSolver::professorMetrics(choices, lookup, ranking.lowProfessorRatingThreshold);
            s.averageProfessorRating = metrics.average;
            s.ratedProfessorCount = metrics.ratedCount;
            s.lowRatedCourseIDs = metrics.lowRatedCourseIDs;
            s.timePreferenceScore = ScheduleSolver::timePreferenceScore(choices, ranking);
            s.rankingScore = ScheduleSolver::rankingScore(s.distributionScore, metrics.score, s.timePreferenceScore,
                                                          !metrics.lowRatedCourseIDs.isEmpty(), ranking);
            all.append(std::move(s));
        }
        qsizetype i = 0;
        while (i < index.size() && ++index[i] == sections[i].size())
            index[i++] = 0;
        if (i == index.size())
            break;
    }
    std::stable_sort(all.begin(), all.end(),
                     [&](const auto& a, const auto& b) { return ScheduleSolver::isPreferred(a, b, ranking); });
    ScheduleSearchResult result;
    for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), ScheduleSolver::kResultLimit); ++i) {
        TimetableCandidate c;
        c.id = all[i].id;
        c.choices = all[i].choices;
        c.events = ScheduleSolver::makeEvents(c.choices, week);
        c.rankingScore = all[i].rankingScore;
        result.candidates.append(std::move(c));
    }
    result.wasLimited = found > ScheduleSolver::kResultLimit;
    return result;
}

enum Input { typical, busy5, busy8, clashing, wideCapped, deepCapped, wholeCatalog, catalogSeven, ratedCapped };

QList<Course> coursesFor(Input input)
{
    switch (input) {
    case typical: return typicalPick();
    case busy5: return busiestPick(5);
    case busy8: return busiestPick(8);
    case clashing: return clashingPick();
    case wideCapped: return wideCappedPick();
    case deepCapped: return deepCappedPick();
    case catalogSeven:
        return {catalogCourse("MUSI 040A"), catalogCourse("ENGR 006"), catalogCourse("DANC 015A"),
                catalogCourse("CPSC 021"), catalogCourse("MATH 039"), catalogCourse("MUSI 040B"),
                catalogCourse("MATH 015")};
    case ratedCapped: return ratedCappedPick();
    case wholeCatalog: {
        // Every catalog course that keeps a section outside the sleep blocks.
        QList<Course> out;
        const QList<TimeExclusion> sleep = TimeExclusion::defaultSleepPeriods();
        for (const Course& c : CourseCatalog::courses()) {
            for (const CourseOption& o : c.options) {
                bool blocked = false;
                for (const CourseMeeting& m : o.meetings)
                    for (const TimeExclusion& e : sleep)
                        blocked = blocked || (e.weekdays.contains(m.weekday) && e.startMinutes < m.endMinutes
                                              && m.startMinutes < e.endMinutes);
                if (!blocked) {
                    out.append(c);
                    break;
                }
            }
        }
        return out;
    }
    }
    return {};
}

// One more run outside the timing: heap allocations per kept timetable (the whole search's count
// divided by the timetables it returns) and the peak heap above the level before the search,
// its result included.
template <typename Run>
void reportHeap(benchmark::State& state, Run run)
{
    allocation_counter::Scope scope;
    qsizetype kept = 0;
    {
        const ScheduleSearchResult r = run();
        kept = r.candidates.size();
        state.counters["peak_KiB"] = double(scope.peakAboveStart()) / 1024.0;
    }
    state.counters["allocs"] = double(scope.allocationsSoFar());
    state.counters["allocs_per_kept"] = kept ? double(scope.allocationsSoFar()) / double(kept) : 0.0;

    // The same with every timetable's choices and events read, as a screen showing all of them
    // would: what building the lists on first read costs on top.
    allocation_counter::Scope readScope;
    {
        const ScheduleSearchResult r = run();
        qsizetype events = 0;
        for (const TimetableCandidate& c : r.candidates)
            events += c.choices.list().size() + c.events.list().size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["allocs_per_kept_read"] = kept ? double(readScope.allocationsSoFar()) / double(kept) : 0.0;
}

void BM_Solver(benchmark::State& state)
{
    const QList<Course> courses = coursesFor(Input(state.range(0)));
    const QList<TimeExclusion> sleep = TimeExclusion::defaultSleepPeriods();
    const ScheduleRankingPreferences prefs = rankedWithMorning();
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    qsizetype kept = 0;
    bool limited = false;
    for (auto _ : state) {
        const ScheduleSearchResult r = ScheduleSolver::solve(courses, weekStart(), sleep, prefs, ratings);
        kept = r.candidates.size();
        limited = r.wasLimited;
        benchmark::DoNotOptimize(r);
    }
    state.counters["candidates"] = double(kept);
    state.counters["limited"] = limited ? 1 : 0;
    reportHeap(state, [&] { return ScheduleSolver::solve(courses, weekStart(), sleep, prefs, ratings); });
}

void BM_Naive(benchmark::State& state)
{
    const QList<Course> courses = coursesFor(Input(state.range(0)));
    const QList<TimeExclusion> sleep = TimeExclusion::defaultSleepPeriods();
    const ScheduleRankingPreferences prefs = rankedWithMorning();
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    qsizetype kept = 0;
    for (auto _ : state) {
        const ScheduleSearchResult r = naiveSolve(courses, weekStart(), sleep, prefs, ratings);
        kept = r.candidates.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["candidates"] = double(kept);
    reportHeap(state, [&] { return naiveSolve(courses, weekStart(), sleep, prefs, ratings); });
}

// 64 random picks of five distinct catalog courses (fixed seed), as students pick them: most
// catalog courses have one or two sections. The counter is the time per pick.
void BM_SolverRandomCatalogPicks(benchmark::State& state)
{
    QRandomGenerator rng(2026);
    const QList<Course>& all = CourseCatalog::courses();
    QList<QList<Course>> picks;
    while (picks.size() < 64) {
        QList<Course> pick;
        while (pick.size() < 5) {
            const Course& c = all[rng.bounded(all.size())];
            if (!pick.contains(c))
                pick.append(c);
        }
        picks.append(pick);
    }
    const QList<TimeExclusion> sleep = TimeExclusion::defaultSleepPeriods();
    const ScheduleRankingPreferences prefs = rankedWithMorning();
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    qsizetype candidates = 0;
    for (auto _ : state) {
        candidates = 0;
        for (const QList<Course>& pick : picks) {
            const ScheduleSearchResult r = ScheduleSolver::solve(pick, weekStart(), sleep, prefs, ratings);
            candidates += r.candidates.size();
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["per_pick"] = benchmark::Counter(double(picks.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
    state.counters["mean_candidates"] = double(candidates) / double(picks.size());
}
BENCHMARK(BM_SolverRandomCatalogPicks)->Unit(benchmark::kMicrosecond);

// The stored timetable's meetings placed on the five weeks a month view shows: the typical pick,
// first section of each course. Counters per week placed.
void BM_MakeScheduleEventsMonth(benchmark::State& state)
{
    QList<ScheduledCourseChoice> choices;
    for (const Course& c : typicalPick())
        choices.append({c, c.options.first()});
    QList<QDateTime> weeks;
    for (int w = 0; w < 5; ++w)
        weeks.append(weekStart().addDays(7 * w));
    qsizetype events = 0;
    for (auto _ : state) {
        events = 0;
        for (const QDateTime& week : weeks) {
            const QList<ScheduleEvent> placed = makeScheduleEvents(choices, week);
            events += placed.size();
            benchmark::DoNotOptimize(placed);
        }
    }
    allocation_counter::Scope scope;
    for (const QDateTime& week : weeks)
        benchmark::DoNotOptimize(makeScheduleEvents(choices, week));
    state.counters["events_per_week"] = double(events) / double(weeks.size());
    state.counters["allocs_per_week"] = double(scope.allocationsSoFar()) / double(weeks.size());
    state.counters["per_week"] = benchmark::Counter(double(weeks.size()), benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MakeScheduleEventsMonth)->Unit(benchmark::kMicrosecond);

void inputNames(benchmark::internal::Benchmark* b)
{
    b->ArgName("input");
}

BENCHMARK(BM_Solver)->Apply(inputNames)->DenseRange(typical, ratedCapped)->Unit(benchmark::kMicrosecond);

void BM_SolverCappedPreferences(benchmark::State& state)
{
    const QList<Course> courses = coursesFor(Input(state.range(0)));
    const QList<TimeExclusion> sleep = TimeExclusion::defaultSleepPeriods();
    ScheduleRankingPreferences prefs = rankedWithMorning();
    if (state.range(1) == 1)
        prefs.isEnabled = false;
    else if (state.range(1) == 2)
        prefs = ScheduleRankingPreferences();
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    bool limited = false;
    for (auto _ : state) {
        const ScheduleSearchResult r = ScheduleSolver::solve(courses, weekStart(), sleep, prefs, ratings);
        limited = r.wasLimited;
        benchmark::DoNotOptimize(r);
    }
    state.counters["limited"] = limited ? 1 : 0;
}
BENCHMARK(BM_SolverCappedPreferences)
    ->ArgNames({"input", "prefs"})
    ->ArgsProduct({{wideCapped, deepCapped, ratedCapped}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);
// Left out for the naive walk: the eight busiest courses (about two minutes a run) and the capped
// picks (10^7 combinations).
BENCHMARK(BM_Naive)->Apply(inputNames)->Arg(typical)->Arg(busy5)->Arg(clashing)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qputenv("TZ", "America/New_York");
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
