#pragma once
// The timetable search: from picked courses, blocked times and ranking preferences, up to 200
// conflict-free timetables, best first, each with its meetings placed on the dates of one week.
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <optional>

#include "builder/professor_rating_lookup.h"
#include "builder/timetable_list.h"
#include "catalog/course.h"
#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"
#include "catalog/time_exclusion.h"

// The ranking settings handed to one search, filled from the stored settings just before it.
struct ScheduleRankingPreferences {
    bool isEnabled = true;
    double distributionWeight = 60;
    double professorRatingWeight = 40;
    PreferredClassTime preferredClassTime = PreferredClassTime::none;
    double timePreferenceWeight = 50;
    qint64 morningStartMinutes = 480;
    qint64 morningEndMinutes = 720;
    qint64 afternoonStartMinutes = 720;
    qint64 afternoonEndMinutes = 1020;
    bool penalizesLowRatedProfessors = false;
    double lowProfessorRatingThreshold = 2.5;

    // The same preferences with every weight or threshold that is not a finite number (a damaged
    // store) replaced by its default, so no NaN or infinity can reach a score or the ordering.
    ScheduleRankingPreferences sanitized() const;

    friend bool operator==(const ScheduleRankingPreferences&, const ScheduleRankingPreferences&) = default;
};

// One ranked, conflict-free timetable of a search result.
struct TimetableCandidate {
    // The section keys (code|title|section id) of `choices`, joined with "||".
    QString id;
    // One section per course, in course-code order.
    TimetableList<ScheduledCourseChoice> choices;
    // The choices' meetings on the search's week, in choice order, then meeting order. Each has
    // its own identifier, the same at every read of this timetable.
    TimetableList<ScheduleEvent> events;
    double distributionScore = 0;
    std::optional<double> averageProfessorRating;
    int ratedProfessorCount = 0;
    QSet<QString> lowRatedCourseIDs;
    double timePreferenceScore = 0.5;
    double rankingScore = 0;

    // "3 days  •  9 AM–5 PM"; "0 class days" when no section meets.
    QString summary() const;
    // The shared time-of-day text.
    static QString timeText(qint64 minutes);
};

struct ScheduleSearchResult {
    QList<TimetableCandidate> candidates;  // best first, at most 200
    // The search stopped early (step cap or cancellation) or found more than it could keep.
    bool wasLimited = false;
};

// One complete timetable with its scores, as the ordering compares them.
struct ScoredSchedule {
    QString id;
    QList<ScheduledCourseChoice> choices;
    double distributionScore = 0;
    std::optional<double> averageProfessorRating;
    int ratedProfessorCount = 0;
    QSet<QString> lowRatedCourseIDs;
    double timePreferenceScore = 0.5;
    double rankingScore = 0;
    int classDayCount = 0;
};

struct ProfessorMetrics {
    double score = 0.5;
    std::optional<double> average;
    int ratedCount = 0;
    QSet<QString> lowRatedCourseIDs;
};

class ScheduleSolver {
public:
    static constexpr int kResultLimit = 200;
    static constexpr int kNodeLimit = 250000;

    // Runs synchronously; call it off the main thread. `cancelFlag`, when given, is read at every
    // search step; once it is true the search unwinds and returns what it kept, marked limited.
    static ScheduleSearchResult solve(const QList<Course>& courses, const QDateTime& weekStart,
                                      const QList<TimeExclusion>& exclusions,
                                      const ScheduleRankingPreferences& ranking,
                                      const QList<ProfessorRating>& professorRatings,
                                      const std::atomic<bool>* cancelFlag = nullptr);

    // The meetings of `choices` placed on the dates of the Monday-based week of `weekStart`.
    static QList<ScheduleEvent> makeEvents(const QList<ScheduledCourseChoice>& choices,
                                           const QDateTime& weekStart);

    // Scores of one timetable, its choices in course-code order.
    static double distributionScore(const QList<ScheduledCourseChoice>& choices);
    static ProfessorMetrics professorMetrics(const QList<ScheduledCourseChoice>& choices,
                                             const ProfessorRatingLookup& lookup,
                                             double lowRatingThreshold);
    static double timePreferenceScore(const QList<ScheduledCourseChoice>& choices,
                                      const ScheduleRankingPreferences& preferences);
    // The weighted combination of the three scores, cut to a quarter for a low-rated instructor
    // when the preferences ask for it.
    static double rankingScore(double distribution, double professor, double timePreference,
                               bool hasLowRatedCourse, const ScheduleRankingPreferences& ranking);
    // True when `a` is strictly better than `b`.
    static bool isPreferred(const ScoredSchedule& a, const ScoredSchedule& b,
                            const ScheduleRankingPreferences& ranking);
    // Text order of timetable ids: by Unicode scalar values after canonical composition.
    static int compareIdentifiers(const QString& a, const QString& b);
};
