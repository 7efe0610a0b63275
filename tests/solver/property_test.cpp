/*
 * Runs the solver and a plain reference search on the same generated input and requires equal
 * results. The generators draw courses, blocked times and preferences from a seeded generator, and
 * expectSame compares the two outcomes field by field. Three tests vary the courses: small
 * invented ones, invented ones with very many sections, and picks from the real catalog. Seeds are
 * fixed, so a failing round can be repeated, but adding or moving a draw changes the input of the
 * rounds after it.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "builder/professor_rating_catalog.h"
#include "catalog/course_catalog.h"
#include "reference_solver.h"
#include "solver_fixtures.h"

using namespace solverfixtures;

namespace {

// Random small picks: courses with a few sections on a coarse time grid (so ties, touching and
// overlapping meetings are common), instructors from a small pool, blocked times and preferences.
struct RandomInput {
    QList<Course> courses;
    QList<TimeExclusion> exclusions;
    ScheduleRankingPreferences prefs;
};

// Ratings run from 1.8 to 5.0, and one is exactly 2.5. That value can equal the random low-rating
// threshold, which exercises the strict comparison.
const QList<ProfessorRating>& ratingPool()
{
    static const QList<ProfessorRating> pool = {
        rating(1, "Ada Lovel", 4.2), rating(2, "Ben Ortiz", 2.1), rating(3, "Cy Park", 2.5),
        rating(4, "Dee Quinn", 3.3), rating(5, "Ed Ruiz", 1.8), rating(6, "Flo Smit", 5.0),
    };
    return pool;
}

RandomInput randomInput(QRandomGenerator& rng)
{
    // Some codes differ only in case or leading zeros, which puts the ordering of courses to the
    // test. A code can be drawn twice in one input; the numbered title then keeps the courses
    // apart.
    static const QStringList codes = {"CPSC 035", "CPSC 35", "MATH 9", "MATH 10", "ECON 001", "econ 001", "PHIL 001T", "BIOL 110"};
    // Covers empty text, Staff, two instructors in both separator styles, an initial that needs
    // the fallback key, and a name without a rating.
    static const QStringList instructors = {"", "Staff", "Lovel, Ada", "Ortiz, Ben / Park, Cy", "Quinn, Dee",
                                            "Ruiz, Ed", "Smit, F.", "Nobody, Known", "Park, Cy, Ruiz, Ed"};
    RandomInput in;
    // The upper bound of bounded is exclusive, here and below, so this gives one to five courses.
    const int courseCount = rng.bounded(1, 6);
    for (int c = 0; c < courseCount; ++c) {
        Course course;
        course.code = codes[rng.bounded(codes.size())];
        course.title = QStringLiteral("T%1").arg(c);
        // Section ids that are prefixes of one another, hold "|" or need composing.
        QStringList ids = {"1", "10", "100", "1|0", "1|", "2", "A", "a", QString::fromUtf8("e\u0301"), "Z9", "01", "1a"};
        const int sections = rng.bounded(1, 7);
        for (int s = 0; s < sections; ++s) {
            CourseOption o;
            // Taking the id out of the list keeps ids unique within a course. At most six are
            // taken from twelve, so the list cannot run out.
            o.id = ids.takeAt(rng.bounded(ids.size()));
            o.instructor = instructors[rng.bounded(instructors.size())];
            // Zero to three meetings. A section may have none, and its own meetings may overlap
            // one another.
            const int meetings = rng.bounded(0, 4);
            for (int m = 0; m < meetings; ++m) {
                // Starts lie on half hours from 420 to 1110 and lengths are 30, 60 or 90 minutes,
                // so many meetings share a start or touch end to start.
                const int start = 420 + 30 * rng.bounded(0, 24);
                o.meetings.append(meeting(rng.bounded(1, 8), start, start + 30 * rng.bounded(1, 4)));
            }
            course.options.append(o);
        }
        in.courses.append(course);
    }
    // About one input in three has a blocked time. Both weekday draws may give the same day.
    if (rng.bounded(3) == 0)
        in.exclusions.append(blocked({rng.bounded(1, 8), rng.bounded(1, 8)}, 420 + 30 * rng.bounded(0, 10), 900));
    // Zero is listed twice to make it more frequent, because a zero weight also switches off the
    // matching tie-break. The negative weight has to count as zero.
    const double weights[] = {0, 0, 10, 40, 60, -5, 100};
    in.prefs.isEnabled = rng.bounded(4) != 0;
    in.prefs.distributionWeight = weights[rng.bounded(7)];
    in.prefs.professorRatingWeight = weights[rng.bounded(7)];
    in.prefs.timePreferenceWeight = weights[rng.bounded(7)];
    in.prefs.preferredClassTime = kAllPreferredClassTimes[size_t(rng.bounded(3))];
    // A start of 720 equals the default end of the morning, which leaves an empty window and so
    // the neutral time score.
    in.prefs.morningStartMinutes = rng.bounded(2) ? 480 : 720;
    in.prefs.penalizesLowRatedProfessors = rng.bounded(2);
    in.prefs.lowProfessorRatingThreshold = 2.0 + 0.5 * rng.bounded(0, 4);
    return in;
}

// The ASSERT checks return from this helper alone, not from the test that called it, so callers
// must ask HasFatalFailure afterwards and stop themselves.
void expectSame(const ScheduleSearchResult& got, const reference::Result& want, int round)
{
    ASSERT_EQ(got.candidates.size(), want.kept.size()) << "round " << round;
    EXPECT_EQ(got.wasLimited, want.wasLimited) << "round " << round;
    for (qsizetype i = 0; i < got.candidates.size(); ++i) {
        const TimetableCandidate& g = got.candidates[i];
        const ScoredSchedule& w = want.kept[i];
        // A different id means a different timetable at this rank, and comparing the remaining
        // fields would only add noise.
        ASSERT_EQ(g.id, w.id) << "round " << round << " at " << i;
        // Scores are compared exactly, without a tolerance. This works only while the solver and
        // the reference add and divide their doubles in ways that round alike.
        EXPECT_EQ(g.rankingScore, w.rankingScore) << "round " << round;
        EXPECT_EQ(g.distributionScore, w.distributionScore) << "round " << round;
        EXPECT_EQ(g.timePreferenceScore, w.timePreferenceScore) << "round " << round;
        EXPECT_EQ(g.averageProfessorRating, w.averageProfessorRating) << "round " << round;
        EXPECT_EQ(g.ratedProfessorCount, w.ratedProfessorCount) << "round " << round;
        EXPECT_EQ(g.lowRatedCourseIDs, w.lowRatedCourseIDs) << "round " << round;
        ASSERT_EQ(g.choices.size(), w.choices.size());
        for (qsizetype k = 0; k < g.choices.size(); ++k)
            EXPECT_EQ(g.choices[k].id(), w.choices[k].id());
        // The events are the week's placement of the choices, each with an identifier of its own.
        const QList<ScheduleEvent> placed = ScheduleSolver::makeEvents(g.choices, monday());
        ASSERT_EQ(g.events.size(), placed.size());
        for (qsizetype e = 0; e < placed.size(); ++e) {
            EXPECT_EQ(g.events[e].option.id, placed[e].option.id);
            EXPECT_EQ(g.events[e].meeting, placed[e].meeting);
            EXPECT_EQ(g.events[e].start, placed[e].start);
            EXPECT_EQ(g.events[e].durationMinutes, placed[e].durationMinutes);
            // Event ids are not compared with those of the fresh placement; they have to be
            // present and differ from the neighbour's.
            EXPECT_FALSE(g.events[e].id.isNull());
            if (e > 0) {
                EXPECT_NE(g.events[e].id, g.events[e - 1].id);
            }
        }
    }
}

// Random picks of catalog courses: mostly from those with several sections, so that picks clash.
RandomInput randomCatalogPick(QRandomGenerator& rng)
{
    static const QList<Course> several = [] {
        QList<Course> out;
        for (const Course& c : CourseCatalog::courses())
            if (c.options.size() > 1)
                out.append(c);
        return out;
    }();
    const QList<Course>& all = CourseCatalog::courses();
    // Only the preferences of this input are kept: its courses are cleared here and its blocked
    // times are replaced at the end.
    RandomInput in = randomInput(rng);
    in.courses.clear();
    const int count = rng.bounded(1, 7);
    // Repeated courses are drawn again, so the loop ends only if the catalog holds at least as
    // many different courses as asked for, which is up to six.
    while (in.courses.size() < count) {
        // Three draws in four come from the courses with several sections, the rest from the whole
        // catalog.
        const Course& c = rng.bounded(4) ? several[rng.bounded(several.size())] : all[rng.bounded(all.size())];
        if (!in.courses.contains(c))
            in.courses.append(c);
    }
    in.exclusions = rng.bounded(2) ? TimeExclusion::defaultSleepPeriods() : QList<TimeExclusion>{};
    return in;
}

TEST(ScheduleSearchProperty, MatchesAPlainSearchOnRandomPicks)
{
    QRandomGenerator rng(20260914);
    for (int round = 0; round < 400; ++round) {
        const RandomInput in = randomInput(rng);
        const ScheduleSearchResult got =
            ScheduleSolver::solve(in.courses, monday(), in.exclusions, in.prefs, ratingPool());
        expectSame(got, reference::solve(in.courses, in.exclusions, in.prefs, ratingPool()), round);
        // Stops at the first round that fails fatally instead of reporting the same difference
        // hundreds of times.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Courses with more sections than one machine word holds, so the sections left open for a later
// course span several words; the small picks above never get there.
TEST(ScheduleSearchProperty, MatchesAPlainSearchWithManySectionsPerCourse)
{
    QRandomGenerator rng(65);
    for (int round = 0; round < 8; ++round) {
        RandomInput in = randomInput(rng);
        in.courses.clear();
        const int courseCount = rng.bounded(2, 4);
        for (int c = 0; c < courseCount; ++c) {
            // The namespace is needed: the new variable is already in scope in its own initializer
            // and hides the function of the same name.
            Course course = solverfixtures::course(QStringLiteral("WIDE %1").arg(c), {});
            // The first two courses get 60 to 139 sections, the third at most four. That bounds
            // the combinations at 139 × 139 × 4 = 77,284.
            const int sections = c == 2 ? rng.bounded(1, 5) : rng.bounded(60, 140);
            for (int s = 0; s < sections; ++s) {
                // Four start hours on three weekdays make just twelve slots, so with 60 or more
                // sections many share one and clash.
                const int start = 480 + 60 * rng.bounded(0, 4);
                // Sections 0, 4, 8 and so on have a rated instructor and the others none, which
                // leaves many equal scores for the later tie-breaks and the ids to settle.
                course.options.append(section(QString::number(s), {meeting(rng.bounded(2, 5), start, start + 60)},
                                              s % 4 ? QString() : QStringLiteral("Lovel, Ada")));
            }
            in.courses.append(course);
        }
        const ScheduleSearchResult got =
            ScheduleSolver::solve(in.courses, monday(), in.exclusions, in.prefs, ratingPool());
        expectSame(got, reference::solve(in.courses, in.exclusions, in.prefs, ratingPool()), round);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(ScheduleSearchProperty, MatchesAPlainSearchOnRandomCatalogPicks)
{
    QRandomGenerator rng(1494);
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    int withChoice = 0;
    int withRatings = 0;
    for (int round = 0; round < 150; ++round) {
        const RandomInput in = randomCatalogPick(rng);
        const ScheduleSearchResult got = ScheduleSolver::solve(in.courses, monday(), in.exclusions, in.prefs, ratings);
        expectSame(got, reference::solve(in.courses, in.exclusions, in.prefs, ratings), round);
        if (::testing::Test::HasFatalFailure())
            return;
        // Counts the rounds with at least two timetables, where there is an order to check.
        withChoice += got.candidates.size() > 1 ? 1 : 0;
        withRatings += !got.candidates.isEmpty() && got.candidates.first().ratedProfessorCount > 0 ? 1 : 0;
    }
    // The picks must exercise the ordering and the rating lookup, not only empty results.
    EXPECT_GT(withChoice, 40);
    EXPECT_GT(withRatings, 40);
}

}  // namespace
