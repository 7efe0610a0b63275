// The current-setup card's shares, titles and status lines.
#include <gtest/gtest.h>

#include "builder/views/ranking_explanation_logic.h"

namespace {

// All three weights count here, because the fields name a preferred time. The window is 8 AM to 12
// PM.
AlgorithmExplanationFields withWindow(double balance, double professor, double time)
{
    AlgorithmExplanationFields f;
    f.balanceWeight = balance;
    f.professorWeight = professor;
    f.preferredTimeName = QStringLiteral("Morning");
    f.timeWeight = time;
    f.preferredTimeStartMinutes = 480;
    f.preferredTimeEndMinutes = 720;
    return f;
}

// Leaves the preferred time unnamed but still accepts a time weight, so a test can show that a
// leftover weight is ignored.
AlgorithmExplanationFields withoutWindow(double balance, double professor, double time = 0)
{
    AlgorithmExplanationFields f;
    f.balanceWeight = balance;
    f.professorWeight = professor;
    f.timeWeight = time;
    return f;
}

// Holds the two texts of a row as a person reads them, so the table below compares strings and not
// fractions.
struct Shown {
    QString share;
    QString weight;
};

// The locale is fixed to US English, since the decimal mark and percent sign would otherwise
// depend on the machine running the test.
Shown shown(const WeightSummaryValues& row)
{
    return {shareText(row.effectiveShare, QLocale(QLocale::English, QLocale::UnitedStates)), weightText(row.rawWeight)};
}

}  // namespace

// Runs each set of weights through all three rows together, because a share depends on the total
// and a change to one weight moves the others.
TEST(RankingExplanationLogic, RowsShowSharesAndWeights)
{
    struct Case {
        const char* what;
        AlgorithmExplanationFields fields;
        QString balance, balanceWeight, professor, professorWeight, time, timeWeight;
        bool zeroNote;
    };
    // With a window, 60, 40 and 50 add up to 150, giving 40.0%, 26.7% and 33.3%. Without one the
    // total is 100 and the time weight of 50 shows as 0. Negative and NaN weights add nothing to
    // the total, though the balance row still shows -10 or a dash. A total of zero gives shares of
    // 0.0% and not a division by zero.
    const Case cases[] = {
        {"60/40/50 with a window", withWindow(60, 40, 50), "40.0%", "weight 60", "26.7%", "weight 40", "33.3%",
         "weight 50", false},
        {"60/40 without a window", withoutWindow(60, 40, 50), "60.0%", "weight 60", "40.0%", "weight 40", "0.0%",
         "weight 0", false},
        {"all zero, no window", withoutWindow(0, 0), "0.0%", "weight 0", "0.0%", "weight 0", "0.0%", "weight 0", true},
        {"all zero with a window", withWindow(0, 0, 0), "0.0%", "weight 0", "0.0%", "weight 0", "0.0%", "weight 0",
         true},
        {"only time", withWindow(0, 0, 20), "0.0%", "weight 0", "0.0%", "weight 0", "100.0%", "weight 20", false},
        {"negative balance", withoutWindow(-10, 30), "0.0%", "weight -10", "100.0%", "weight 30", "0.0%",
         "weight 0", false},
        {"negative time", withWindow(60, 40, -5), "60.0%", "weight 60", "40.0%", "weight 40", "0.0%", "weight 0",
         false},
        {"NaN balance", withoutWindow(std::nan(""), 40), "0.0%", "weight \u2013", "100.0%", "weight 40", "0.0%",
         "weight 0", false},
    };
    for (const Case& c : cases) {
        const Shown b = shown(balanceRow(c.fields));
        const Shown p = shown(professorRow(c.fields));
        const Shown t = shown(timeRow(c.fields));
        EXPECT_EQ(b.share, c.balance) << c.what;
        EXPECT_EQ(b.weight, c.balanceWeight) << c.what;
        EXPECT_EQ(p.share, c.professor) << c.what;
        EXPECT_EQ(p.weight, c.professorWeight) << c.what;
        EXPECT_EQ(t.share, c.time) << c.what;
        EXPECT_EQ(t.weight, c.timeWeight) << c.what;
        // The note depends on what counts towards the total, so a time weight of 20 alone is
        // enough to keep it away.
        EXPECT_EQ(showsZeroWeightsNote(c.fields), c.zeroNote) << c.what;
    }
}

