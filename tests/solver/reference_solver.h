/*
 * Computes the expected outcome that the property tests hold the solver to. solve drops sections
 * that touch a blocked time, orders the courses by how many sections remain, and walks the
 * combinations; score rates each complete one and better ranks them. The order of courses, the
 * counting of nodes and the order of floating-point operations all affect the result, so they must
 * stay in step with the solver. Name parsing, rating lookup and the comparison of course codes are
 * called from the program, not rewritten here.
 */
#pragma once
// A deliberately plain timetable search for the tests: the depth-first walk with meetings kept
// per weekday, every timetable it reaches scored from scratch, then all of them sorted and the
// best 200 taken. It shares no code with the solver's search or scoring.
#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

#include "builder/schedule_solver.h"
#include "platform/foundation/text.h"

namespace reference {

struct Result {
    QList<ScoredSchedule> kept;  // best first
    // Set when the walk hit its node cap, and also when more timetables were found than are kept.
    bool wasLimited = false;
    // Counted before the cut, so it can exceed the size of kept.
    int found = 0;
};

// Composes both ids first, so that an accent typed as a separate mark equals the single letter,
// then compares whole code points. Digits are plain characters here: "A|10" comes before "A|9".
inline int compareIds(const QString& a, const QString& b)
{
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()))
        return -1;
    return x == y ? 0 : 1;
}

// A strict order for sorting: a step decides only when its values differ, and equal ids at the end
// give false. A criterion whose weight is zero or negative is skipped as a tie-break.
inline bool better(const ScoredSchedule& a, const ScoredSchedule& b, const ScheduleRankingPreferences& r)
{
    if (!r.isEnabled) {
        if (a.classDayCount != b.classDayCount)
            return a.classDayCount < b.classDayCount;
        return compareIds(a.id, b.id) < 0;
    }
    if (a.rankingScore != b.rankingScore)
        return a.rankingScore > b.rankingScore;
    if (r.distributionWeight > 0 && a.distributionScore != b.distributionScore)
        return a.distributionScore > b.distributionScore;
    if (r.professorRatingWeight > 0) {
        // A timetable without rated instructors counts as 2.5 of 5, the same middle value as the
        // 0.5 used in the score.
        const double x = a.averageProfessorRating ? *a.averageProfessorRating : 2.5;
        const double y = b.averageProfessorRating ? *b.averageProfessorRating : 2.5;
        if (x != y)
            return x > y;
    }
    if (r.preferredClassTime != PreferredClassTime::none && r.timePreferenceWeight > 0
        && a.timePreferenceScore != b.timePreferenceScore)
        return a.timePreferenceScore > b.timePreferenceScore;
    return compareIds(a.id, b.id) < 0;
}

