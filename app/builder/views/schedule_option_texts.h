#pragma once
// Every text choice of the schedule options screens, the option card and its chips, as pure
// functions of plain values (the current locale formats numbers and percentages).
#include <QList>
#include <QString>
#include <optional>

#include "catalog/course.h"

// The results screen's title block and empty state. `count` is the number of options,
// `limited` whether the search stopped early or kept only part of what it found.
QString scheduleOptionsHeading(qsizetype count, bool limited, bool showsRanking);
QString scheduleOptionsTitle(qsizetype count, bool limited);
QString scheduleOptionsDescription(qsizetype count, bool limited, bool showsRanking);
QString scheduleOptionsEmptyHint(bool limited);

// The waiting screen's line under its title.
QString scheduleBuildingMessage(int courseCount);

// "OPTION 3"
QString scheduleOptionTitle(int number);

// One ranking chip: the symbol name and its text.
struct RankingChipContent {
    QString icon;
    QString text;

    friend bool operator==(const RankingChipContent&, const RankingChipContent&) = default;
};

// What the card shows of a candidate's ranking, gathered from the candidate.
struct OptionRankingFacts {
    double distributionScore = 0;
    std::optional<double> averageProfessorRating;
    int ratedProfessorCount = 0;
    bool hasLowRatedCourses = false;
    double timePreferenceScore = 0.5;
    double rankingScore = 0;
};

// The chips in their order: balance, instructors, the time fit for a preferred time, and the
// penalty when it is on and applies to this option.
QList<RankingChipContent> rankingChips(const OptionRankingFacts& facts, PreferredClassTime preferred,
                                       bool penalizesLowRatedProfessors);

// The whole card's spoken description.
QString scheduleOptionAccessibilityText(int number, const QString& summary, bool showsRanking,
                                        const OptionRankingFacts& facts, PreferredClassTime preferred);

// A whole percent in the locale's format ("80%").
QString wholePercentText(double fraction);
// A rating with exactly one fraction digit in the locale's format ("4.0").
QString ratingText(double rating);
