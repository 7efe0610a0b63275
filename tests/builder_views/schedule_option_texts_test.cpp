/*
 * Pins the exact wording of the schedule option texts by calling the text functions directly, with
 * no widget built. The first two tests walk tables of cases, so a new combination is one more row,
 * while the others check single sentences. The expected strings of the first three hold English
 * number and percent forms, so they need an English default locale. The last test switches that
 * process-wide default to German and has to put the old one back.
 */
#include <gtest/gtest.h>

#include "builder/views/schedule_option_texts.h"

// With no results, ranking changes nothing and only the limit picks the texts. With results,
// ranking still changes the heading of a limited search, but the limit decides the description, so
// both 200 rows share one. The 1500 row is there for the group separator in "1,500".
TEST(ScheduleOptionTexts, TitleBlockFollowsCountLimitAndRanking)
{
    const struct {
        qsizetype n;
        bool limited, ranking;
        const char *heading, *title, *description;
    } cases[] = {
        {1, false, true, "RANKED BEST MATCHES", "1 schedules work", "Options are ordered using your schedule-ranking preferences."},
        {12, false, false, "NO CLASHES OR BLOCKED TIMES", "12 schedules work",
         "Choose a combination to open it in your week-at-a-glance calendar."},
        {200, true, false, "OPTIONS FOUND", "Showing 200 schedules",
         "This course mix created many combinations, so TamberPlan kept the strongest options found while limiting the "
         "search to keep your device responsive."},
        {200, true, true, "TOP MATCHES FOUND", "Showing 200 schedules",
         "This course mix created many combinations, so TamberPlan kept the strongest options found while limiting the "
         "search to keep your device responsive."},
        {0, true, true, "SEARCH LIMIT REACHED", "Try fewer courses",
         "This course mix created too many combinations to finish safely. Remove a course and try again."},
        {0, false, true, "NO CLASHES OR BLOCKED TIMES", "No schedules work",
         "Every available section combination has a class conflict or overlaps a blocked time."},
        {0, false, false, "NO CLASHES OR BLOCKED TIMES", "No schedules work",
         "Every available section combination has a class conflict or overlaps a blocked time."},
        {1500, false, false, "NO CLASHES OR BLOCKED TIMES", "1,500 schedules work",
         "Choose a combination to open it in your week-at-a-glance calendar."},
    };
    for (const auto& c : cases) {
        // The checks sit on the same lines for each row, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(testing::Message() << c.n << " limited " << c.limited << " ranking " << c.ranking);
        EXPECT_EQ(scheduleOptionsHeading(c.n, c.limited, c.ranking), QString::fromUtf8(c.heading));
        EXPECT_EQ(scheduleOptionsTitle(c.n, c.limited), QString::fromUtf8(c.title));
        EXPECT_EQ(scheduleOptionsDescription(c.n, c.limited, c.ranking), QString::fromUtf8(c.description));
    }
    EXPECT_EQ(scheduleOptionsEmptyHint(true), "Remove one course to reduce the number of combinations, then try again.");
    EXPECT_EQ(scheduleOptionsEmptyHint(false), "Remove one course or return to the picker and choose an alternative.");
    EXPECT_EQ(scheduleBuildingMessage(1), "Checking section combinations across 1 courses for time conflicts.");
    EXPECT_EQ(scheduleOptionTitle(7), "OPTION 7");
}