inline ScoredSchedule score(QList<ScheduledCourseChoice> chosen, const ScheduleRankingPreferences& r,
                            const ProfessorRatingLookup& lookup)
{
    // Stable, so courses whose codes compare equal keep the order in which the search placed them.
    // The id and the sums below depend on that order.
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
        return platform::localizedStandardCompare(a.course.code, b.course.code) < 0;
    });
    ScoredSchedule s;
    s.choices = chosen;
    QStringList pieces;
    for (const auto& c : chosen)
        pieces.append(c.course.code + "|" + c.course.title + "|" + c.option.id);
    s.id = pieces.join("||");

    // Monday–Friday spread.
    int counters[5] = {0, 0, 0, 0, 0};
    for (const auto& c : chosen) {
        // A set, so a course that meets twice on one day counts once for that day.
        QSet<int> days;
        for (const auto& m : c.option.meetings)
            days.insert(m.weekday);
        // Weekdays 2 to 6 are Monday to Friday; 1 and 7 add nothing to the spread.
        for (int d = 2; d <= 6; ++d)
            counters[d - 2] += days.contains(d) ? 1 : 0;
    }
    const int total = counters[0] + counters[1] + counters[2] + counters[3] + counters[4];
    if (total <= 0) {
        s.distributionScore = 0;
    } else {
        const double mean = double(total) / 5;
        double deviation = 0;
        for (int c : counters)
            deviation += std::fabs(double(c) - mean);
        // With everything on one day the deviation is 1.6 times the total, which gives 0; an even
        // spread gives 1. Counters 3, 0, 3, 0, 3 have mean 1.8 and deviation 7.2, so 1 − 7.2 /
        // 14.4 = 0.5. The limits absorb rounding at the ends.
        s.distributionScore = std::max(0.0, std::min(1.0, 1 + deviation / (double(total) * -1.6)));
    }

    // Instructors.
    double courseSum = 0;
    QList<ProfessorRating> collected;
    for (const auto& c : chosen) {
        const QList<InstructorName> names = InstructorName::parsed(c.option.instructor);
        if (names.isEmpty()) {
            courseSum += 0.5;
            continue;
        }
        double sum = 0;
        for (const auto& name : names) {
            const auto found = lookup.rating(name);
            // Ratings are scaled to 0–1 and an unknown name counts as 0.5. A course taught by an
            // unknown person and one rated 4.0 gets (0.5 + 0.8) / 2 = 0.65.
            sum += found ? found->rating / 5 : 0.5;
            if (found) {
                collected.append(*found);
                // One low-rated instructor is enough to mark the course, but a rating equal to the
                // threshold is not low.
                if (found->rating < r.lowProfessorRatingThreshold)
                    s.lowRatedCourseIDs.insert(c.course.code + "|" + c.course.title);
            }
        }
        courseSum += sum / double(names.size());
    }
    const double professorScore = chosen.isEmpty() ? 0.5 : courseSum / double(chosen.size());
    QList<int> ids;
    double ratingSum = 0;
    for (const auto& p : collected) {
        // An instructor who teaches several chosen courses enters the average once, while the
        // score above counts them in each course.
        if (ids.contains(p.id))
            continue;
        ids.append(p.id);
        ratingSum += p.rating;
    }
    s.ratedProfessorCount = int(ids.size());
    if (!ids.isEmpty())
        s.averageProfessorRating = ratingSum / double(ids.size());

    // Time of day.
    s.timePreferenceScore = 0.5;
    if (r.preferredClassTime != PreferredClassTime::none) {
        const bool morning = r.preferredClassTime == PreferredClassTime::morning;
        const qint64 ws = morning ? r.morningStartMinutes : r.afternoonStartMinutes;
        const qint64 we = morning ? r.morningEndMinutes : r.afternoonEndMinutes;
        if (ws < we) {
            qint64 minutes = 0, inside = 0;
            for (const auto& c : chosen) {
                for (const auto& m : c.option.meetings) {
                    minutes += std::max<qint64>(0, m.endMinutes - m.startMinutes);
                    // Overlap with the window, never negative. For 480–720, a meeting at 420–540
                    // adds 60 minutes; one that ends before the window adds 0.
                    inside += std::max<qint64>(0, std::min<qint64>(we, m.endMinutes) - std::max<qint64>(ws, m.startMinutes));
                }
            }
            // Without class minutes the neutral 0.5 stays, which also avoids dividing by zero.
            if (minutes >= 1)
                s.timePreferenceScore = double(inside) / double(minutes);
        }
    }

    // Weighted score.
    const double wD = r.distributionWeight < 0 ? 0 : r.distributionWeight;
    const double wP = r.professorRatingWeight < 0 ? 0 : r.professorRatingWeight;
    // Without a preferred time this weight leaves both the sum and the divisor, so the neutral
    // time score cannot pull the result.
    double wT = r.preferredClassTime == PreferredClassTime::none ? 0 : r.timePreferenceWeight;
    wT = wT < 0 ? 0 : wT;
    const double sum = (wP + wD) + wT;
    s.rankingScore = sum <= 0 ? 0 : ((professorScore * wP + s.distributionScore * wD) + s.timePreferenceScore * wT) / sum;
    // Applied once, however many courses are marked.
    if (r.penalizesLowRatedProfessors && !s.lowRatedCourseIDs.isEmpty())
        s.rankingScore *= 0.25;

    // Unlike the spread, this count includes weekends.
    QSet<int> allDays;
    for (const auto& c : chosen)
        for (const auto& m : c.option.meetings)
            allDays.insert(m.weekday);
    s.classDayCount = int(allDays.size());
    return s;
}

