/*
 * Checks the option card from its data to its pixels. optionCardContent turns a timetable
 * candidate into texts, chips and rows; optionCardLayout places them for a width, and
 * optionCardHeight has to give the same height. miniWeekLayout does the placing for the small week
 * grid. These run on plain values, while two widget tests click a card and render a mini week. One
 * three-course candidate feeds all tests but the summary one, so changing it can shift expected
 * rows, columns and colours.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

#include "builder/views/mini_week_layout.h"
#include "builder/views/mini_week_view.h"
#include "builder/views/schedule_option_card_fonts.h"
#include "builder/views/schedule_option_card_view.h"
#include "view_fixtures.h"

using namespace viewfixtures;

namespace {

// CS 035 (blue, Mon/Wed 9:00–9:50), MATH 027 (green, Tue/Thu 10:30–11:45, low-rated) and a
// second-half-term seminar (Mon 13:00–13:50, Sat 10:00–11:00).
TimetableCandidate threeCourseCandidate()
{
    // Weekdays count from 1 for Sunday and times are minutes after midnight: meeting(7, 600, 660)
    // is Saturday 10:00 to 11:00. The order of courses and meetings fixes the indexes that the
    // tests below use.
    TimetableCandidate c = candidate(
        {course("CS 035", "Data Structures", CourseAccent::blue, {meeting(2, 540, 590), meeting(4, 540, 590)}),
         course("MATH 027", "Linear Algebra", CourseAccent::green, {meeting(3, 630, 705), meeting(5, 630, 705)}, "LEC 02"),
         course("PHIL 001T", "Ethics (Fall II)", CourseAccent::plum, {meeting(2, 780, 830), meeting(7, 600, 660)}, "SEM 03")});
    c.lowRatedCourseIDs = {"MATH 027|Linear Algebra"};
    return c;
}

}  // namespace

TEST(ScheduleOptionCard, RowsMarkLowRatedCoursesOnlyWhenHighlighting)
{
    const TimetableCandidate c = threeCourseCandidate();
    for (bool highlights : {false, true}) {
        const OptionCardContent content = optionCardContent(2, c, true, PreferredClassTime::none, false, highlights);
        ASSERT_EQ(content.rows.size(), 3);
        EXPECT_EQ(content.rows[0].code, "CS 035");
        EXPECT_EQ(content.rows[1].sectionLabel, "LEC 02");
        EXPECT_EQ(content.rows[1].lowRated, highlights);
        EXPECT_FALSE(content.rows[0].lowRated);
        EXPECT_FALSE(content.rows[2].lowRated);
        EXPECT_EQ(content.rows[2].id, "PHIL 001T|Ethics (Fall II)|SEM 03-id");
    }
    // The penalty chip follows the penalty setting, not the highlighting.
    EXPECT_EQ(optionCardContent(1, c, true, PreferredClassTime::none, true, false).chips.last().text, "75% low-rating penalty");
    // With ranking off, chips and match text vanish although a preferred time, the penalty and the
    // highlighting are all on, and the accessible text is left with number and summary.
    const OptionCardContent unranked = optionCardContent(1, c, false, PreferredClassTime::morning, true, true);
    EXPECT_TRUE(unranked.chips.isEmpty());
    EXPECT_TRUE(unranked.matchText.isEmpty());
    EXPECT_EQ(unranked.accessibleText, "Schedule option 1, " + c.summary());
}

TEST(ScheduleOptionCard, LayoutStacksItsBlocksAndAgreesWithTheListHeight)
{
    const TimetableCandidate c = threeCourseCandidate();
    TimetableCandidate empty = c;
    empty.choices.clear();
    empty.events.clear();
    const struct {
        double width;
        const TimetableCandidate* candidate;
        bool ranking;
        PreferredClassTime preferred;
        int chipColumns;
    } cases[] = {
        {560, &c, true, PreferredClassTime::morning, 4},  // four chips side by side
        {290, &c, true, PreferredClassTime::morning, 2},  // two rows of two
        {150, &c, true, PreferredClassTime::none, 1},     // one chip per row
        {380, &c, false, PreferredClassTime::none, 3},    // no chips
        {380, &empty, true, PreferredClassTime::none, 3}, // no sections: no row stack
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " ranking " << k.ranking);
        const OptionCardContent content = optionCardContent(1, *k.candidate, k.ranking, k.preferred, true, true);
        const OptionCardLayout l = optionCardLayout(k.width, content);
        // The column count is chosen from the content width, the card less 17 of padding on each
        // side: 560 gives 526 and four columns, 150 gives 116 and one.
        EXPECT_EQ(optionCardChipColumns(k.width - 34), k.chipColumns);
        EXPECT_DOUBLE_EQ(l.height, optionCardHeight(k.width, content));
        EXPECT_EQ(l.chipRects.size(), content.chips.size());
        EXPECT_EQ(l.rowRects.size(), k.candidate->choices.size());
        EXPECT_EQ(l.matchValueRect.isEmpty(), !k.ranking);
        // Mini week at full content width, 116 high; 15 between blocks; 17 padding around.
        EXPECT_EQ(l.miniWeekRect, QRectF(17, l.miniWeekRect.top(), k.width - 34, 116));
        const double above = l.chipRects.isEmpty() ? l.arrowRect.bottom() : l.chipRects.last().bottom();
        EXPECT_GE(l.miniWeekRect.top() - above, 15 - 1e-9);
        // Without rows the mini week is the last block. The height is rounded up to a whole point:
        // a last bottom of 300.2 makes 317.2, so 318.
        const double last = l.rowRects.isEmpty() ? l.miniWeekRect.bottom() : l.rowRects.last().bottom();
        EXPECT_DOUBLE_EQ(std::ceil(last + 17), l.height);
        if (!l.rowRects.isEmpty()) {
            EXPECT_DOUBLE_EQ(l.rowRects.first().top(), l.miniWeekRect.bottom() + 15);
        }
        for (qsizetype i = 0; i < l.chipRects.size(); ++i) {
            EXPECT_GE(l.chipRects[i].left(), 17);
            EXPECT_LE(l.chipRects[i].right(), k.width - 17 + 1e-9);
            // i - i % chipColumns is the first chip of the row: with two columns, chip 3 is
            // compared with chip 2.
            EXPECT_DOUBLE_EQ(l.chipRects[i].top(), l.chipRects[i - i % k.chipColumns].top());  // rows line up
        }
    }
}

TEST(ScheduleOptionCard, SummaryWrapsRatherThanLosingTheEndOfTheDay)
{
    // Five days from 10:35 AM to 10:50 PM: the longest kind of summary, beside a match column.
    const TimetableCandidate c = candidate(
        {course("CS 035", "Data Structures", CourseAccent::blue,
                {meeting(2, 635, 690), meeting(3, 635, 690), meeting(4, 635, 690), meeting(5, 635, 690)}),
         course("CHEM 010L", "Chemistry Lab", CourseAccent::plum, {meeting(6, 1140, 1370)})});
    const QFontMetricsF summary(optionCardSummaryFont());
    for (const double width : {560.0, 280.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << "card width " << width);
        const OptionCardContent content = optionCardContent(100, c, true, PreferredClassTime::none, false, false);
        const OptionCardLayout l = optionCardLayout(width, content);
        // Measured in the summary font at the width the layout granted, with 1000 points of height
        // so that only the width forces line breaks.
        const QRectF needed = summary.boundingRect(QRectF(QPointF(0, 0), QSizeF(l.summaryRect.width(), 1000)),
                                                   Qt::TextWordWrap, wrappableSummary(content.summary));
        EXPECT_LE(needed.height(), l.summaryRect.height() + 1e-9);
        EXPECT_LE(l.summaryRect.right(), l.matchLabelRect.left());
        EXPECT_LE(l.summaryRect.bottom(), l.chipRects.first().top() - 15 + 1e-9);
        EXPECT_DOUBLE_EQ(l.height, optionCardHeight(width, content));
    }
}

TEST(ScheduleOptionCard, ClickAnywhereOnTheFaceCallsTheActionOnce)
{
    int calls = 0;
    ScheduleOptionCardView card(3, threeCourseCandidate(), {}, true, PreferredClassTime::afternoon, false, true, true,
                                [&] { ++calls; });
    card.resize(400, card.heightForWidth(400));
    card.show();
    QApplication::processEvents();
    const OptionCardLayout l = card.cardLayout();
    // cardLayout() counts from the contents rectangle, and the margin outside it holds the shadow;
    // without this offset the clicks would land too far up and to the left.
    const QPoint origin = card.contentsRect().topLeft();
    for (const QRectF& r : {l.miniWeekRect, l.rowRects.last(), l.chipRects.first(), l.titleRect})
        QTest::mouseClick(&card, Qt::LeftButton, {}, origin + r.center().toPoint());
    // One call per click: a block that swallowed its click would lower the count, a click handled
    // twice would raise it.
    EXPECT_EQ(calls, 4);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(2, 2));  // the shadow's room is not the card
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(card.objectName(), "scheduleOptionCard3");
    EXPECT_TRUE(card.accessibleName().endsWith(", afternoon fit 50%"));
}

TEST(MiniWeekLayout, PlacesTheCandidatesClassesWithOutlinesAndDimming)
{
    const TimetableCandidate c = threeCourseCandidate();
    // 960 minutes share the 96 points below the 20-point header, so one minute is 0.1 point, and
    // each of the five columns is 100 wide.
    const MiniWeekGeometry g{QSizeF(500, 116), 420, 1380, 20};
    TimeExclusion weekend;
    weekend.weekdays = {1, 7};
    weekend.startMinutes = 600;
    weekend.endMinutes = 700;
    const QList<TimeExclusion> exclusions = TimeExclusion::defaultSleepPeriods() + QList<TimeExclusion>{weekend};

    const MiniWeekLayout on = miniWeekLayout(g, c.events, c.lowRatedCourseIDs, exclusions, true, true);
    // Five weekday meetings drawn, in event order; the Saturday one leaves no mark.
    ASSERT_EQ(on.classes.size(), 5);
    QList<int> columns;
    QList<bool> outlined, dimmed;
    for (const auto& b : on.classes) {
        columns << b.column;
        outlined << b.outlined;
        dimmed << b.dimmed;
    }
    // A column is the weekday less 2: Monday and Wednesday, Tuesday and Thursday, then the
    // seminar's Monday.
    EXPECT_EQ(columns, QList<int>({0, 2, 1, 3, 0}));
    EXPECT_EQ(outlined, QList<bool>({false, false, true, true, false}));
    // The seminar belongs to the second half-term; this week lies in the first.
    EXPECT_EQ(dimmed, QList<bool>({false, false, false, false, true}));
    // 9:00 is 120 minutes into the window, 12 points below the header's end at 20; 50 minutes make
    // 5 points. The column's 100 points lose 4 on each side.
    EXPECT_EQ(on.classes[0].rect, QRectF(4, 32, 92, 5));
    EXPECT_EQ(on.classes[2].accent, CourseAccent::green);

    // Sleep is cut to 07:00–08:00 and 22:00–23:00 on each of the five columns; the weekend
    // block leaves no mark.
    ASSERT_EQ(on.blockedTimes.size(), 10);
    // Two sleep periods in five columns make ten blocks; the first two are Monday's, the last is
    // Friday's. 22:00 lies 900 minutes into the window, hence 20 + 90 = 110.
    EXPECT_EQ(on.blockedTimes[0].rect, QRectF(4, 20, 92, 6));
    EXPECT_EQ(on.blockedTimes[1].rect, QRectF(4, 110, 92, 6));
    EXPECT_EQ(on.blockedTimes[9].column, 4);

    const MiniWeekLayout off = miniWeekLayout(g, c.events, c.lowRatedCourseIDs, {}, false, false);
    EXPECT_TRUE(off.blockedTimes.isEmpty());
    for (const auto& b : off.classes) {
        EXPECT_FALSE(b.outlined);
        EXPECT_FALSE(b.dimmed);
    }

    // In a week of the second half-term the seminar is active.
    TimetableCandidate late = c;
    // Rebuilt from the same choices, so the seminar's Monday block keeps index 4.
    late.events = makeScheduleEvents(c.choices, mondayStartingWeek(testsupport::nyTime(2026, 11, 4, 12)));
    EXPECT_FALSE(miniWeekLayout(g, late.events, {}, {}, false, true).classes[4].dimmed);
    EXPECT_TRUE(miniWeekLayout(g, {}, {}, exclusions, true, true).classes.isEmpty());
}

TEST(MiniWeekView, ColoursFollowDarkModeAtTheNextPaint)
{
    TimeExclusion lunch;
    lunch.weekdays = {2};
    lunch.startMinutes = 720;
    lunch.endMinutes = 840;
    MiniWeekView view(threeCourseCandidate(), {lunch}, true, false, 420, 1380, 20);
    view.resize(500, 116);
    // These settings are shared by the whole process: the key is removed again after sampling so
    // that later tests do not inherit a mode.
    auto& defaults = platform::UserDefaults::standard();
    // An empty part of Tuesday's column, and the middle of Monday's blocked lunch.
    auto sample = [&](QPoint at) {
        // Starts transparent and is rendered without the window background, so the alpha read back
        // comes from the view's own painting alone. ARGB32 is not premultiplied, which leaves the
        // red channel comparable with full white below.
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());  // no window background
        return image.pixelColor(at);
    };
    // For the column sample, x 150 is in Tuesday's column and y 100 is 80 points under the header:
    // 800 minutes after 7:00, or 20:20, long after that day's class.
    const QPoint column(150, 100), blocked(50, 20 + 36);
    defaults.set("appDarkMode", false);
    const QColor lightColumn = sample(column), lightBlocked = sample(blocked);
    // The view is neither rebuilt nor told of the change: colours cached at construction would
    // make the samples of both modes alike.
    defaults.set("appDarkMode", true);
    const QColor darkColumn = sample(column), darkBlocked = sample(blocked);
    defaults.remove("appDarkMode");
    // Light: the canvas at 0.72 × 0.68; dark: white at 0.08 × 0.68.
    EXPECT_NEAR(lightColumn.alphaF(), 0.72 * 0.68, 0.02);
    // 0.08 × 0.68 is about 0.054, or 14 of 255 alpha steps; the tolerance absorbs such rounding.
    EXPECT_NEAR(darkColumn.alphaF(), 0.08 * 0.68, 0.02);
    EXPECT_GT(darkColumn.redF(), 0.95);
    // The blocked time takes the accent of the mode in force.
    EXPECT_NE(lightBlocked, darkBlocked);
}