TEST(ScheduleOptionTexts, ChipsAppearByPreferenceAndPenalty)
{
    // The facts are filled by position: balance, average rating, rated count, low-rated flag, time
    // fit, ranking score. So 0.8 gives "Balance 80%", and 4.0 with a count of 1 gives "1 rated •
    // 4.0".
    OptionRankingFacts unrated{0.8, std::nullopt, 0, false, 0.5, 0.6};
    OptionRankingFacts rated{1.0, 4.0, 1, true, 0.0, 0.2};
    using C = RankingChipContent;
    const struct {
        OptionRankingFacts facts;
        PreferredClassTime preferred;
        // The penalty chip needs this switch and a low-rated course together: the afternoon row
        // has the course but not the switch, and so no chip.
        bool penalizes;
        QList<C> chips;
    } cases[] = {
        {unrated, PreferredClassTime::none, true,
         {C{"chart.bar.fill", "Balance 80%"}, C{"star.fill", "Professors unrated"}}},
        {rated, PreferredClassTime::morning, true,
         {C{"chart.bar.fill", "Balance 100%"}, C{"star.fill", "1 rated \u2022 4.0"}, C{"sunrise.fill", "Morning 0%"},
          C{"arrow.down.right.circle.fill", "75% low-rating penalty"}}},
        {rated, PreferredClassTime::afternoon, false,
         {C{"chart.bar.fill", "Balance 100%"}, C{"star.fill", "1 rated \u2022 4.0"}, C{"sun.max.fill", "Afternoon 0%"}}},
        // The penalty needs a low-rated course, whatever the highlighting.
        {unrated, PreferredClassTime::none, true, {C{"chart.bar.fill", "Balance 80%"}, C{"star.fill", "Professors unrated"}}},
    };
    // Comparing whole lists also checks the order of the chips and that no extra one appears.
    for (const auto& c : cases)
        EXPECT_EQ(rankingChips(c.facts, c.preferred, c.penalizes), c.chips);
}

TEST(ScheduleOptionTexts, SpokenDescription)
{
    const QString summary = QString::fromUtf8("3 days  \u2022  9 AM\u20135 PM");
    // The average is spoken with one decimal, so 3.75 becomes 3.8. The last value, 0.87, is the
    // score spoken as 87%.
    OptionRankingFacts rated{0.5, 3.75, 3, false, 0.25, 0.87};
    OptionRankingFacts unrated{0.5, std::nullopt, 0, false, 0.5, 1.0};
    // Without ranking, the score, rating and time fit are all left out, although the facts and a
    // preference are passed in.
    EXPECT_EQ(scheduleOptionAccessibilityText(4, summary, false, rated, PreferredClassTime::morning),
              "Schedule option 4, " + summary);
    EXPECT_EQ(scheduleOptionAccessibilityText(1, summary, true, rated, PreferredClassTime::morning),
              "Ranked schedule option 1, 87%, " + summary +
                  ", average professor rating 3.8 out of 5 across 3 matched instructors, morning fit 25%");
    EXPECT_EQ(scheduleOptionAccessibilityText(2, summary, true, unrated, PreferredClassTime::none),
              "Ranked schedule option 2, 100%, " + summary + ", no matched professor ratings");
    // The same facts as above with a preference set: only the fit clause is added, 0.5 read as
    // 50%.
    EXPECT_EQ(scheduleOptionAccessibilityText(2, summary, true, unrated, PreferredClassTime::afternoon),
              "Ranked schedule option 2, 100%, " + summary + ", no matched professor ratings, afternoon fit 50%");
}

TEST(ScheduleOptionTexts, NumbersFollowTheLocale)
{
    // A default-constructed QLocale takes the current default, so this keeps it for the end of the
    // test.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ratingText(4.0), "4,0");
    EXPECT_EQ(scheduleOptionsTitle(1500, true), "Showing 1.500 schedules");
    // Index 1 is the rating chip, after the balance chip. 4.25 rounds up to 4,3.
    EXPECT_EQ(rankingChips({0.8, 4.25, 2, false, 0.5, 0}, PreferredClassTime::none, false)[1].text,
              QString::fromUtf8("2 rated \u2022 4,3"));
    EXPECT_EQ(wholePercentText(0.8), QString::fromUtf8("80\u00a0%"));
    // EXPECT carries on after a failure, so this line is still reached. An ASSERT above it could
    // return early and leave German set for later tests.
    QLocale::setDefault(saved);
}