inline Result solve(const QList<Course>& courses, const QList<TimeExclusion>& exclusions,
                    const ScheduleRankingPreferences& r, const QList<ProfessorRating>& ratings,
                    int nodeCap = ScheduleSolver::kNodeLimit)
{
    struct Prepared {
        Course course;
        QList<CourseOption> options;
    };
    QList<Prepared> prepared;
    for (const Course& c : courses) {
        Prepared p{c, {}};
        for (const CourseOption& o : c.options) {
            bool touches = false;
            // Intervals are half-open: a meeting that starts when a blocked time ends does not
            // touch it. One touching meeting removes the whole section.
            for (const auto& m : o.meetings)
                for (const auto& e : exclusions)
                    if (e.weekdays.contains(m.weekday) && e.startMinutes < m.endMinutes && m.startMinutes < e.endMinutes)
                        touches = true;
            if (!touches)
                p.options.append(o);
        }
        prepared.append(p);
    }
    // A course with no section left makes a timetable impossible. An empty course list passes this
    // check, and the walk then scores a single empty timetable.
    for (const auto& p : prepared)
        if (p.options.isEmpty())
            return {};
    // Courses with the fewest sections go first. The order decides which timetables are reached
    // before the node cap, so it affects the result and not just the speed.
    std::stable_sort(prepared.begin(), prepared.end(), [](const Prepared& a, const Prepared& b) {
        if (a.options.size() != b.options.size())
            return a.options.size() < b.options.size();
        return platform::localizedStandardCompare(a.course.code, b.course.code) < 0;
    });

    const ProfessorRatingLookup lookup(ratings);
    Result result;
    QList<ScoredSchedule> all;
    QList<ScheduledCourseChoice> chosen;
    QList<CourseMeeting> byDay[8];
    int nodes = 0;
    bool limited = false;
    std::function<void(int)> search = [&](int i) {
        if (limited)
            return;
        // Each call that gets past this check counts as a node, the root and complete timetables
        // included. Two courses with two compatible sections each take 1 + 2 + 4 = 7. Using
        // exactly the cap is not yet limited; wanting one more is.
        if (nodes >= nodeCap) {
            limited = true;
            return;
        }
        ++nodes;
        if (i == prepared.size()) {
            all.append(score(chosen, r, lookup));
            return;
        }
        for (const CourseOption& o : prepared[i].options) {
            bool conflict = false;
            // Compares with meetings of courses already placed, not with others of the same
            // section, so a section that overlaps itself is still accepted.
            for (const auto& m : o.meetings) {
                if (m.weekday < 0 || m.weekday > 7)
                    continue;  // no weekday list: conflicts with nothing
                for (const auto& placed : byDay[m.weekday])
                    if (m.startMinutes < placed.endMinutes && placed.startMinutes < m.endMinutes)
                        conflict = true;
            }
            if (conflict)
                continue;
            chosen.append({prepared[i].course, o});
            for (const auto& m : o.meetings)
                if (m.weekday >= 0 && m.weekday <= 7)
                    byDay[m.weekday].append(m);
            search(i + 1);
            chosen.removeLast();
            // Undoes the additions above. Deeper calls have already removed theirs, so this
            // section's meetings are the last in their lists; the range test must match the one
            // used when adding.
            for (auto it = o.meetings.crbegin(); it != o.meetings.crend(); ++it)
                if (it->weekday >= 0 && it->weekday <= 7)
                    byDay[it->weekday].removeLast();
            if (limited)
                return;
        }
    };
    search(0);
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return better(a, b, r); });
    result.found = int(all.size());
    result.kept = all.mid(0, ScheduleSolver::kResultLimit);
    // Exactly as many timetables as the limit allows does not count as limited.
    result.wasLimited = limited || all.size() > ScheduleSolver::kResultLimit;
    return result;
}

}  // namespace reference
