// The pure rules of the Grades page: the course it opens on, CS35's shortfall to its target,
// and how full a progress bar is.
#include <gtest/gtest.h>

#include "grade_fixtures.h"
#include "grades/model/grade_page_rules.h"

using namespace gradetest;

namespace {

TEST(GradePageRules, ThePageOpensOnTheFirstTrackedCourseOfTheSelection)
{
    // The order of the courses is fixed and does not follow the selection: "MATH 027" stands
    // before "CPSC 035" in its row, yet CS35 wins. Codes match by exact text, so "math 027" and
    // "MATH 27" count for nothing, and a selection without a match falls back to CS35.
    const struct {
        QStringList codes;
        SupportedGradeCourse course;
    } cases[] = {
        { {}, SupportedGradeCourse::cs35 },
        { { QStringLiteral("ECON 001"), QStringLiteral("PHIL 001T") }, SupportedGradeCourse::econ001 },
        { { QStringLiteral("PHIL 001T") }, SupportedGradeCourse::phil001t },
        { { QStringLiteral("MATH 027"), QStringLiteral("CPSC 035") }, SupportedGradeCourse::cs35 },
        { { QStringLiteral("math 027"), QStringLiteral("MATH 27"), QStringLiteral("MATH 027") },
            SupportedGradeCourse::math27 },
        { { QStringLiteral("cpsc 035"), QStringLiteral("CPSC  035") }, SupportedGradeCourse::cs35 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialGradeCourse(GradeCourseFlags::fromCourseCodes(c.codes)), c.course)
            << c.codes.join(u',').toStdString();
    // CS35 is also the fallback, so the last row above would pass even if the lower-case code
    // matched. Looking at the flag itself tells the two apart.
    EXPECT_FALSE(GradeCourseFlags::fromCourseCodes({ QStringLiteral("cpsc 035") }).hasCS35InSchedule);
}

TEST(GradePageRules, ProgressIsValueOverTargetCappedAtFull)
{
    // A target of 0 gives the same 0.5 as a target of 1, so there is no division by zero, and a
    // negative value shows an empty bar.
    const struct {
        double value, target, fraction;
    } cases[] = { { 25, 21, 1 }, { 0, 21, 0 }, { 10.5, 21, 0.5 }, { 0.5, 0, 0.5 }, { 0.5, 1, 0.5 },
        { 3, 1, 1 }, { -4, 21, 0 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(targetProgressFraction(c.value, c.target), c.fraction)
            << c.value << " / " << c.target;
}

// Builds a record without the clean-up, so ids and target letter go in as given. The labs share
// one name but get the ids 1, 2 and so on.
CS35Gradebook qualified(const QList<int>& ids, const QList<double>& labs, const QString& target)
{
    CS35Gradebook book;
    for (int id : ids)
        book.standardStates.insert(QString::number(id), CS35StandardState::qualified);
    for (int i = 0; i < labs.size(); ++i)
        book.labScores.append(entry(i + 1, QStringLiteral("Lab"), labs[i]));
    book.targetLetter = target;
    return book;
}

TEST(GradePageRules, CS35ShortfallCountsWhatTheTargetRowStillNeeds)
{
    // Ids 0 to 21, every key that the clean-up keeps.
    QList<int> all;
    for (int i = 0; i < 22; ++i)
        all.append(i);
    // Nine ids that alone meet the star count of the "A" row. As the only qualified standards they
    // are still 2 short of the "D-" row, which therefore asks for 11.
    const QList<int> stars = { 2, 5, 6, 8, 10, 11, 12, 13, 19 };
    // The shortfall holds standards, stars and lab average. An empty record has no lab average to
    // set against the 90, so the whole "A" row is missing. "A+" asks for 95, so labs at 94.5 lack
    // 0.5, and that fraction alone keeps the target unmet; exactly 90 is enough for "A".
    const struct {
        CS35Gradebook book;
        CS35Shortfall missing;
        bool met;
    } cases[] = {
        { CS35Gradebook {}, { 21, 9, 90 }, false },
        { qualified(all, { 94.5 }, QStringLiteral("A+")), { 0, 0, 0.5 }, false },
        { qualified(stars, { 100 }, QStringLiteral("D-")), { 2, 0, 0 }, false },
        { qualified(all, { 95 }, QStringLiteral("A")), { 0, 0, 0 }, true },
        { qualified(all, { 90 }, QStringLiteral("A")), { 0, 0, 0 }, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cs35Shortfall(c.book), c.missing) << c.book.targetLetter.toStdString();
        EXPECT_EQ(cs35Shortfall(c.book).isMet(), c.met);
    }
    // A target that bypassed the clean-up reads as "A".
    CS35Gradebook stray;
    // Set directly and never normalized, so the lookup itself must cope with a letter that has no
    // row.
    stray.targetLetter = QStringLiteral("Z");
    EXPECT_EQ(cs35TargetRow(stray), (CS35GradeThreshold { QStringLiteral("A"), 21, 9, 90 }));
}

} // namespace