// The weight text rounds in the same direction on both sides of zero, so -2.5 becomes -3 and not
// -2.
TEST(RankingExplanationLogic, WeightLabelRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(weightText(59.5), "weight 60");
    EXPECT_EQ(weightText(-2.5), "weight -3");
}

// Follows the time row from a complete window to none at all, and then to a name without an end.
TEST(RankingExplanationLogic, TimeRowTitleAndDetail)
{
    const WeightSummaryValues morning = timeRow(withWindow(60, 40, 50));
    EXPECT_EQ(morning.title, "Morning preference");
    EXPECT_EQ(morning.detail, QStringLiteral("Morning, 8 AM\u201312 PM"));

    AlgorithmExplanationFields afternoon = withWindow(60, 40, 50);
    afternoon.preferredTimeName = QStringLiteral("Afternoon");
    afternoon.preferredTimeStartMinutes = 720;
    afternoon.preferredTimeEndMinutes = 1020;
    EXPECT_EQ(preferredTimeDescription(afternoon), QStringLiteral("Afternoon, 12 PM\u20135 PM"));

    const WeightSummaryValues none = timeRow(withoutWindow(60, 40, 50));
    EXPECT_EQ(none.title, "Time preference");
    EXPECT_EQ(none.detail, QStringLiteral("Any time; excluded from the formula"));

    // The share follows the name alone; the description needs the window too.
    AlgorithmExplanationFields nameOnly = withWindow(60, 40, 50);
    // Only the end is removed, so the name and the weight of 50 remain.
    nameOnly.preferredTimeEndMinutes.reset();
    EXPECT_EQ(preferredTimeDescription(nameOnly), QStringLiteral("Any time; excluded from the formula"));
    // Time still counts as 50 of 150 although the description says it is excluded, so the two must
    // not be assumed to follow the same condition.
    EXPECT_NEAR(timeRow(nameOnly).effectiveShare, 1.0 / 3.0, 1e-9);
}

// Full hours drop their minutes, so 480 reads "8 AM" while 725 reads "12:05 PM". Values from 1440
// on wrap into the next day: 1470 - 1440 = 30, which is "12:30 AM".
TEST(RankingExplanationLogic, TimeTextTable)
{
    const std::pair<int, QString> cases[] = {{0, "12 AM"},       {480, "8 AM"},     {725, "12:05 PM"},
                                             {750, "12:30 PM"},  {1439, "11:59 PM"}, {1440, "12 AM"},
                                             {1470, "12:30 AM"}};
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(timeText(minutes), text) << minutes;
}

// The locale is passed in, which lets one run check two of them. The threshold keeps one decimal
// even for a whole number, so 3 reads "3.0".
TEST(RankingExplanationLogic, StatusLines)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(thresholdText(2.5, us), "Low-rating threshold: below 2.5 / 5");
    EXPECT_EQ(thresholdText(3, us), "Low-rating threshold: below 3.0 / 5");
    EXPECT_EQ(thresholdText(2.5, QLocale(QLocale::German, QLocale::Germany)), "Low-rating threshold: below 2,5 / 5");
    EXPECT_EQ(lowRatingSwitchesText(true, false), QStringLiteral("Strong penalty on \u2022 Course highlights off"));
    EXPECT_EQ(rankingBadgeText(true), "ON");
    EXPECT_EQ(rankingBadgeText(false), "OFF");
    // German puts a no-break space before the percent sign, so an ordinary space in the expected
    // text wouldn't match.
    EXPECT_EQ(shareText(0.5, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("50,0\u00a0%"));
}
