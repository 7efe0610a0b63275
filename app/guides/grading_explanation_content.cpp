/*
 * Supplies the fixed text of the grading guide: a weight table and a letter scale for each of
 * three weighted courses, and the cell texts of the CS35 threshold table. The six tables are
 * function-local statics, built on the first call and returned by const reference, so callers
 * share one copy that lasts until the program ends. The two CS35 functions instead build a new
 * list of four strings on each call, one from a threshold row and one from literals. The
 * percentages in the tables are display strings, and nothing here computes with them.
 */
#include "guides/grading_explanation_content.h"

#include <QLocale>

// The five base weights add up to 100% (20 + 5 + 15 + 20 + 40), and the "+3%" row comes on top of
// that sum. math27Explanation repeats these weights and the two dropped homeworks in prose, so a
// change here needs the same change there.
const QList<ExplanationWeightRow>& math27WeightRows()
{
    static const QList<ExplanationWeightRow> rows{
        {QStringLiteral("Homework"), QStringLiteral("20%"), QStringLiteral("Two lowest dropped")},
        {QStringLiteral("Check-in quiz"), QStringLiteral("5%"), QStringLiteral("September 25")},
        {QStringLiteral("First midterm"), QStringLiteral("15%"), QStringLiteral("October 9")},
        {QStringLiteral("Second midterm"), QStringLiteral("20%"), QStringLiteral("November 13")},
        {QStringLiteral("Cumulative final"), QStringLiteral("40%"), QStringLiteral("Date TBD")},
        {QStringLiteral("Participation"), QStringLiteral("+3%"), QStringLiteral("Extra credit")},
    };
    return rows;
}

// Each lower limit belongs to the higher band, which leaves no gap or overlap: 80% is a B and
// 79.9% is a C.
const QList<ExplanationGradeBand>& math27GradeBands()
{
    static const QList<ExplanationGradeBand> bands{
        {QStringLiteral("A"), QStringLiteral("90% and above")},
        {QStringLiteral("B"), QStringLiteral("80% to below 90%")},
        {QStringLiteral("C"), QStringLiteral("70% to below 80%")},
        {QStringLiteral("D"), QStringLiteral("60% to below 70%")},
        {QStringLiteral("F"), QStringLiteral("Below 60%")},
    };
    return bands;
}

// The weights add up to 100% (10 + 20 + 20 + 20 + 30), with no extra-credit row on top.
const QList<ExplanationWeightRow>& econ001WeightRows()
{
    static const QList<ExplanationWeightRow> rows{
        {QStringLiteral("Class participation"), QStringLiteral("10%"),
            QStringLiteral("Attendance, surveys, discussion, and more")},
        {QStringLiteral("Problem sets"), QStringLiteral("20%"), QStringLiteral("Nine sets; lowest score dropped")},
        {QStringLiteral("Podcast assignment"), QStringLiteral("20%"), QStringLiteral("Semester-long group project")},
        {QStringLiteral("Midterm"), QStringLiteral("20%"), QStringLiteral("October 5")},
        {QStringLiteral("Cumulative final"), QStringLiteral("30%"), QStringLiteral("Date TBD")},
    };
    return rows;
}

const QList<ExplanationGradeBand>& econ001GradeBands()
{
    static const QList<ExplanationGradeBand> bands{
        {QStringLiteral("A"), QStringLiteral("93% and above")},
        {QStringLiteral("A-"), QStringLiteral("90% to below 93%")},
        {QStringLiteral("B+"), QStringLiteral("87% to below 90%")},
        {QStringLiteral("B"), QStringLiteral("83% to below 87%")},
        {QStringLiteral("B-"), QStringLiteral("80% to below 83%")},
        {QStringLiteral("C+"), QStringLiteral("77% to below 80%")},
        {QStringLiteral("C"), QStringLiteral("73% to below 77%")},
        {QStringLiteral("C-"), QStringLiteral("70% to below 73%")},
        {QStringLiteral("D+"), QStringLiteral("67% to below 70%")},
        {QStringLiteral("D"), QStringLiteral("63% to below 67%")},
        {QStringLiteral("D-"), QStringLiteral("60% to below 63%")},
        {QStringLiteral("F"), QStringLiteral("Below 60%")},
    };
    return bands;
}

// The three exams make 75% and the other two rows 25%, the same split that the hero text in
// philosophy001TExplanation states.
const QList<ExplanationWeightRow>& philosophy001TWeightRows()
{
    // The details separate topic and date with a middle dot.
    static const QList<ExplanationWeightRow> rows{
        {QStringLiteral("First in-person exam"), QStringLiteral("20%"),
            QStringLiteral("Morality \u00B7 September 28")},
        {QStringLiteral("Second in-person exam"), QStringLiteral("25%"), QStringLiteral("Freedom \u00B7 November 2")},
        {QStringLiteral("Third in-person exam"), QStringLiteral("30%"),
            QStringLiteral("Cumulative \u00B7 exam period")},
        {QStringLiteral("Attendance"), QStringLiteral("10%"), QStringLiteral("Recorded at class meetings")},
        {QStringLiteral("Participation"), QStringLiteral("15%"),
            QStringLiteral("Discussion activities and reflections")},
    };
    return rows;
}

// These limits are not the Econ ones: 93.5% is an A- here but an A in econ001GradeBands. There is
// no D- either, so F begins directly below 64%.
const QList<ExplanationGradeBand>& philosophy001TGradeBands()
{
    static const QList<ExplanationGradeBand> bands{
        {QStringLiteral("A"), QStringLiteral("94% and above")},
        {QStringLiteral("A-"), QStringLiteral("90% to below 94%")},
        {QStringLiteral("B+"), QStringLiteral("87% to below 90%")},
        {QStringLiteral("B"), QStringLiteral("84% to below 87%")},
        {QStringLiteral("B-"), QStringLiteral("80% to below 84%")},
        {QStringLiteral("C+"), QStringLiteral("77% to below 80%")},
        {QStringLiteral("C"), QStringLiteral("74% to below 77%")},
        {QStringLiteral("C-"), QStringLiteral("70% to below 74%")},
        {QStringLiteral("D+"), QStringLiteral("67% to below 70%")},
        {QStringLiteral("D"), QStringLiteral("64% to below 67%")},
        {QStringLiteral("F"), QStringLiteral("Below 64%")},
    };
    return bands;
}

QStringList cs35ThresholdCells(const CS35GradeThreshold& row)
{
    // The order letter, QQ, STAR, lab is what gradeTableRow relies on, since it picks cells by
    // index. The lab value is already on a percent scale, so 90 becomes "90%"; zero decimals means
    // a fraction would be rounded in the text.
    return {row.letter, QString::number(row.totalQQ), QString::number(row.totalSTAR),
        QLocale().toString(row.labAndParticipation, 'f', 0) + QStringLiteral("%")};
}

QStringList cs35NoCreditCells()
{
    // These limits are literals and do not follow the catalog, so a change to its lowest row has
    // to be repeated here.
    return {QStringLiteral("NC"), QStringLiteral("<11"), QStringLiteral("<4"), QStringLiteral("<55%")};
}
