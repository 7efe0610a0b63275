#include "builder/schedule_scoring.h"

#include <algorithm>
#include <cmath>

#include "builder/schedule_solver.h"

namespace schedulescoring {

QList<const ProfessorRating*> ratingsPerName(const QString& instructor, const ProfessorRatingLookup& lookup)
{
    QList<const ProfessorRating*> out;
    for (const InstructorName& name : InstructorName::parsed(instructor))
        out.append(lookup.find(name));
    return out;
}

SectionRatingScore sectionRatingScore(const QList<const ProfessorRating*>& ratingPerName, double lowRatingThreshold)
{
    SectionRatingScore out;
    if (ratingPerName.isEmpty())
        return out;
    double sum = 0;
    for (const ProfessorRating* found : ratingPerName) {
        if (found) {
            sum += found->rating / 5.0;
            if (found->rating < lowRatingThreshold)
                out.hasLowRating = true;
        } else {
            sum += 0.5;
        }
    }
    out.courseValue = sum / double(ratingPerName.size());
    return out;
}

SectionRatings sectionRatings(const QList<const ProfessorRating*>& ratingPerName, double lowRatingThreshold)
{
    const SectionRatingScore score = sectionRatingScore(ratingPerName, lowRatingThreshold);
    SectionRatings out;
    out.courseValue = score.courseValue;
    out.hasLowRating = score.hasLowRating;
    for (const ProfessorRating* found : ratingPerName)
        if (found)
            out.found.append(found);
    return out;
}

SectionRatings sectionRatings(const CourseOption& option, const ProfessorRatingLookup& lookup,
                              double lowRatingThreshold)
{
    return sectionRatings(ratingsPerName(option.instructor, lookup), lowRatingThreshold);
}

double distributionFromCounters(const int (&counters)[5])
{
    int total = 0;
    for (const int c : counters)
        total += c;
    if (total <= 0)
        return 0;
    const double mean = double(total) / 5.0;
    double deviation = 0;
    for (const int c : counters)
        deviation += std::abs(double(c) - mean);
    const double score = 1.0 + deviation / (double(total) * -1.6);
    return std::min(std::max(score, 0.0), 1.0);
}

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // UTF-16 units order surrogates (U+10000 and above) before U+E000…U+FFFF; shift them
        // so the first differing unit decides in code-point order.
        auto fix = [](char16_t u) -> int {
            if (u >= 0xD800)
                return u >= 0xE000 ? u - 0x800 : u + 0x2000;
            return u;
        };
        return fix(x) < fix(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

RankingWeights RankingWeights::from(const ScheduleRankingPreferences& r)
{
    RankingWeights w;
    w.distribution = std::max(r.distributionWeight, 0.0);
    w.professor = std::max(r.professorRatingWeight, 0.0);
    w.time = r.preferredClassTime != PreferredClassTime::none ? std::max(r.timePreferenceWeight, 0.0)
                                                              : 0.0;
    w.sum = (w.professor + w.distribution) + w.time;
    w.penalizes = r.penalizesLowRatedProfessors;
    return w;
}

}  // namespace schedulescoring

using namespace schedulescoring;

namespace {
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
}  // namespace

ScheduleRankingPreferences ScheduleRankingPreferences::sanitized() const
{
    const ScheduleRankingPreferences defaults;
    ScheduleRankingPreferences out = *this;
    out.distributionWeight = finiteOr(distributionWeight, defaults.distributionWeight);
    out.professorRatingWeight = finiteOr(professorRatingWeight, defaults.professorRatingWeight);
    out.timePreferenceWeight = finiteOr(timePreferenceWeight, defaults.timePreferenceWeight);
    out.lowProfessorRatingThreshold =
        finiteOr(lowProfessorRatingThreshold, defaults.lowProfessorRatingThreshold);
    return out;
}

double ScheduleSolver::distributionScore(const QList<ScheduledCourseChoice>& choices)
{
    int counters[5] = {0, 0, 0, 0, 0};
    for (const ScheduledCourseChoice& choice : choices) {
        bool seen[5] = {false, false, false, false, false};
        for (const CourseMeeting& meeting : choice.option.meetings) {
            if (meeting.weekday >= 2 && meeting.weekday <= 6)
                seen[meeting.weekday - 2] = true;
        }
        for (int d = 0; d < 5; ++d)
            counters[d] += seen[d] ? 1 : 0;
    }
    return distributionFromCounters(counters);
}

ProfessorMetrics ScheduleSolver::professorMetrics(const QList<ScheduledCourseChoice>& choices,
                                                  const ProfessorRatingLookup& lookup,
                                                  double lowRatingThreshold)
{
    if (!std::isfinite(lowRatingThreshold))
        lowRatingThreshold = ScheduleRankingPreferences().lowProfessorRatingThreshold;
    ProfessorMetrics metrics;
    double sum = 0;
    QList<const ProfessorRating*> collected;
    for (const ScheduledCourseChoice& choice : choices) {
        const SectionRatings section = sectionRatings(choice.option, lookup, lowRatingThreshold);
        sum += section.courseValue;
        if (section.hasLowRating)
            metrics.lowRatedCourseIDs.insert(choice.course.id());
        collected.append(section.found);
    }
    metrics.score = choices.isEmpty() ? 0.5 : sum / double(choices.size());

    QList<int> seenIds;
    double ratingSum = 0;
    for (const ProfessorRating* rating : collected) {
        if (seenIds.contains(rating->id))
            continue;
        seenIds.append(rating->id);
        ratingSum += rating->rating;
    }
    metrics.ratedCount = int(seenIds.size());
    if (!seenIds.isEmpty())
        metrics.average = ratingSum / double(seenIds.size());
    return metrics;
}

double ScheduleSolver::timePreferenceScore(const QList<ScheduledCourseChoice>& choices,
                                           const ScheduleRankingPreferences& preferences)
{
    qint64 windowStart = 0;
    qint64 windowEnd = 0;
    switch (preferences.preferredClassTime) {
    case PreferredClassTime::none:
        return 0.5;
    case PreferredClassTime::morning:
        windowStart = preferences.morningStartMinutes;
        windowEnd = preferences.morningEndMinutes;
        break;
    case PreferredClassTime::afternoon:
        windowStart = preferences.afternoonStartMinutes;
        windowEnd = preferences.afternoonEndMinutes;
        break;
    }
    if (windowStart >= windowEnd)
        return 0.5;
    qint64 classMinutes = 0;
    qint64 inside = 0;
    for (const ScheduledCourseChoice& choice : choices) {
        for (const CourseMeeting& m : choice.option.meetings) {
            classMinutes += std::max<qint64>(0, qint64(m.endMinutes) - qint64(m.startMinutes));
            inside += minutesInside(m.startMinutes, m.endMinutes, windowStart, windowEnd);
        }
    }
    return timeShare(classMinutes, inside);
}

double ScheduleSolver::rankingScore(double distribution, double professor, double timePreference,
                                    bool hasLowRatedCourse, const ScheduleRankingPreferences& ranking)
{
    return RankingWeights::from(ranking.sanitized())
        .score(distribution, professor, timePreference, hasLowRatedCourse);
}

int ScheduleSolver::compareIdentifiers(const QString& a, const QString& b)
{
    return compareCodePoints(a.normalized(QString::NormalizationForm_C),
                             b.normalized(QString::NormalizationForm_C));
}

bool ScheduleSolver::isPreferred(const ScoredSchedule& a, const ScoredSchedule& b,
                                 const ScheduleRankingPreferences& ranking)
{
    const ScheduleRankingPreferences r = ranking.sanitized();
    if (!r.isEnabled) {
        if (a.classDayCount != b.classDayCount)
            return a.classDayCount < b.classDayCount;
        return compareIdentifiers(a.id, b.id) < 0;
    }
    if (a.rankingScore != b.rankingScore)
        return a.rankingScore > b.rankingScore;
    if (r.distributionWeight > 0 && a.distributionScore != b.distributionScore)
        return a.distributionScore > b.distributionScore;
    if (r.professorRatingWeight > 0) {
        const double x = a.averageProfessorRating.value_or(2.5);
        const double y = b.averageProfessorRating.value_or(2.5);
        if (x != y)
            return x > y;
    }
    if (r.preferredClassTime != PreferredClassTime::none && r.timePreferenceWeight > 0
        && a.timePreferenceScore != b.timePreferenceScore)
        return a.timePreferenceScore > b.timePreferenceScore;
    return compareIdentifiers(a.id, b.id) < 0;
}
