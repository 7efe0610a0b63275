// Paging and texts of the timetable PDF, checked on the plan without rendering.
#include <gtest/gtest.h>

#include "builder/views/schedule_pdf_layout.h"
#include "pdf_fixtures.h"

using namespace pdffixtures;
using namespace schedulepdf;

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);

QList<CourseMeeting> meetings(int n)
{
    QList<CourseMeeting> list;
    for (int i = 0; i < n; ++i)
        list << meeting(2 + i % 5, 480 + 60 * (i / 5), 530 + 60 * (i / 5));
    return list;
}

}  // namespace

TEST(SchedulePdfLayout, EmptyTimetableIsOnePage)
{
    const Plan p = plan({}, kGenerated, kUS);
    ASSERT_EQ(p.pages.size(), 1);
    EXPECT_EQ(p.pages[0].title, "My TamberPlan Schedule");
    EXPECT_TRUE(p.pages[0].subtitle.startsWith(QStringLiteral("Fall 2026 \u2022 0 courses \u2022 Generated Aug 24, 2026")))
        << qPrintable(p.pages[0].subtitle);
    EXPECT_TRUE(p.pages[0].cards.isEmpty());
    EXPECT_EQ(p.pages[0].footer, QStringLiteral("Page 1 \u2022 Exported from TamberPlan"));
}

TEST(SchedulePdfLayout, CardTextsAndHeights)
{
    const Plan p = plan({choice("CPSC 035", "Data Structures", {meeting(4, 600, 650), meeting(2, 540, 590, "SCI 199"),
                                                                meeting(2, 480, 530)},
                                "Ortiz,Ray/Chen,Li", "A"),
                         choice("CPSC 009", "Computing", {})},
                        kGenerated, kUS);
    ASSERT_EQ(p.pages.size(), 1);
    // One course reads "1 courses": the word stays plural.
    EXPECT_TRUE(p.pages[0].subtitle.contains(QStringLiteral("\u2022 2 courses \u2022")));
    const QList<Card>& cards = p.pages[0].cards;
    ASSERT_EQ(cards.size(), 2);

    // Codes in localized standard order (009 before 035, whatever the timetable's order).
    EXPECT_EQ(cards[0].code, "CPSC 009");
    EXPECT_EQ(cards[0].height, 97);
    EXPECT_EQ(cards[0].meetingLines, QStringList{"Meeting time to be announced"});
    EXPECT_TRUE(cards[0].timeToBeAnnounced);

    EXPECT_EQ(cards[1].code, "CPSC 035");
    EXPECT_EQ(cards[1].height, 139);
    EXPECT_EQ(cards[1].sectionLine, QStringLiteral("Section A \u2022 Ortiz, Ray/Chen, Li"));
    EXPECT_EQ(cards[1].meetingLines,
              (QStringList{QStringLiteral("Mon  \u2022  8 AM\u20138:50 AM  \u2022  SCI 101"),
                           QStringLiteral("Mon  \u2022  9 AM\u20139:50 AM  \u2022  SCI 199"),
                           QStringLiteral("Wed  \u2022  10 AM\u201310:50 AM  \u2022  SCI 101")}));
    // The next card starts 70 + 21 per line further down: backgrounds overlap by 2 points.
    EXPECT_EQ(cards[0].top, 116);
    EXPECT_EQ(cards[1].top, 116 + 70 + 21);
}

TEST(SchedulePdfLayout, WeekdayNames)
{
    EXPECT_EQ(weekdayName(1), "Sun");
    EXPECT_EQ(weekdayName(7), "Sat");
    EXPECT_EQ(weekdayName(0), "Day");
    EXPECT_EQ(weekdayName(8), "Day");
}

TEST(SchedulePdfLayout, CardsThatDoNotFitMoveWholeToTheNextPage)
{
    // Cards of 5 lines are 181 high and advance 175: on the first page they start at 116, 291
    // and 466 (466 + 181 = 647 fits), the fourth would start at 641 and end past 738.
    QList<ScheduledCourseChoice> choices;
    for (int i = 0; i < 7; ++i)
        choices << choice(QStringLiteral("HIST %1").arg(100 + i, 3, 10, QLatin1Char('0')), "History", meetings(5));
    const Plan p = plan(choices, kGenerated, kUS);
    ASSERT_EQ(p.pages.size(), 3);
    ASSERT_EQ(p.pages[0].cards.size(), 3);
    EXPECT_EQ(p.pages[0].cards.last().top, 466);
    EXPECT_EQ(p.pages[0].footer, "Page 1");
    EXPECT_EQ(p.pages[1].footer, "Page 2");
    for (int i : {1, 2}) {
        EXPECT_TRUE(p.pages[i].isContinuation);
        EXPECT_EQ(p.pages[i].title, QStringLiteral("TamberPlan Schedule \u2014 continued"));
        EXPECT_TRUE(p.pages[i].subtitle.isEmpty());
        EXPECT_EQ(p.pages[i].cards[0].top, 78);
    }
    EXPECT_EQ(p.pages[1].cards[0].code, "HIST 103");
    EXPECT_EQ(p.pages[1].cards.size(), 3);
    EXPECT_EQ(p.pages[2].cards.size(), 1);
    EXPECT_EQ(p.pages[2].footer, QStringLiteral("Page 3 \u2022 Exported from TamberPlan"));
}

TEST(SchedulePdfLayout, CardTallerThanAPageIsNotSplit)
{
    // 40 meetings: 916 points, more than a fresh page holds. It begins one new page and runs on.
    const Plan p = plan({choice("ART 001", "Studio", {meeting(2, 540, 600)}), choice("ART 002", "Marathon", meetings(40))},
                        kGenerated, kUS);
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(p.pages[1].cards.size(), 1);
    EXPECT_EQ(p.pages[1].cards[0].top, 78);
    EXPECT_EQ(p.pages[1].cards[0].meetingLines.size(), 40);
    EXPECT_GT(p.pages[1].cards[0].top + p.pages[1].cards[0].height, 792);
}
