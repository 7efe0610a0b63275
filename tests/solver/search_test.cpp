#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>

#include "reference_solver.h"
#include "solver_fixtures.h"

using namespace solverfixtures;

namespace {

ScheduleSearchResult solve(const QList<Course>& courses, const QList<TimeExclusion>& exclusions = {},
                           const ScheduleRankingPreferences& prefs = {},
                           const QList<ProfessorRating>& ratings = {})
{
    return ScheduleSolver::solve(courses, monday(), exclusions, prefs, ratings);
}

QStringList ids(const ScheduleSearchResult& r)
{
    QStringList out;
    for (const auto& c : r.candidates)
        out.append(c.id);
    return out;
}

// A course with `count` sections that never meet, so every combination is conflict-free.
Course freeCourse(const QString& code, int count)
{
    Course c = course(code, {});
    for (int i = 0; i < count; ++i)
        c.options.append(section(QString::number(i), {}));
    return c;
}

TEST(ScheduleSearch, EmptyPickGivesOneEmptyTimetable)
{
    const ScheduleSearchResult r = solve({});
    ASSERT_EQ(r.candidates.size(), 1);
    EXPECT_EQ(r.candidates[0].id, "");
    EXPECT_TRUE(r.candidates[0].choices.isEmpty());
    EXPECT_TRUE(r.candidates[0].events.isEmpty());
    EXPECT_EQ(r.candidates[0].summary(), "0 class days");
    EXPECT_FALSE(r.wasLimited);
}

TEST(ScheduleSearch, BlockedTimesRemoveSectionsThatOverlapThem)
{
    const Course early = course("A 001", {section("1", {meeting(2, 420, 470)}), section("2", {meeting(3, 450, 540)})});
    const Course free = freeCourse("B 001", 3);
    // Every section of one course inside the sleep hours empties the whole result, not limited.
    const ScheduleSearchResult allBlocked = solve({early, free}, TimeExclusion::defaultSleepPeriods());
    EXPECT_TRUE(allBlocked.candidates.isEmpty());
    EXPECT_FALSE(allBlocked.wasLimited);

    // A blocked time that ends where a class starts does not touch it; other weekdays do not count.
    const Course atEight = course("C 001", {section("1", {meeting(2, 480, 530)}), section("2", {meeting(2, 479, 530)}),
                                            section("3", {meeting(4, 300, 330)})});
    const ScheduleSearchResult r = solve({atEight}, {blocked({2, 3}, 0, 480)});
    EXPECT_EQ(ids(r), (QStringList{"C 001|Course|1", "C 001|Course|3"}));
}

TEST(ScheduleSearch, OverlapRules)
{
    const Course first = course("A 001", {section("1", {meeting(2, 540, 600)})});
    const Course touching = course("B 001", {section("1", {meeting(2, 600, 660)})});
    const Course overlapping = course("C 001", {section("1", {meeting(2, 599, 660)})});
    const Course otherDay = course("D 001", {section("1", {meeting(3, 540, 600)})});
    const Course selfOverlap = course("E 001", {section("1", {meeting(4, 540, 600), meeting(4, 550, 610)})});
    const Course noMeetings = course("F 001", {section("1", {})});

    EXPECT_EQ(solve({first, touching}).candidates.size(), 1);
    const ScheduleSearchResult clash = solve({first, overlapping});
    EXPECT_TRUE(clash.candidates.isEmpty());
    EXPECT_FALSE(clash.wasLimited);
    EXPECT_EQ(solve({first, otherDay, selfOverlap, noMeetings}).candidates.size(), 1);
}

TEST(ScheduleSearch, KeepsTheBest200AndSaysWhenItFoundMore)
{
    const ScheduleSearchResult exact = solve({freeCourse("A 001", 20), freeCourse("B 001", 10)});
    EXPECT_EQ(exact.candidates.size(), 200);
    EXPECT_FALSE(exact.wasLimited);
    const ScheduleSearchResult more = solve({freeCourse("A 001", 201)});
    EXPECT_EQ(more.candidates.size(), 200);
    EXPECT_TRUE(more.wasLimited);
    // With everything tied, ids decide: code-point order, so "10" before "9".
    EXPECT_EQ(more.candidates.first().id, "A 001|Course|0");
    EXPECT_EQ(more.candidates[2].id, "A 001|Course|10");
}

TEST(ScheduleSearch, StopsAtTheNodeCapWithTheBestFoundSoFar)
{
    // Seven courses of ten sections that never clash among the first six, so the walk is far
    // larger than the cap; the last course fits only after Monday picks of the first three, so
    // most of the walk ends one step before a complete timetable.
    QList<Course> courses;
    for (int i = 0; i < 6; ++i) {
        Course c = course(QStringLiteral("CAP %1").arg(i + 1, 3, 10, QChar(u'0')), {});
        for (int j = 0; j < 10; ++j)
            c.options.append(section(QString::number(j), {meeting(2 + (i + j) % 5, 480 + 60 * i, 530 + 60 * i)},
                                     j % 3 ? QStringLiteral("Prof, P%1").arg(j) : QString()));
        courses.append(c);
    }
    Course last = course("CAP 999", {});
    for (int j = 0; j < 11; ++j) {
        CourseOption o = section(QString::number(j), {}, QStringLiteral("Prof, P%1").arg(j % 5));
        for (int day = 3; day <= 6; ++day)
            for (int i = 0; i < 3; ++i)
                o.meetings.append(meeting(day, 480 + 60 * i + j, 530 + 60 * i));
        last.options.append(o);
    }
    courses.append(last);
    const QList<ProfessorRating> ratings = {rating(1, "P1 Prof", 4.5), rating(2, "P2 Prof", 2.0), rating(4, "P4 Prof", 3.0)};
    ScheduleRankingPreferences prefs;
    prefs.preferredClassTime = PreferredClassTime::morning;
    const ScheduleSearchResult r = solve(courses, {}, prefs, ratings);
    const reference::Result expected = reference::solve(courses, {}, prefs, ratings);
    EXPECT_TRUE(r.wasLimited);
    EXPECT_GT(expected.found, 200);
    ASSERT_EQ(r.candidates.size(), expected.kept.size());
    for (qsizetype i = 0; i < r.candidates.size(); ++i) {
        EXPECT_EQ(r.candidates[i].id, expected.kept[i].id) << i;
        EXPECT_EQ(r.candidates[i].rankingScore, expected.kept[i].rankingScore) << i;
    }
}

TEST(ScheduleSearch, CapCountsEveryStepExactly)
{
    // Six courses of ten sections without meetings, listed "9" … "0": the walk finds timetables in
    // ascending order of their sections, so each one found has a smaller id than the one before,
    // and with ranking off the kept 200 are exactly the last 200 found before the cap. One step
    // more or less would shift them.
    QList<Course> courses;
    for (int i = 0; i < 6; ++i) {
        Course c = course(QStringLiteral("CAP %1").arg(i + 1, 3, 10, QChar(u'0')), {});
        for (int j = 9; j >= 0; --j)
            c.options.append(section(QString::number(j), {}));
        courses.append(c);
    }
    // Count the walk's steps as the rules do: every entry is a step, complete timetables included.
    int steps = 0;
    int found = 0;
    bool stopped = false;
    std::function<void(int)> walk = [&](int depth) {
        if (stopped)
            return;
        if (steps >= ScheduleSolver::kNodeLimit) {
            stopped = true;
            return;
        }
        ++steps;
        if (depth == 6) {
            ++found;
            return;
        }
        for (int j = 0; j < 10 && !stopped; ++j)
            walk(depth + 1);
    };
    walk(0);
    auto idOfLeaf = [](int leaf) {
        QStringList pieces;
        for (int depth = 5; depth >= 0; --depth) {
            pieces.prepend(QStringLiteral("CAP %1|Course|%2").arg(depth + 1, 3, 10, QChar(u'0')).arg(9 - leaf % 10));
            leaf /= 10;
        }
        return pieces.join("||");
    };
    QStringList expected;
    for (int leaf = found - 1; leaf >= found - 200; --leaf)
        expected.append(idOfLeaf(leaf));

    ScheduleRankingPreferences off;
    off.isEnabled = false;
    const ScheduleSearchResult r = solve(courses, {}, off);
    EXPECT_TRUE(r.wasLimited);
    EXPECT_EQ(ids(r), expected);
}

TEST(ScheduleSearch, CancelledBeforeTheFirstStepReturnsNothing)
{
    std::atomic<bool> cancelled{true};
    const ScheduleSearchResult r = ScheduleSolver::solve({freeCourse("A 001", 3)}, monday(), {}, {}, {}, &cancelled);
    EXPECT_TRUE(r.candidates.isEmpty());
    EXPECT_TRUE(r.wasLimited);
}

TEST(ScheduleSearch, ChoicesFollowCourseCodeOrderWhateverTheSearchOrder)
{
    // "CPSC 100" has fewer sections, so it is searched first; the timetable still lists the
    // courses by code, with numbers compared by value.
    const Course big = course("CPSC 100", {section("1", {meeting(2, 540, 600)})}, "Big");
    const Course small = course("CPSC 20", {section("1", {meeting(3, 540, 600)}), section("2", {meeting(4, 540, 600)})},
                                "Small");
    const ScheduleSearchResult r = solve({big, small});
    ASSERT_EQ(r.candidates.size(), 2);
    EXPECT_EQ(r.candidates[0].choices[0].course.code, "CPSC 20");
    EXPECT_EQ(r.candidates[0].id.section("||", 0, 0), "CPSC 20|Small|" + r.candidates[0].choices[0].option.id);
    EXPECT_EQ(r.candidates[0].events.size(), 2);
    EXPECT_EQ(r.candidates[0].events[0].course.code, "CPSC 20");
}

// Timetables share their sections and placed meetings with the rest of the result; what each one
// reads must still be its own: events with identifiers unique across the whole result and the
// same at every read (and in every copy), and lists that a caller may replace.
TEST(ScheduleSearch, TimetablesReadTheirOwnEventsFromSharedParts)
{
    const Course a = course("A 001", {section("1", {meeting(2, 540, 600), meeting(4, 540, 600)}),
                                      section("2", {meeting(3, 540, 600), meeting(5, 540, 600)})});
    const Course b = course("B 001", {section("1", {meeting(2, 600, 660)}), section("2", {meeting(6, 600, 660)}),
                                      section("3", {meeting(9, 600, 660)})});
    const ScheduleSearchResult r = solve({a, b});
    ASSERT_EQ(r.candidates.size(), 6);
    QSet<QUuid> seen;
    for (const TimetableCandidate& c : r.candidates) {
        const QList<ScheduleEvent> first = c.events;
        const TimetableCandidate copy = c;
        EXPECT_EQ(c.events.size(), ScheduleSolver::makeEvents(c.choices, monday()).size());
        for (qsizetype e = 0; e < first.size(); ++e) {
            EXPECT_EQ(copy.events[e].id, first[e].id);
            EXPECT_EQ(first[e].id.version(), QUuid::Random);
            EXPECT_FALSE(seen.contains(first[e].id));
            seen.insert(first[e].id);
        }
    }
    TimetableCandidate edited = r.candidates[0];
    edited.choices.append(choice(b));
    EXPECT_EQ(edited.choices.size(), 3);
    EXPECT_EQ(r.candidates[0].choices.size(), 2);
    edited.events.clear();
    EXPECT_TRUE(edited.events.isEmpty());
    EXPECT_FALSE(r.candidates[0].events.isEmpty());
}

// A timetable's meetings are placed only when first read, by the same wall-clock rule as the
// planner's week: on the November change a Sunday 10:00 class stays at 10:00, and one in the
// repeated hour takes its first occurrence.
TEST(ScheduleSearch, TimetableMeetingsKeepTheWallClockOnADaylightSavingWeek)
{
    const QDateTime week(QDate(2026, 10, 26), QTime(0, 0));
    const Course a = course("A 001", {section("1", {meeting(1, 600, 660), meeting(1, 90, 120)}),
                                      section("2", {meeting(2, 600, 660)})});
    const Course b = course("B 001", {section("1", {meeting(1, 600, 630)}), section("2", {meeting(3, 90, 150)})});
    const ScheduleSearchResult r = ScheduleSolver::solve({a, b}, week, {}, {}, {});
    ASSERT_EQ(r.candidates.size(), 3);
    for (const TimetableCandidate& c : r.candidates) {
        const QList<ScheduleEvent> placed = makeScheduleEvents(c.choices, week);
        ASSERT_EQ(c.events.size(), placed.size()) << c.id.toStdString();
        for (qsizetype e = 0; e < placed.size(); ++e) {
            EXPECT_EQ(c.events[e].start, placed[e].start) << c.id.toStdString() << " " << e;
            EXPECT_EQ(c.events[e].start.time(), QTime(placed[e].meeting.startMinutes / 60, placed[e].meeting.startMinutes % 60));
        }
    }
    const auto sunday = std::find_if(r.candidates.begin(), r.candidates.end(), [](const TimetableCandidate& c) {
        return c.id == "A 001|Course|1||B 001|Course|2";
    });
    ASSERT_NE(sunday, r.candidates.end());
    EXPECT_EQ(sunday->events[0].start.offsetFromUtc(), -5 * 3600);  // 10:00, after the change
    EXPECT_EQ(sunday->events[1].start.offsetFromUtc(), -4 * 3600);  // 01:30, its first occurrence
}

TEST(ScheduleSearch, RankingOffOrdersByFewerClassDaysThenId)
{
    const Course a = course("A 001", {section("1", {meeting(2, 540, 600), meeting(3, 540, 600)}),
                                      section("2", {meeting(2, 600, 660)}), section("3", {meeting(2, 660, 720)})});
    const Course b = course("B 001", {section("1", {meeting(4, 540, 600)}), section("2", {meeting(2, 540, 600)})});
    ScheduleRankingPreferences off;
    off.isEnabled = false;
    const ScheduleSearchResult r = solve({a, b}, {}, off);
    EXPECT_EQ(ids(r), (QStringList{"A 001|Course|2||B 001|Course|2", "A 001|Course|3||B 001|Course|2",
                                   "A 001|Course|2||B 001|Course|1", "A 001|Course|3||B 001|Course|1",
                                   "A 001|Course|1||B 001|Course|1"}));
    // Ranked, the Monday-only timetables come last for their poor spread.
    const ScheduleSearchResult ranked = solve({a, b});
    EXPECT_EQ(ranked.candidates.first().id, "A 001|Course|1||B 001|Course|1");
    EXPECT_EQ(ranked.candidates.last().id, "A 001|Course|3||B 001|Course|2");
}

TEST(ScheduleSearch, DamagedInputNeverBreaksTheSearch)
{
    // Weekdays outside 1…7 place nothing in a weekday list and conflict with nothing.
    const Course odd = course("A 001", {section("1", {meeting(9, 540, 600), meeting(-3, 540, 600), meeting(0, 540, 600)})});
    const Course other = course("B 001", {section("1", {meeting(9, 540, 600), meeting(0, 700, 800)})});
    const ScheduleSearchResult r = solve({odd, other});
    ASSERT_EQ(r.candidates.size(), 1);

    // Weights and thresholds that are not numbers rank like the defaults.
    ScheduleRankingPreferences broken;
    broken.distributionWeight = std::numeric_limits<double>::quiet_NaN();
    broken.professorRatingWeight = -std::numeric_limits<double>::infinity();
    broken.lowProfessorRatingThreshold = std::numeric_limits<double>::quiet_NaN();
    const QList<Course> courses = {course("A 001", {section("1", {meeting(2, 540, 600)}, "Low, Al"), section("2", {meeting(3, 540, 600)})}),
                                   course("B 001", {section("1", {meeting(2, 540, 600)}), section("2", {meeting(4, 540, 600)}, "High, Bo")})};
    const QList<ProfessorRating> ratings = {rating(1, "Al Low", 1.5), rating(2, "Bo High", 4.9)};
    const ScheduleSearchResult a = solve(courses, {}, broken, ratings);
    const ScheduleSearchResult b = solve(courses, {}, {}, ratings);
    EXPECT_EQ(ids(a), ids(b));
    ASSERT_FALSE(a.candidates.isEmpty());
    EXPECT_EQ(a.candidates.first().rankingScore, b.candidates.first().rankingScore);
    ASSERT_EQ(a.candidates.size(), 3);
    EXPECT_EQ(a.candidates[1].id, "A 001|Course|1||B 001|Course|2");
    EXPECT_EQ(a.candidates[1].lowRatedCourseIDs, QSet<QString>{"A 001|Course"});
}

TEST(TimetableCandidate, Summary)
{
    auto summaryOf = [](std::initializer_list<CourseMeeting> meetings) {
        TimetableCandidate c;
        c.choices = {choice(course("A 001", {section("1", meetings)}))};
        return c.summary();
    };
    EXPECT_EQ(summaryOf({meeting(2, 540, 600), meeting(4, 600, 1020), meeting(6, 540, 600)}),
              QString::fromUtf8("3 days  \u2022  9 AM\u20135 PM"));
    EXPECT_EQ(summaryOf({meeting(2, 570, 600), meeting(4, 600, 1005), meeting(6, 600, 700)}),
              QString::fromUtf8("3 days  \u2022  9:30 AM\u20134:45 PM"));
    EXPECT_EQ(summaryOf({meeting(3, 0, 1440)}), QString::fromUtf8("1 days  \u2022  12 AM\u201312 AM"));
    EXPECT_EQ(summaryOf({}), "0 class days");
}

}  // namespace
