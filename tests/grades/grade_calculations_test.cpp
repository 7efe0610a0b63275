// Drops, averages, weights, estimates and letters of the four courses.
#include <gtest/gtest.h>

#include "grade_fixtures.h"
#include "grades/model/cs35_gradebook.h"
#include "grades/model/cs35_grading_catalog.h"
#include "grades/model/percentage_grade_scale.h"
#include "grades/model/weighted_gradebooks.h"

using namespace gradetest;

namespace {

// Fills gradebooks by hand, with no binding or clock, and checks the values they derive. Scores
// first lose their dropped entries, then become averages, weighted points and a letter, so a wrong
// drop shows up in every later figure. A part without a score is left out of the weight, while a
// score of 0 counts in full. Where a percentage course has nothing to grade, its letter is this em
// dash; CS35 answers "NC" instead, because it matches counts and a lab average against rows of
// minimums.
const QString kDash = QString(QChar(0x2014));

TEST(GradeCalculations, EconDropsOneLowestProblemSetWithNamesBreakingTies)
{
    Econ001Gradebook book;
    book.problemSetScores = { entry(1, QStringLiteral("Problem set 1"), 80) };
    // A single score is kept, since dropping it would leave nothing to average.
    EXPECT_TRUE(book.droppedProblemSetIDs().isEmpty());
    EXPECT_EQ(book.problemSetAverage(), 80);

    book.problemSetScores.append(entry(2, QStringLiteral("Problem set 2"), 70));
    EXPECT_EQ(book.droppedProblemSetIDs(), QSet<QUuid> { idNumber(2) });
    // 70 is dropped, so the average is the remaining 80 and not 75.
    EXPECT_EQ(book.problemSetAverage(), 80);

    // Equal scores: "Problem set 2" comes before "Problem set 10" by the digits' value.
    book.problemSetScores = { entry(10, QStringLiteral("Problem set 10"), 60),
        entry(2, QStringLiteral("problem SET 2"), 60), entry(3, QStringLiteral("Problem set 3"), 90) };
    // Comparing plain text would put "10" before "2" and drop the other entry. The odd capitals
    // show that case is ignored too.
    EXPECT_EQ(book.droppedProblemSetIDs(), QSet<QUuid> { idNumber(2) });
    // Names that compare the same: the one stored first goes.
    book.problemSetScores = { entry(5, QStringLiteral("PS"), 60), entry(6, QStringLiteral("ps"), 60) };
    EXPECT_EQ(book.droppedProblemSetIDs(), QSet<QUuid> { idNumber(5) });
}

TEST(GradeCalculations, MathDropsTwoLowestHomeworkOnceThereAreThree)
{
    Math27Gradebook book;
    book.homeworkScores = { entry(1, QStringLiteral("H"), 60), entry(2, QStringLiteral("H"), 70) };
    EXPECT_TRUE(book.droppedHomeworkIDs().isEmpty());
    // Two scores are both kept: (60 + 70) / 2 = 65.
    EXPECT_EQ(book.homeworkAverage(), 65);

    book.homeworkScores = { entry(1, QStringLiteral("H"), 50), entry(2, QStringLiteral("H"), 50),
        entry(3, QStringLiteral("H"), 50), entry(4, QStringLiteral("H"), 90) };
    // Three scores tie at 50 under one name, so storage order decides and the first two go. The
    // rest average (50 + 90) / 2 = 70.
    EXPECT_EQ(book.droppedHomeworkIDs(), (QSet<QUuid> { idNumber(1), idNumber(2) }));
    EXPECT_EQ(book.homeworkAverage(), 70);
}

TEST(GradeCalculations, WeightsPointsAndEstimatesCountOnlyScoredParts)
{
    Econ001Gradebook econ;
    EXPECT_EQ(econ.includedWeight(), 0);
    EXPECT_FALSE(econ.estimatedPercentage());
    EXPECT_EQ(econ.letter(), kDash);
    econ.assessmentScores = { { QStringLiteral("finalExam"), 0 } };
    // A final exam of 0 brings in its full weight of 30 with no points, which makes the letter F
    // and not the dash.
    EXPECT_EQ(econ.includedWeight(), 30);
    EXPECT_EQ(econ.weightedPoints(), 0);
    EXPECT_EQ(econ.estimatedPercentage(), 0);
    EXPECT_EQ(econ.letter(), QStringLiteral("F"));
    econ.problemSetScores = { entry(1, QStringLiteral("P"), 90) };
    econ.assessmentScores.insert(QStringLiteral("midterm"), 80);
    // Final 30, problem sets 20 and midterm 20 make 70. The points are 90 × 0.20 = 18 and 80 ×
    // 0.20 = 16, with 0 from the final.
    EXPECT_EQ(econ.includedWeight(), 70);
    EXPECT_DOUBLE_EQ(econ.weightedPoints(), 18 + 16);

    Philosophy001TGradebook phil;
    EXPECT_EQ(phil.letter(), kDash);
    phil.assessmentScores = { { QStringLiteral("firstExam"), 80 }, { QStringLiteral("participation"), 100 } };
    EXPECT_EQ(phil.completedComponentCount(), 2);
    // The first exam weighs 20 and participation 15, so 80 and 100 yield 16 and 15 points.
    EXPECT_EQ(phil.includedWeight(), 35);
    EXPECT_DOUBLE_EQ(phil.weightedPoints(), 16 + 15);

    Math27Gradebook math;
    math.participationPercentage = 100;
    EXPECT_EQ(math.estimatedLetterBand(), kDash); // participation alone grades nothing
    EXPECT_FALSE(math.estimatedPercentage());
    math.assessmentScores = { { QStringLiteral("finalExam"), 89 } };
    math.participationPercentage = 40;
    // Participation is a bonus of up to 3 points on top of the estimate: 89 + 40 × 0.03 = 90.2.
    EXPECT_DOUBLE_EQ(*math.estimatedPercentage(), 90.2);
    EXPECT_EQ(math.estimatedLetterBand(), QStringLiteral("A"));
    math.assessmentScores = { { QStringLiteral("finalExam"), 100 }, { QStringLiteral("checkInQuiz"), 100 } };
    math.participationPercentage = 100;
    EXPECT_DOUBLE_EQ(*math.estimatedPercentage(), 103); // the bonus is not capped
    // Without the bonus removed, the two finals below would not be judged on their own scores.
    math.participationPercentage.reset();
    math.assessmentScores = { { QStringLiteral("finalExam"), 59.99 } };
    EXPECT_EQ(math.estimatedLetterBand(), QStringLiteral("F"));
    math.assessmentScores = { { QStringLiteral("finalExam"), 70 } };
    EXPECT_EQ(math.estimatedLetterBand(), QStringLiteral("C"));
}

// Values sit in pairs on and just under a minimum, so a comparison that is off at the edge fails.
// 150 and -4 show that the scale accepts numbers outside 0 to 100 and gives the top letter or F.
TEST(GradeCalculations, PercentageScalesEarnABandFromItsMinimumUp)
{
    const struct {
        std::optional<double> percentage;
        bool phil;
        const char* letter;
    } cases[] = {
        { 93, false, "A" },
        { 92.99, false, "A-" },
        { 60, false, "D-" },
        { 59.99, false, "F" },
        { 64, true, "D" },
        { 63.99, true, "F" },
        { 94, true, "A" },
        { 93.99, true, "A-" },
        { 150, false, "A" },
        { -4, true, "F" },
        { std::nullopt, false, "\u2014" },
    };
    for (const auto& c : cases) {
        // The flag picks the scale, as the same percentage can earn different letters: 60 is a D-
        // in econ, while phil is already at F from 63.99 down.
        const auto& bands = c.phil ? PercentageGradeScale::phil001t() : PercentageGradeScale::econ001();
        EXPECT_EQ(PercentageGradeScale::letter(c.percentage, bands), QString::fromUtf8(c.letter))
            << c.percentage.value_or(-999) << (c.phil ? " phil" : " econ");
    }
    EXPECT_EQ(PercentageGradeScale::econ001().size(), 12);
    EXPECT_EQ(PercentageGradeScale::phil001t().size(), 11);
}

// Builds a book in which the given standards are qualified and the others have no entry. Labs are
// numbered from 1 in list order, for their names and ids alike.
CS35Gradebook withQualified(const QList<int>& ids, const QList<double>& labs)
{
    CS35Gradebook book;
    for (int id : ids)
        book.standardStates.insert(QString::number(id), CS35StandardState::qualified);
    int n = 0;
    for (double lab : labs) {
        ++n;
        book.labScores.append(entry(n, QStringLiteral("Lab %1").arg(n), lab));
    }
    return book;
}

// The ids run from 0 to 21, which is the whole catalog.
QList<int> allStandards()
{
    QList<int> ids;
    for (int i = 0; i < 22; ++i)
        ids.append(i);
    return ids;
}

// A letter needs all three minimums of its row at once, so each case falls short in one place or
// just meets them. Full standards with no lab score still give "NC".
TEST(GradeCalculations, CS35LetterNeedsStandardsStarsAndLabsOfOneRow)
{
    // The ids of the nine STAR standards; the other thirteen follow, and together they cover 0 to
    // 21.
    const QList<int> stars = { 2, 5, 6, 8, 10, 11, 12, 13, 19 };
    const QList<int> nonStars = { 0, 1, 3, 4, 7, 9, 14, 15, 16, 17, 18, 20, 21 };
    // Four STAR and seven others make 11 standards, exactly the lowest row's minimums, so only the
    // lab average decides between D- and "NC".
    const QList<int> elevenWithFourStars = QList<int> { 2, 5, 6, 8 } + nonStars.mid(0, 7);
    QList<int> twentyOneWithEightStars = allStandards();
    // 19 is a STAR standard, so removing it lowers both counts: 21 standards and 8 STAR.
    twentyOneWithEightStars.removeAll(19);

    const struct {
        CS35Gradebook book;
        const char* letter;
    } cases[] = {
        { withQualified(allStandards(), { 95 }), "A+" },
        { withQualified(allStandards(), { 94.9 }), "A" },
        { withQualified(allStandards(), {}), "NC" },
        { withQualified(twentyOneWithEightStars, { 87 }), "A-" },
        { withQualified(elevenWithFourStars, { 55 }), "D-" },
        { withQualified(elevenWithFourStars, { 54.9 }), "NC" },
        { withQualified(stars, { 100 }), "NC" }, // nine STAR are only 9 of the 11 standards needed
        { withQualified(nonStars.mid(0, 10), { 100 }), "NC" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.book.currentLetter(), QString::fromLatin1(c.letter));

    CS35Gradebook working = withQualified(allStandards(), { 100 });
    // Inserting under an existing key replaces the qualified state. "Working" counts for nothing,
    // so both totals fall by one.
    working.standardStates.insert(QStringLiteral("19"), CS35StandardState::working);
    EXPECT_EQ(working.qualifiedCount(), 21);
    EXPECT_EQ(working.qualifiedStarCount(), 8);

    // No lab is dropped: (100 + 80 + 60) / 3 = 80. Without labs the average is empty, not 0.
    EXPECT_EQ(withQualified({}, { 100, 80, 60 }).labAverage(), 80);
    EXPECT_FALSE(CS35Gradebook {}.labAverage());
}

TEST(GradeCalculations, CS35CatalogHoldsTheCourseTables)
{
    const auto& standards = CS35GradingCatalog::standards();
    ASSERT_EQ(standards.size(), 22);
    int starCount = 0;
    for (int i = 0; i < standards.size(); ++i) {
        // Each id equals its position in the list, which the hand-written id lists above depend
        // on.
        EXPECT_EQ(standards[i].id, i);
        starCount += standards[i].isStar ? 1 : 0;
        // Standards 0 to 16 have a second chance. Standard 0 has no reflection deadline, and 17 to
        // 21 have neither.
        EXPECT_EQ(standards[i].secondChance.has_value(), i < 17);
        EXPECT_EQ(standards[i].reflectionDeadline.has_value(), i > 0 && i < 17);
    }
    EXPECT_EQ(starCount, 9);
    EXPECT_EQ(standards[11].description, QStringLiteral("Write a proof by induction."));
    const auto& rows = CS35GradingCatalog::thresholds();
    ASSERT_EQ(rows.size(), 12);
    // Rows run from the best letter to the lowest, each holding the standards, STAR and lab
    // minimums in that order. The top row asks for all 22 standards and all 9 STAR.
    EXPECT_EQ(rows.first(), (CS35GradeThreshold { QStringLiteral("A+"), 22, 9, 95 }));
    EXPECT_EQ(rows.last(), (CS35GradeThreshold { QStringLiteral("D-"), 11, 4, 55 }));
    EXPECT_EQ(CS35GradingCatalog::sourceURL().toString(),
        QStringLiteral("https://www.cs.orvane.edu/courses/CS35/F26/grading.php"));
}

} // namespace
