/*
 * Does the arithmetic behind a weighted course's grade: averages with the lowest scores left out,
 * the estimate over the graded part, and its letter. lowestEntryIDs picks the ids to leave out and
 * averageWithout skips them, so the entry list itself is not reordered. A result that cannot be
 * computed is an empty optional, which letter shows as a dash.
 */
#include "grades/model/percentage_grade_scale.h"

#include <algorithm>

#include "platform/foundation/text.h"

const QList<PercentageGradeScale::Band>& PercentageGradeScale::econ001()
{
    static const QList<Band> bands = {
        { QStringLiteral("A"), 93 },
        { QStringLiteral("A-"), 90 },
        { QStringLiteral("B+"), 87 },
        { QStringLiteral("B"), 83 },
        { QStringLiteral("B-"), 80 },
        { QStringLiteral("C+"), 77 },
        { QStringLiteral("C"), 73 },
        { QStringLiteral("C-"), 70 },
        { QStringLiteral("D+"), 67 },
        { QStringLiteral("D"), 63 },
        { QStringLiteral("D-"), 60 },
        { QStringLiteral("F"), 0 },
    };
    return bands;
}

const QList<PercentageGradeScale::Band>& PercentageGradeScale::phil001t()
{
    static const QList<Band> bands = {
        { QStringLiteral("A"), 94 },
        { QStringLiteral("A-"), 90 },
        { QStringLiteral("B+"), 87 },
        { QStringLiteral("B"), 84 },
        { QStringLiteral("B-"), 80 },
        { QStringLiteral("C+"), 77 },
        { QStringLiteral("C"), 74 },
        { QStringLiteral("C-"), 70 },
        { QStringLiteral("D+"), 67 },
        { QStringLiteral("D"), 64 },
        { QStringLiteral("F"), 0 },
    };
    return bands;
}

QString PercentageGradeScale::letter(std::optional<double> percentage, const QList<Band>& bands)
{
    if (!percentage)
        return gradeDash();
    // No rounding happens here: on the Econ 1 scale 92.99 misses 93 and earns "A-".
    for (const Band& band : bands) {
        if (band.minimum <= *percentage)
            return band.letter;
    }
    // Reached by a percentage below 0 and by NaN, which fails the comparison for each band.
    return QStringLiteral("F");
}

std::optional<double> weightedEstimate(double weightedPoints, double includedWeight)
{
    // The negated test also turns away a NaN weight, which `<= 0` would let through.
    if (!(includedWeight > 0))
        return std::nullopt;
    // For example, 45 points over an included weight of 50 give 90.
    return weightedPoints / includedWeight * 100;
}

bool dropsBefore(const GradeScoreEntry& a, const GradeScoreEntry& b)
{
    if (a.percentage != b.percentage)
        return a.percentage < b.percentage;
    return platform::localizedStandardCompare(a.name, b.name) < 0;
}

QSet<QUuid> lowestEntryIDs(const QList<GradeScoreEntry>& entries, int count)
{
    QList<GradeScoreEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), dropsBefore);
    QSet<QUuid> ids;
    // A count larger than the list yields all the ids; zero or less yields none.
    for (int i = 0; i < count && i < sorted.size(); ++i)
        ids.insert(sorted.at(i).id);
    return ids;
}

std::optional<double> averageWithout(const QList<GradeScoreEntry>& entries, const QSet<QUuid>& dropped)
{
    double sum = 0;
    int count = 0;
    for (const GradeScoreEntry& entry : entries) {
        if (dropped.contains(entry.id))
            continue;
        sum += entry.percentage;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    // Scores of 60, 80 and 100 with the 60 dropped give 180 / 2 = 90.
    return sum / count;
}
