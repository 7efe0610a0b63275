/*
 * Tests the solver's scoring functions one at a time, with inputs small enough to work out by
 * hand. The first three cover the partial scores for weekday spread, time of day and instructors;
 * the next combines such scores with weights and the penalty. The last two cover the order of
 * finished timetables, down to the comparison of ids that settles complete ties. Most expected
 * values are written as the formula itself, because they are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "solver_fixtures.h"

using namespace solverfixtures;

namespace {

// Makes one course per inner list, with a single section that meets from 540 to 600 on the given
// weekdays. Courses may overlap in time, since the spread looks only at days.
QList<ScheduledCourseChoice> coursesMeeting(const QList<QList<int>>& weekdaysPerCourse)
{
    QList<ScheduledCourseChoice> out;
    int n = 0;
    for (const QList<int>& days : weekdaysPerCourse) {
        CourseOption option = section("A", {});
        for (int d : days)
            option.meetings.append(meeting(d, 540, 600));
        // Pads the number to three digits, as in "TEST 001", so each course has its own code.
        Course c = course(QStringLiteral("TEST %1").arg(++n, 3, 10, QChar(u'0')), {});
        c.options = {option};
        out.append(choice(c));
    }
    return out;
}

TEST(ScheduleScoring, DistributionOverMondayToFriday)
{
    struct Case {
        QList<QList<int>> days;
        double expected;
    };
    // Working for the second case: Tuesday and Thursday hold 2 each, the total is 4 and the mean
    // 0.8. The deviation is 2 × 1.2 + 3 × 0.8 = 4.8, and 1 − 4.8 / 6.4 = 0.25.
    const QList<Case> cases = {
        {{{2, 4, 6}, {2, 4, 6}, {2, 4, 6}}, 0.5},  // 3,0,3,0,3: deviation 7.2 of 9
        {{{3, 5}, {3, 5}}, 0.25},
        {{{2, 3, 4, 5, 6}}, 1.0},
        {{{1, 7}, {7}}, 0.0},          // weekends count nowhere
        {{{}}, 0.0},                   // no meetings
        {{}, 0.0},                     // no courses
        {{{2, 2, 2}}, 0.0},            // one day, counted once
        {{{2}, {3}}, 0.25},
    };
    for (const Case& c : cases)
        // Near: one day alone gives 1 − 1.6000000000000003 ÷ 1.6 by the formula, a hair above 0.
        EXPECT_NEAR(ScheduleSolver::distributionScore(coursesMeeting(c.days)), c.expected, 1e-12) << c.days.size();
}

TEST(ScheduleScoring, TimeOfDayShare)
{
    ScheduleRankingPreferences prefs;
    // Two meetings of 120 and 60 minutes, 180 in all. The morning window takes the last 60 of the
    // first and the whole of the second, hence 120 / 180 below.
    const Course a = course("A 001", {section("1", {meeting(2, 420, 540), meeting(4, 600, 660)})});
    const QList<ScheduledCourseChoice> choices = {choice(a)};
    EXPECT_EQ(ScheduleSolver::timePreferenceScore(choices, prefs), 0.5);  // no preference

    prefs.preferredClassTime = PreferredClassTime::morning;  // 480–720
    EXPECT_EQ(ScheduleSolver::timePreferenceScore(choices, prefs), 120.0 / 180.0);
    prefs.preferredClassTime = PreferredClassTime::afternoon;  // 720–1020
    EXPECT_EQ(ScheduleSolver::timePreferenceScore(choices, prefs), 0.0);

    prefs.preferredClassTime = PreferredClassTime::morning;
    prefs.morningStartMinutes = 720;
    prefs.morningEndMinutes = 480;
    EXPECT_EQ(ScheduleSolver::timePreferenceScore(choices, prefs), 0.5);  // empty window

    // Resets the window as well; the reversed one from the case above would give 0.5 by itself and
    // hide what is tested next.
    prefs = {};
    prefs.preferredClassTime = PreferredClassTime::morning;
    const Course reversed = course("B 001", {section("1", {meeting(2, 600, 540)})});
    EXPECT_EQ(ScheduleSolver::timePreferenceScore({choice(reversed)}, prefs), 0.5);  // no class minutes
}

TEST(ScheduleScoring, ProfessorMetrics)
{
    const ProfessorRatingLookup lookup({rating(1, "Four Rated", 4.0), rating(2, "Low Rated", 2.5),
                                        rating(3, "Lower Rated", 2.4)});
    // Two instructors, one without a rating: the unknown one counts 0.5 in the score but is left
    // out of the average and the rated count.
    const Course mixed = course("A 001", {section("1", {}, "Unknown, Person / Rated, Four")}, "Mixed");
    const Course again = course("B 001", {section("1", {}, "Rated, Four")}, "Again");
    const Course edge = course("C 001", {section("1", {}, "Rated, Low")}, "Edge");
    const Course staff = course("D 001", {section("1", {}, "Staff")}, "Staff");
    const Course lower = course("E 001", {section("1", {}, "Rated, Lower")}, "Lower");

    const ProfessorMetrics one = ScheduleSolver::professorMetrics({choice(mixed)}, lookup, 2.5);
    EXPECT_EQ(one.score, (0.5 + 4.0 / 5.0) / 2.0);
    EXPECT_EQ(one.average, 4.0);
    EXPECT_EQ(one.ratedCount, 1);

    // One instructor teaching two courses counts once in the average, each course once in the score.
    const ProfessorMetrics all = ScheduleSolver::professorMetrics(
        {choice(mixed), choice(again), choice(edge), choice(staff), choice(lower)}, lookup, 2.5);
    // The brackets follow the running sum over the courses in the order given. Exact comparison
    // needs this, as another grouping of the same doubles may round differently.
    EXPECT_EQ(all.score, (((((0.5 + 0.8) / 2.0 + 0.8) + 0.5) + 0.5) + 2.4 / 5.0) / 5.0);
    EXPECT_EQ(all.ratedCount, 3);
    EXPECT_EQ(all.average, ((4.0 + 2.5) + 2.4) / 3.0);
    EXPECT_EQ(all.lowRatedCourseIDs, QSet<QString>{"E 001|Lower"});  // equal to the threshold is not low

    // No courses at all give the neutral score and no average, not an average of zero.
    const ProfessorMetrics none = ScheduleSolver::professorMetrics({}, lookup, 2.5);
    EXPECT_EQ(none.score, 0.5);
    EXPECT_FALSE(none.average.has_value());
    EXPECT_EQ(ScheduleSolver::professorMetrics({choice(staff)}, lookup, 2.5).score, 0.5);
}

TEST(ScheduleScoring, RankingScoreWeightsAndPenalty)
{
    ScheduleRankingPreferences p;  // 60 / 40 / 50, no preferred time
    // The arguments are the distribution, professor and time scores. Here 0.7 × 40 + 0.5 × 60 =
    // 58, divided by 100; the time weight of 50 is left out of the divisor too, as no time is
    // preferred.
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, false, p), ((0.7 * 40 + 0.5 * 60) + 0.9 * 0) / 100.0);
    p.preferredClassTime = PreferredClassTime::afternoon;
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, false, p), ((0.7 * 40 + 0.5 * 60) + 0.9 * 50) / 150.0);
    // The penalty needs both this preference and a low-rated course: with the flag false, the last
    // of these checks gives the full score again.
    p.penalizesLowRatedProfessors = true;
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, true, p),
              ((0.7 * 40 + 0.5 * 60) + 0.9 * 50) / 150.0 * 0.25);
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, false, p), ((0.7 * 40 + 0.5 * 60) + 0.9 * 50) / 150.0);

    p.distributionWeight = -10;  // counts as 0
    // The ignored weight leaves the divisor as well: (28 + 45) / 90.
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, false, p), ((0.7 * 40 + 0.5 * 0) + 0.9 * 50) / 90.0);
    p.distributionWeight = 0;
    p.professorRatingWeight = 0;
    p.timePreferenceWeight = 0;
    // With all weights at zero the score is defined as 0 instead of a division by zero.
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, true, p), 0.0);

    // Weights from a damaged store fall back to their defaults instead of making NaN scores.
    ScheduleRankingPreferences broken;
    broken.distributionWeight = std::numeric_limits<double>::quiet_NaN();
    broken.professorRatingWeight = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ScheduleSolver::rankingScore(0.5, 0.7, 0.9, false, broken),
              ScheduleSolver::rankingScore(0.5, 0.7, 0.9, false, ScheduleRankingPreferences{}));
    // Each weight is finite, but their sum is beyond the range of a double. The result is only
    // required not to be NaN.
    broken.distributionWeight = 1e308;
    broken.professorRatingWeight = 1e308;
    EXPECT_FALSE(std::isnan(ScheduleSolver::rankingScore(1, 1, 1, false, broken)));
}

TEST(ScheduleScoring, PreferenceOrder)
{
    // Builds a timetable from the compared fields alone; the choices stay empty, because the order
    // does not look at them.
    auto scored = [](QString id, double rank, double dist, std::optional<double> avg, double time, int days) {
        ScoredSchedule s;
        s.id = std::move(id);
        s.rankingScore = rank;
        s.distributionScore = dist;
        s.averageProfessorRating = avg;
        s.timePreferenceScore = time;
        s.classDayCount = days;
        return s;
    };
    ScheduleRankingPreferences on;
    on.preferredClassTime = PreferredClassTime::morning;
    ScheduleRankingPreferences off = on;
    off.isEnabled = false;
    ScheduleRankingPreferences zero = on;
    zero.distributionWeight = zero.professorRatingWeight = zero.timePreferenceWeight = 0;
    ScheduleRankingPreferences noTime = on;
    noTime.preferredClassTime = PreferredClassTime::none;

    struct Case {
        const char* what;
        ScoredSchedule a, b;
        // Points to one of the four local preference sets above, which must outlive the cases.
        const ScheduleRankingPreferences* prefs;
        bool aFirst;
    };
    // In most cases the winner is worse on the criteria that come later, often with the later id
    // too, so that no other step could give the expected answer. In the zero-weight case, b is
    // better on all the tie-breaks and still loses to the id.
    const QList<Case> cases = {
        {"higher ranking score", scored("b", 0.6, 0, {}, 0, 5), scored("a", 0.5, 1, 5.0, 1, 1), &on, true},
        {"distribution breaks a tie", scored("b", 0.5, 0.6, {}, 0, 5), scored("a", 0.5, 0.5, 5.0, 1, 1), &on, true},
        {"no rating counts 2.5", scored("b", 0.5, 0.5, {}, 0, 5), scored("a", 0.5, 0.5, 2.4, 1, 1), &on, true},
        {"then the time score", scored("b", 0.5, 0.5, 2.5, 0.7, 5), scored("a", 0.5, 0.5, {}, 0.6, 1), &on, true},
        {"time step off without a preferred time", scored("b", 0.5, 0.5, 2.5, 0.7, 5),
         scored("a", 0.5, 0.5, {}, 0.6, 1), &noTime, false},
        {"then the id", scored("a", 0.5, 0.5, {}, 0.6, 5), scored("b", 0.5, 0.5, {}, 0.6, 1), &on, true},
        {"zero weights remove the tie-breaks", scored("a", 0, 0.1, 1.0, 0.1, 5), scored("b", 0, 0.9, 5.0, 0.9, 1),
         &zero, true},
        {"ranking off: fewer days", scored("z", 0.1, 0, {}, 0, 4), scored("a", 0.9, 1, 5.0, 1, 5), &off, true},
        {"ranking off: then id", scored("CPSC 035|X|1", 0.1, 0, {}, 0, 4), scored("CPSC 035|X|10", 0.9, 1, 5.0, 1, 4),
         &off, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScheduleSolver::isPreferred(c.a, c.b, *c.prefs), c.aFirst) << c.what;
        // Swapping the two must flip the answer; both being preferred, or neither, would break
        // sorting.
        EXPECT_EQ(ScheduleSolver::isPreferred(c.b, c.a, *c.prefs), !c.aFirst) << c.what;
    }
    // Nothing may come before itself, a condition the standard sort places on its comparison.
    const ScoredSchedule same = scored("x", 0.5, 0.5, {}, 0.5, 3);
    EXPECT_FALSE(ScheduleSolver::isPreferred(same, same, on));
    EXPECT_FALSE(ScheduleSolver::isPreferred(same, same, off));
}

// The order must not depend on the locale, or equal scores would be listed differently from one
// machine to another.
TEST(ScheduleScoring, IdentifierOrderIsCodePointOrderAfterComposition)
{
    EXPECT_LT(ScheduleSolver::compareIdentifiers("B", "a"), 0);  // not locale-aware: capitals first
    EXPECT_LT(ScheduleSolver::compareIdentifiers("A|1", "A|10"), 0);
    // Digits compare one by one, not as a number: "1" is before "9", so 10 precedes 9.
    EXPECT_LT(ScheduleSolver::compareIdentifiers("A|10", "A|9"), 0);
    EXPECT_EQ(ScheduleSolver::compareIdentifiers(QString::fromUtf8("e\u0301"), QString::fromUtf8("\u00e9")), 0);
    // A character beyond the basic plane sorts after U+FFFD, although its UTF-16 units are smaller.
    EXPECT_GT(ScheduleSolver::compareIdentifiers(QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFFFD")), 0);
}

}  // namespace
