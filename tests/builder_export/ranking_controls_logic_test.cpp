// The weight display and the clamps behind the ranking controls and the blocked-time row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builder/views/ranking_controls_logic.h"

namespace {

// Turns a clock time into the minutes after midnight that the clamps work in, so `at(11, 45)` is
// 705.
qint64 at(int h, int m)
{
    return h * 60 + m;
}

}  // namespace

// The shown and the spoken text must agree on the same whole number. 62.5 gives 63 and -2.5 gives
// -3, whereas rounding halves to even would give 62 and -2.
TEST(RankingControlsLogic, WeightShowsRoundedHalfAwayFromZero)
{
    struct Case { double value; QString percent; QString spoken; };
    const Case cases[] = {
        {60, "60%", "60 percent emphasis"},
        {62.5, "63%", "63 percent emphasis"},
        {0, "0%", "0 percent emphasis"},
        {100, "100%", "100 percent emphasis"},
        {-2.5, "-3%", "-3 percent emphasis"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weightPercentText(c.value), c.percent) << c.value;
        EXPECT_EQ(weightAccessibilityValue(c.value), c.spoken) << c.value;
    }
    // A damaged store must not stop the screen.
    EXPECT_FALSE(shownWeight(std::nan("")).has_value());
    // Neither NaN nor infinity has a whole number to show, so both give no value.
    EXPECT_FALSE(shownWeight(std::numeric_limits<double>::infinity()).has_value());
    // 1e300 is finite but far beyond a `qint64`. Converting it directly is undefined in C++, so
    // the result stops at the largest value.
    EXPECT_EQ(shownWeight(1e300), std::numeric_limits<qint64>::max());
}

// A step is worth 5, so 60 is step 12 and the next one is 65. Weights outside the range land on
// the end steps 0 and 20, and NaN, which has no place in any order, on 0.
TEST(RankingControlsLogic, SliderStepsStayWithinZeroToHundred)
{
    EXPECT_EQ(weightSliderStep(60), 12);
    EXPECT_EQ(weightForSliderStep(weightSliderStep(60) + 1), 65);
    EXPECT_EQ(weightSliderStep(-40), 0);
    EXPECT_EQ(weightSliderStep(400), 20);
    EXPECT_EQ(weightSliderStep(std::nan("")), 0);
}

TEST(RankingControlsLogic, PickerTimeAndMinutesRoundTrip)
{
    EXPECT_EQ(pickerTime(0), QTime(0, 0));
    EXPECT_EQ(pickerTime(1440), QTime(0, 0));  // end of the day shows as 12:00 AM
    EXPECT_EQ(pickerTime(750), QTime(12, 30));
    EXPECT_EQ(minutesFromTime(QTime(23, 59)), 1439);
    // An invalid `QTime` counts as midnight instead of yielding a negative number of minutes.
    EXPECT_EQ(minutesFromTime(QTime()), 0);
    // 1440 is left out because it can't survive the trip: it shows as 0:00 and reads back as 0.
    for (qint64 m : {0, 1, 479, 720, 1439})
        EXPECT_EQ(minutesFromTime(pickerTime(m)), m);
}

// A window keeps at least 30 minutes. With an end of 720 the latest start is 690, and with a start
// of 720 a pick of 730 becomes 750. The limits of the day win over that gap: 1420 + 30 stops at
// 1440, and 20 - 30 stops at 0.
TEST(RankingControlsLogic, WindowClamps)
{
    struct Case { const char* what; qint64 result; qint64 expected; };
    const Case cases[] = {
        // window 480–720
        {"start 11:45 AM", windowStartAfterPick(at(11, 45), 720), 690},
        {"start 6 AM", windowStartAfterPick(at(6, 0), 720), 360},
        // window 720–1020
        {"end 12 AM", windowEndAfterPick(0, 720), 1440},
        {"end 12:10 PM", windowEndAfterPick(at(12, 10), 720), 750},
        {"end 6 PM", windowEndAfterPick(at(18, 0), 720), 1080},
        // 1420–1440
        {"end 11:50 PM", windowEndAfterPick(at(23, 50), 1420), 1440},
        // end below 30
        {"start with end 20", windowStartAfterPick(at(9, 0), 20), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

// Follows the same half-hour rule as the window, except that a pushed-out end stops at 1439. From
// 1420, a pick of 1425 would need 1450 and so becomes 1439.
TEST(RankingControlsLogic, BlockedTimeClampsKeepEndAfterStart)
{
    struct Case { const char* what; qint64 result; qint64 expected; };
    const Case cases[] = {
        // 0–480
        {"start 7:45 AM", exclusionStartAfterPick(at(7, 45), 480), 450},
        {"end 12 AM", exclusionEndAfterPick(0, 0), 1440},
        // 720–780
        {"end 12:10 PM", exclusionEndAfterPick(at(12, 10), 720), 750},
        {"end 2 PM", exclusionEndAfterPick(at(14, 0), 720), 840},
        // 1420–1440: the push-out stops at 11:59 PM, a short range is allowed
        {"end 11:45 PM", exclusionEndAfterPick(at(23, 45), 1420), 1439},
        {"start with end 20", exclusionStartAfterPick(at(15, 0), 20), 0},
        // A start at 11:59 PM: the 11:59 PM cap would equal the start and the range would be
        // dropped when read back; the end of the day is the only end after it.
        {"end 11:50 PM after 11:59 PM", exclusionEndAfterPick(at(23, 50), 1439), 1440},
        {"end 1 AM after 11:59 PM", exclusionEndAfterPick(at(1, 0), 1439), 1440},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    // Whatever is picked, a valid stored range stays valid after either edit.
    for (qint64 start : {0LL, 450LL, 1409LL, 1420LL, 1438LL, 1439LL})
        for (qint64 end : {qint64(start + 1), qMin<qint64>(start + 30, 1440), qint64(1440)})
            for (qint64 picked = 0; picked < 1440; picked += 7) {
                // Each edit moves one end and is clamped against the stored other end. The starts
                // gather near the limit: 1409 is the last with a full half hour before 1439, and
                // 1439 is the one that needs 1440.
                EXPECT_LT(start, exclusionEndAfterPick(picked, start));
                EXPECT_LT(exclusionStartAfterPick(picked, end), end);
            }
}

// The last argument says whether the day is selected now. No value means that the change is
// refused, which differs from returning the same set because the caller then has nothing to write.
TEST(RankingControlsLogic, WeekdayToggleKeepsTheLastDay)
{
    EXPECT_FALSE(toggledWeekdays({2}, 2, true).has_value());
    EXPECT_EQ(toggledWeekdays({2}, 3, false), (QSet<int>{2, 3}));
    EXPECT_EQ(toggledWeekdays({2, 3}, 2, true), (QSet<int>{3}));
}

// A missing label gets the general title, while an empty one is kept as it is. The sleep symbol
// needs the exact label "Sleep", so other capitals or further words get the clock.
TEST(RankingControlsLogic, BlockedTimeHeader)
{
    EXPECT_EQ(exclusionRowTitle(std::nullopt), "Blocked range");
    EXPECT_EQ(exclusionRowTitle(QString()), "");
    EXPECT_EQ(exclusionRowTitle(QStringLiteral("Gym")), "Gym");
    EXPECT_EQ(exclusionRowSymbol(QStringLiteral("Sleep")), "moon.zzz.fill");
    for (const auto& label : {std::optional<QString>(), std::optional<QString>("sleep"),
                              std::optional<QString>("Sleep in"), std::optional<QString>("Gym")})
        EXPECT_EQ(exclusionRowSymbol(label), "clock.badge.xmark");
}
