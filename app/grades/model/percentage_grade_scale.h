#pragma once
// The percentage-to-letter scales of the weighted courses, the estimate of a weighted course
// and the drop order of repeated work.
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

#include "grades/model/grade_score_entry.h"

class PercentageGradeScale {
public:
    PercentageGradeScale() = delete;

    struct Band {
        QString letter;
        double minimum = 0; // a percentage at or above it earns the letter
        friend bool operator==(const Band&, const Band&) = default;
    };

    // Stored from the highest minimum down; the lookup relies on that order.
    static const QList<Band>& econ001();
    static const QList<Band>& phil001t(); // no "D-": 60 to below 64 is an "F"

    // The letter of the first band whose minimum is at or below `percentage`; "—" for none,
    // "F" below every band.
    static QString letter(std::optional<double> percentage, const QList<Band>& bands);
};

// The em dash that stands for a value that cannot be computed yet.
inline QString gradeDash()
{
    return QString(QChar(0x2014));
}

// Percentage earned on the graded part of a course: points ÷ included weight × 100, nothing
// while no weight has a score. Not a projection: missing work does not count as 0.
std::optional<double> weightedEstimate(double weightedPoints, double includedWeight);

// Drop order: lower percentage first; equal percentages by name in the localized standard
// order (case-insensitive, digit runs by value). Neither before the other → stored order.
bool dropsBefore(const GradeScoreEntry& a, const GradeScoreEntry& b);
// The ids of the `count` entries that come first in the drop order (a stable sort, so entries
// of which neither comes first keep their stored order).
QSet<QUuid> lowestEntryIDs(const QList<GradeScoreEntry>& entries, int count);
// Mean, in stored order, of the entries whose id is not dropped; nullopt when none remains.
std::optional<double> averageWithout(const QList<GradeScoreEntry>& entries, const QSet<QUuid>& dropped);
