// Paging and texts of the timetable PDF, checked on the plan without rendering.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "builder/views/schedule_pdf_layout.h"
#include "catalog/course_catalog.h"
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

QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QList<TextBlock> blocksOf(const Card& card)
{
    return QList<TextBlock>{card.codeText, card.titleText, card.sectionText} + card.meetingTexts;
}

// Rounding of summed advances is not overprint.
bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    return common.width() > 0.1 && common.height() > 0.1;
}

// A text that stays within its box and its card, whole (nothing cut), on lines no wider than the box.
void expectFits(const TextBlock& text, const QString& source, const Card& card)
{
    EXPECT_EQ(withoutBlanks(text.lines.join(QString())), withoutBlanks(source)) << "cut";
    EXPECT_LE(text.height(), text.box.height() + 0.01);
    for (double width : text.lineWidths)
        EXPECT_LE(width, text.box.width() + 0.01);
    EXPECT_TRUE(card.background().contains(text.inked()));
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

// Every section of the catalog, laid out as one long timetable: each text fits its box whole, the
// code ends before the title begins, and no text of a page prints over another.
TEST(SchedulePdfLayout, EveryCatalogSectionFitsItsCardWithoutOverprint)
{
    QList<ScheduledCourseChoice> choices;
    for (const Course& course : CourseCatalog::courses())
        for (const CourseOption& option : course.options)
            choices << ScheduledCourseChoice{course, option};
    ASSERT_EQ(choices.size(), 644);
    const Plan p = plan(choices, kGenerated, kUS);

    int condensedCodes = 0, wrappedTitles = 0;
    for (const Page& page : p.pages) {
        QList<QRectF> inked;
        for (const Card& card : page.cards) {
            SCOPED_TRACE(qPrintable(card.code + u' ' + card.title + u' ' + card.sectionLine));
            expectFits(card.codeText, card.code, card);
            expectFits(card.titleText, card.title, card);
            expectFits(card.sectionText, card.sectionLine, card);
            ASSERT_EQ(card.meetingTexts.size(), card.meetingLines.size());
            for (qsizetype i = 0; i < card.meetingLines.size(); ++i)
                expectFits(card.meetingTexts[i], card.meetingLines[i], card);
            EXPECT_EQ(card.codeText.lines.size(), 1);
            EXPECT_LE(card.codeText.inked().right(), card.titleText.box.left() - kCodeTitleGap + 0.01);
            condensedCodes += card.codeText.face.condensed;
            wrappedTitles += card.titleText.lines.size() > 1;
            EXPECT_LE(card.top + card.height, kBottomLimit + 10);
            for (const TextBlock& text : blocksOf(card))
                inked << text.inked();
        }
        for (qsizetype i = 0; i < inked.size(); ++i)
            for (qsizetype j = i + 1; j < inked.size(); ++j)
                EXPECT_FALSE(overlap(inked[i], inked[j])) << "page " << page.number;
    }
    // The faces that make it fit are used where needed only.
    EXPECT_GE(condensedCodes, 4);
    EXPECT_LT(condensedCodes, 20);
    EXPECT_GE(wrappedTitles, 1);
}

// The widest code takes the condensed face on one line; a title of two lines puts the section line
// and the meetings below it, and the card grows by as much.
TEST(SchedulePdfLayout, WideCodesAndLongTitlesMakeRoom)
{
    const QString longTitle = QStringLiteral("Physical Chemistry: Quantum Mechanics and Spectroscopy");
    const Card wide = card(choice("DANC 051AP", "Ballet", {meeting(2, 540, 590)}), 116);
    EXPECT_TRUE(wide.codeText.face.condensed);
    EXPECT_EQ(wide.codeText.face.points, 17);
    EXPECT_EQ(wide.codeText.lines, QStringList{"DANC 051AP"});
    EXPECT_EQ(wide.height, cardHeight(1));
    EXPECT_EQ(wide.sectionText.box.top(), 116 + 29);

    const Card wrapped = card(choice("CHEM 044", longTitle, {meeting(2, 540, 590), meeting(4, 540, 590)}), 116);
    ASSERT_EQ(wrapped.titleText.lines.size(), 2);
    EXPECT_FALSE(wrapped.titleText.face.condensed);  // wrapping keeps the title's face
    const double pushed = wrapped.sectionText.box.top() - (116 + 29);
    EXPECT_GT(pushed, 0);
    EXPECT_GE(wrapped.sectionText.box.top(), wrapped.titleText.bottom() + kLineGap - 0.01);
    EXPECT_EQ(wrapped.meetingTexts[0].box.top(), 116 + 52 + pushed);
    EXPECT_EQ(wrapped.meetingTexts[1].box.top(), 116 + 52 + 21 + pushed);
    EXPECT_EQ(wrapped.height, cardHeight(2) + pushed);

    // The next card starts below the grown one, with the usual 2 points of overlapping backgrounds.
    const Plan p = plan({choice("CHEM 044", longTitle, {meeting(2, 540, 590)}), choice("CHEM 046", "Kinetics", {})},
                        kGenerated, kUS);
    ASSERT_EQ(p.pages[0].cards.size(), 2);
    EXPECT_EQ(p.pages[0].cards[1].background().top(), p.pages[0].cards[0].background().bottom() - 2);
}

// Texts no catalog course has: a code too wide for any face on one line, a section line and a
// meeting line longer than a line, a title too long for its box, line breaks in data.
TEST(SchedulePdfLayout, TextsLongerThanTheirBoxStayInside)
{
    const QString longCode = QStringLiteral("INTERDISCIPLINARY 101");
    const QString endless = QString(QStringLiteral("Seminar on Everything ")).repeated(12).trimmed();
    const QString manyInstructors = QString(QStringLiteral("Moncrieff,Gideon/")).repeated(8) + QStringLiteral("Staff");
    const Card c = card(choice(longCode, endless, {meeting(2, 540, 590, QString(QStringLiteral("Off Campus Annex ")).repeated(6))},
                               manyInstructors),
                        116);
    SCOPED_TRACE(qPrintable(c.codeText.lines.join(u'|')));
    EXPECT_GT(c.codeText.lines.size(), 1);
    EXPECT_EQ(c.codeText.face.points, 12);
    EXPECT_TRUE(c.titleText.lines.last().endsWith(QChar(0x2026)));  // cut, and says so
    EXPECT_GT(c.sectionText.lines.size(), 1);
    EXPECT_GT(c.meetingTexts[0].lines.size(), 1);
    const QList<TextBlock> texts = blocksOf(c);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_LE(texts[i].height(), kTextBoxHeight + 0.01);
        for (double width : texts[i].lineWidths)
            EXPECT_LE(width, texts[i].box.width() + 0.01);
        EXPECT_TRUE(c.background().contains(texts[i].inked()));
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(texts[i].inked(), texts[j].inked())) << i << " " << j;
    }
    EXPECT_LE(c.codeText.inked().right(), 170 - kCodeTitleGap + 0.01);

    const Card broken = card(choice("ART 001", "Studio\nArt", {}), 116);
    EXPECT_EQ(broken.titleText.lines, QStringList{"Studio Art"});
}
