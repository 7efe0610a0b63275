#pragma once
// Pieces of the timetable scoring shared by the search and the public scoring functions, so that
// both compute each number with the same operations in the same order.
#include <QList>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cmath>

#include "builder/professor_rating_lookup.h"
#include "catalog/course.h"

struct ScheduleRankingPreferences;

namespace schedulescoring {

// One section's contribution to the instructor score: the mean of rating ÷ 5 over its named
// instructors (0.5 for one without a rating, 0.5 for a section without names), the ratings it
// found in name order, and whether any of them is strictly below the threshold.
struct SectionRatings {
    double courseValue = 0.5;
    QList<const ProfessorRating*> found;
    bool hasLowRating = false;
};
// The section's course value and low-rating flag alone, without collecting the ratings found
// (those are the non-null entries of `ratingPerName`).
struct SectionRatingScore {
    double courseValue = 0.5;
    bool hasLowRating = false;
};
SectionRatingScore sectionRatingScore(const QList<const ProfessorRating*>& ratingPerName, double lowRatingThreshold);
SectionRatings sectionRatings(const CourseOption& option, const ProfessorRatingLookup& lookup,
                              double lowRatingThreshold);
// The same from the rating found for each parsed name of the section, in order (null: none).
SectionRatings sectionRatings(const QList<const ProfessorRating*>& ratingPerName, double lowRatingThreshold);
// The rating found for each parsed name of an instructor text, in order (null: none).
QList<const ProfessorRating*> ratingsPerName(const QString& instructor, const ProfessorRatingLookup& lookup);

// The spread of class days over Monday to Friday from the five day counters.
double distributionFromCounters(const int (&counters)[5]);

// Share of class minutes inside [windowStart, windowEnd); 0.5 when the window is empty or there
// are no class minutes.
inline double timeShare(qint64 classMinutes, qint64 insideMinutes)
{
    if (classMinutes < 1)
        return 0.5;
    return double(insideMinutes) / double(classMinutes);
}

// Class minutes of a meeting inside the window (never negative).
inline qint64 minutesInside(qint64 start, qint64 end, qint64 windowStart, qint64 windowEnd)
{
    const qint64 from = std::max(windowStart, start);
    const qint64 to = std::min(windowEnd, end);
    return std::max<qint64>(0, to - from);
}

// The ranking weights as the score uses them: negative weights count as 0 and the time weight
// only with a preferred time. Built once per search.
struct RankingWeights {
    double distribution = 0;
    double professor = 0;
    double time = 0;
    double sum = 0;
    bool penalizes = false;

    static RankingWeights from(const ScheduleRankingPreferences& sanitizedRanking);
    double score(double distributionScore, double professorScore, double timeScore,
                 bool hasLowRatedCourse) const
    {
        return scoreOf(weightedSum(distributionScore, professorScore, timeScore), hasLowRatedCourse);
    }

    // The score in two steps, so that a search can compare weighted sums before dividing: the
    // score never decreases as the weighted sum grows.
    double weightedSum(double distributionScore, double professorScore, double timeScore) const
    {
        return (professorScore * professor + distributionScore * distribution) + timeScore * time;
    }
    double scoreOf(double weightedSum, bool hasLowRatedCourse) const
    {
        if (sum <= 0)
            return 0;
        double value = weightedSum / sum;
        // Only weights near the largest double can overflow into inf/inf; such a score must not
        // poison the ordering.
        if (std::isnan(value))
            value = 0;
        if (penalizes && hasLowRatedCourse)
            value = value * 0.25;
        return value;
    }
};

// Code-point order of two UTF-16 texts (not locale-aware): <0, 0, >0.
int compareCodePoints(QStringView a, QStringView b);

}  // namespace schedulescoring
