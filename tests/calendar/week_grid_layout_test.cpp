// The week grid's geometry on the numbers a student sees: hours shown, heights, where each
// block stands and what it says, and the current-time line.
#include <gtest/gtest.h>

#include "calendar/model/week_grid_layout.h"
#include "calendar_fixtures.h"

using namespace calfixtures;

namespace {

// Shared by the grid tests; its id also links a task to its course in the test of accents.
const Course kGridAlgo = course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms"), CourseAccent::blue);

// Trimming is on unless a test turns it off, so inputs without late items give a day that ends at
// 18:00 and not at 23:00. The days come from week(), whose first column is Monday 14 September
// 2026.
WeekGridInputs inputsWith(QList<ScheduleEvent> events, QList<TodoItem> tasks = {}, bool trims = true)
{
    WeekGridInputs in;
    in.days = week();
    in.events = std::move(events);
    in.todoItems = std::move(tasks);
    in.trimsEmptyHours = trims;
    return in;
}

// Seven columns of 100 points.
constexpr double kWideCanvas = 34 + 700;

}  // namespace

TEST(WeekGridLayout, EndHourFollowsTheLatestItemOnAShownDay)
{
    struct Case {
        const char* what;
        WeekGridInputs inputs;
        int endHour;
    };
    // The expected hours follow one pattern: round the latest end up to a full hour, add one, and
    // stay between 18 and 23. An end at 17:10 becomes 18, then 19; 22:15 becomes 23 and would
    // reach 24, so it stops at 23. Items on days not shown, and a task without an end, leave the
    // minimum of 18.
    const QList<Case> cases = {
        {"trimming off", inputsWith({event(kGridAlgo, nyTime(2026, 9, 14, 9), 50)}, {}, false), 23},
        {"empty week", inputsWith({}), 18},
        {"ends 17:00", inputsWith({event(kGridAlgo, nyTime(2026, 9, 14, 16), 60)}), 18},
        {"ends 17:10", inputsWith({event(kGridAlgo, nyTime(2026, 9, 14, 16), 70)}), 19},
        {"ends 17:30", inputsWith({event(kGridAlgo, nyTime(2026, 9, 15, 16, 30), 60)}), 19},
        {"ends 21:00", inputsWith({event(kGridAlgo, nyTime(2026, 9, 14, 20), 60)}), 22},
        {"task ends 22:15", inputsWith({}, {task(QStringLiteral("T"), nyTime(2026, 9, 16, 9), 1200, 1335)}), 23},
        {"event on another week", inputsWith({event(kGridAlgo, nyTime(2026, 9, 21, 20), 60)}), 18},
        {"task without end", inputsWith({}, {task(QStringLiteral("T"), nyTime(2026, 9, 16), 1200, std::nullopt)}), 18},
        {"task on an unshown day", inputsWith({}, {task(QStringLiteral("T"), nyTime(2026, 9, 22), 1200, 1300)}), 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekGridEndHour(c.inputs), c.endHour) << c.what;
}

TEST(WeekGridLayout, FrameOfTheFullDay)
{
    const WeekGridLayout L = weekGridLayout(inputsWith({}, {}, false), kWideCanvas, QDate(2026, 9, 16));
    EXPECT_EQ(L.endHour, 23);
    // The header takes 48 points and each hour 56, so 07:00 to 23:00 gives 48 + 16 × 56 = 944.
    EXPECT_DOUBLE_EQ(L.totalHeight, 944);
    // Sixteen hours need seventeen lines, because both ends are drawn. The closing line has no
    // label, which leaves sixteen labels.
    ASSERT_EQ(L.hourLines.size(), 17);
    int labels = 0;
    for (const WeekGridHourLine& line : L.hourLines)
        labels += line.label.isEmpty() ? 0 : 1;
    EXPECT_EQ(labels, 16);
    EXPECT_EQ(L.hourLines.first().label, QStringLiteral("7a"));
    EXPECT_EQ(L.hourLines[5].label, QStringLiteral("12p"));
    EXPECT_EQ(L.hourLines[15].label, QStringLiteral("10p"));
    EXPECT_TRUE(L.hourLines.last().label.isEmpty());
    EXPECT_DOUBLE_EQ(L.hourLines.first().opacity, 0.8);
    EXPECT_DOUBLE_EQ(L.hourLines[1].opacity, 0.55);
    EXPECT_DOUBLE_EQ(L.hourLines.last().opacity, 0.8);
    // Seven columns are bounded by eight separators, one on the left edge and one after each
    // column.
    EXPECT_EQ(L.separators.size(), 8);
    // Only Wednesday is today.
    for (const WeekGridColumn& c : L.columns)
        EXPECT_EQ(c.isToday, c.day == QDate(2026, 9, 16));
    EXPECT_TRUE(L.roomy);
    EXPECT_EQ(L.columns.first().weekday, QStringLiteral("Mon"));

    const WeekGridLayout trimmed = weekGridLayout(inputsWith({}), kWideCanvas, QDate(2026, 9, 16));
    // The trimmed day runs from 07:00 to 18:00, so the height is 48 + 11 × 56 = 664.
    EXPECT_DOUBLE_EQ(trimmed.totalHeight, 664);
}

TEST(WeekGridLayout, CanvasWidthScrollsOnlyInWideWindows)
{
    EXPECT_DOUBLE_EQ(weekGridCanvasWidth(390, 390, 7), 390);
    // Here the canvas is widened to 34 points for the hour labels plus 7 × 90 for the columns,
    // which is 664. At 900 the width is already enough, and at 390 it stays as given, so the
    // columns shrink to (390 − 34) / 7, about 50.86.
    EXPECT_DOUBLE_EQ(weekGridCanvasWidth(500, 700, 7), 664);
    EXPECT_DOUBLE_EQ(weekGridCanvasWidth(900, 900, 7), 900);
    const WeekGridLayout narrow = weekGridLayout(inputsWith({}), 390, QDate());
    EXPECT_NEAR(narrow.columnWidth, 50.86, 0.01);
    EXPECT_FALSE(narrow.roomy);
    EXPECT_EQ(narrow.columns.first().weekday, QStringLiteral("M"));

    // Without days the width is not divided by zero: the whole 390 − 34 = 356 counts as one column
    // width, no column is made, and the single separator stands at the edge of the label strip.
    WeekGridInputs none;
    const WeekGridLayout empty = weekGridLayout(none, 390, QDate());
    EXPECT_DOUBLE_EQ(empty.columnWidth, 356);
    EXPECT_TRUE(empty.columns.isEmpty());
    ASSERT_EQ(empty.separators.size(), 1);
    EXPECT_DOUBLE_EQ(empty.separators.first().center().x(), 34);
}

TEST(WeekGridLayout, ClassAndTaskBlocksStandAtTheirTimes)
{
    const QList<TodoItem> tasks = {
        task(QStringLiteral("20 minutes"), nyTime(2026, 9, 15, 12), 600, 620),
        task(QStringLiteral("early"), nyTime(2026, 9, 15), 360, 480),
        task(QStringLiteral("before the day"), nyTime(2026, 9, 15), 360, 405),
        task(QStringLiteral("no due date"), std::nullopt, 600, 660),
        task(QStringLiteral("other week"), nyTime(2026, 9, 22), 600, 660),
    };
    const WeekGridLayout L = weekGridLayout(
        inputsWith({event(kGridAlgo, nyTime(2026, 9, 14, 9), 50), event(kGridAlgo, nyTime(2026, 9, 14, 6, 30), 60),
                    event(kGridAlgo, nyTime(2026, 9, 22, 9), 50)},
                   tasks, false),
        kWideCanvas, QDate());

    // The third event, on 22 September, lies outside the shown week and gets no block.
    ASSERT_EQ(L.classes.size(), 2);
    const QRectF nine = L.classes[0].rect;
    // Fifty minutes at 56 points an hour is 46.67, less a gap of 3. The top is 48 + 2 × 56 for two
    // hours after 07:00, plus 1, which gives 161. The width is the column's 100 less 4, centred in
    // it.
    EXPECT_NEAR(nine.height(), 50.0 / 60 * 56 - 3, 1e-9);
    EXPECT_DOUBLE_EQ(nine.top(), 161);
    EXPECT_DOUBLE_EQ(nine.width(), 96);
    EXPECT_DOUBLE_EQ(nine.center().x(), 34 + 50);
    // Not cut: a 06:30 class reaches up into the header band.
    EXPECT_LT(L.classes[1].rect.top(), 48);

    // Three of the five tasks get no block: one ends at 06:45, before the grid starts, one has no
    // due date and one belongs to another week.
    ASSERT_EQ(L.tasks.size(), 2);
    EXPECT_EQ(L.tasks[0].item.title, QStringLiteral("20 minutes"));
    // Twenty minutes would give less than 16 points, so the block is raised to a minimum height of
    // 30.
    EXPECT_DOUBLE_EQ(L.tasks[0].rect.height(), 30);
    EXPECT_EQ(L.tasks[0].column, 1);
    // Cut to 07:00–08:00.
    EXPECT_DOUBLE_EQ(L.tasks[1].rect.height(), 53);
    // One hour is 56 points less the gap of 3, and the top is the header's 48 plus 1. Unlike the
    // 06:30 class, an early task is cut at 07:00.
    EXPECT_DOUBLE_EQ(L.tasks[1].rect.top(), 49);
}

TEST(WeekGridLayout, BlocksWidenPastNarrowColumns)
{
    WeekGridInputs in = inputsWith({event(kGridAlgo, nyTime(2026, 9, 14, 9), 50)},
                                   {task(QStringLiteral("T"), nyTime(2026, 9, 14), 600, 660)});
    in.timeExclusions = {exclusion({2}, 720, 780)};
    const WeekGridLayout sixty = weekGridLayout(in, 34 + 7 * 60, QDate());
    EXPECT_DOUBLE_EQ(sixty.classes[0].rect.width(), 56);
    EXPECT_FALSE(sixty.classes[0].usesRoomyLayout);
    const WeekGridLayout twenty = weekGridLayout(in, 34 + 7 * 20, QDate());
    // A 20-point column less 4 would leave 16, so class and task blocks are raised to 30. The
    // blocked time has no such minimum and stays at 20 − 2 = 18. The widened block keeps the
    // column's centre and so reaches 5 points past each side.
    EXPECT_DOUBLE_EQ(twenty.classes[0].rect.width(), 30);
    EXPECT_DOUBLE_EQ(twenty.tasks[0].rect.width(), 30);
    EXPECT_DOUBLE_EQ(twenty.blockedTimes[0].rect.width(), 18);
    EXPECT_DOUBLE_EQ(twenty.classes[0].rect.center().x(), 34 + 10);
}

TEST(WeekGridLayout, BlockedTimesAreCutButSpeakTheirStoredTimes)
{
    WeekGridInputs in = inputsWith({}, {}, false);
    in.timeExclusions = TimeExclusion::defaultSleepPeriods();
    in.timeExclusions.append(exclusion({1}, 0, 420));          // never inside the day shown
    in.timeExclusions.append(exclusion({1}, 1380, 1440));      // nor this
    in.timeExclusions.append(exclusion({2}, 720, 810));        // Monday lunch, no label
    in.timeExclusions.append(exclusion({1}, 600, 660, QStringLiteral("Job")));  // Sundays only
    const WeekGridLayout full = weekGridLayout(in, kWideCanvas, QDate());

    // The grid starts on Monday, so column 0 is stored weekday 2 and Sunday, stored as 1, is
    // column 6. Monday receives two sleep blocks and the lunch; the exclusions for weekday 1 must
    // not appear here.
    QList<WeekBlockedTimeBlock> monday;
    for (const WeekBlockedTimeBlock& b : full.blockedTimes)
        if (b.column == 0)
            monday.append(b);
    ASSERT_EQ(monday.size(), 3);
    // Blocked times fill the hour exactly, without the 1-point inset and 3-point gap of classes
    // and tasks: one hour is 56 points high, starting at 48.
    EXPECT_DOUBLE_EQ(monday[0].rect.top(), 48);  // sleep cut to 07:00–08:00
    EXPECT_DOUBLE_EQ(monday[0].rect.height(), 56);
    EXPECT_TRUE(monday[0].isSleep);
    EXPECT_EQ(monday[0].accessibilityText, QStringLiteral("Sleep on Monday, 12 AM to 8 AM"));
    EXPECT_DOUBLE_EQ(monday[1].rect.top(), 48 + 15 * 56);  // 22:00–23:00
    // The text is made from the stored minutes, not from the cut block. Minute 0 is spoken as "12
    // AM" at the start, and minute 1440 as "midnight" at the end.
    EXPECT_EQ(monday[1].accessibilityText, QStringLiteral("Sleep on Monday, 10 PM to midnight"));
    EXPECT_EQ(monday[2].accessibilityText, QStringLiteral("Blocked time on Monday, 12 PM to 1:30 PM"));
    EXPECT_FALSE(monday[2].isSleep);
    int sunday = 0;
    for (const WeekBlockedTimeBlock& b : full.blockedTimes)
        sunday += b.column == 6 && b.exclusion.label == QStringLiteral("Job");
    EXPECT_EQ(sunday, 1);

    // Trimmed to 18:00: the evening sleep disappears; 17:00–19:00 is drawn to 18:00 only.
    WeekGridInputs trimmed = inputsWith({});
    trimmed.timeExclusions = {exclusion({3}, 1020, 1140)};
    const WeekGridLayout t = weekGridLayout(trimmed, kWideCanvas, QDate());
    ASSERT_EQ(t.blockedTimes.size(), 1);
    EXPECT_DOUBLE_EQ(t.blockedTimes[0].rect.height(), 56);
    // The block stops at 18:00, yet the text still names the stored end of 19:00.
    EXPECT_EQ(t.blockedTimes[0].accessibilityText, QStringLiteral("Blocked time on Tuesday, 5 PM to 7 PM"));

    // A five-day week has no Sunday column.
    WeekGridInputs weekdays = in;
    // The exclusions are the same as above; with Monday to Friday shown, the Sunday job has no
    // column to stand in.
    weekdays.days = week(5);
    for (const WeekBlockedTimeBlock& b : weekGridLayout(weekdays, kWideCanvas, QDate()).blockedTimes)
        EXPECT_NE(b.exclusion.label, QStringLiteral("Job"));
}

TEST(WeekGridLayout, SleepSymbolOnlyForTheExactLabel)
{
    WeekGridInputs in = inputsWith({}, {}, false);
    in.timeExclusions = {exclusion({2}, 600, 660, QStringLiteral("Sleep")), exclusion({2}, 600, 660, QStringLiteral("sleep")),
                         exclusion({2}, 600, 660, QStringLiteral("Sleep ")), exclusion({2}, 600, 660)};
    const WeekGridLayout L = weekGridLayout(in, kWideCanvas, QDate());
    // Four exclusions at one day and time stay four blocks in input order, so the index tells
    // which label is tested. Other case, a trailing space or an empty label is not sleep.
    ASSERT_EQ(L.blockedTimes.size(), 4);
    EXPECT_TRUE(L.blockedTimes[0].isSleep);
    EXPECT_FALSE(L.blockedTimes[1].isSleep);
    EXPECT_FALSE(L.blockedTimes[2].isSleep);
    EXPECT_FALSE(L.blockedTimes[3].isSleep);
}

TEST(WeekGridLayout, FlagsColoursAndSpokenTexts)
{
    Course secondHalf = course(QStringLiteral("MATH 101"), QStringLiteral("Calculus (Fall II)"), CourseAccent::green);
    // The meeting matches the event's Monday 09:00 to 09:50 and has an empty location, which is
    // what leaves the bare ", ," in the spoken text below.
    secondHalf.options.first().meetings = {meeting(2, 540, 590, QString())};
    WeekGridInputs in = inputsWith({event(secondHalf, nyTime(2026, 9, 14, 9), 50), event(kGridAlgo, nyTime(2026, 9, 14, 9), 50)},
                                   {task(QStringLiteral("Essay"), nyTime(2026, 9, 14), 600, 660, kGridAlgo.id()),
                                    task(QStringLiteral("Other"), nyTime(2026, 9, 14), 600, 660, QStringLiteral("GONE|x"))});
    // Only the algorithms course is listed, so the task that names "GONE|x" finds no course and
    // ends up without an accent.
    in.courses = {kGridAlgo};
    in.highlightedLowRatedCourseIDs = {secondHalf.id()};

    const WeekGridLayout off = weekGridLayout(in, kWideCanvas, QDate());
    // The title marks a second half-term course, but the flag stays off until dimming is
    // requested. The low-rating highlight does not depend on that switch.
    EXPECT_FALSE(off.classes[0].isInactiveHalfTerm);
    EXPECT_TRUE(off.classes[0].highlightsLowRating);
    EXPECT_FALSE(off.classes[1].highlightsLowRating);

    in.dimsInactiveHalfTermCourses = true;
    const WeekGridLayout on = weekGridLayout(in, kWideCanvas, QDate());
    EXPECT_TRUE(on.classes[0].isInactiveHalfTerm);
    EXPECT_FALSE(on.classes[1].isInactiveHalfTerm);  // no half-term
    // Empty location keeps its separator; the flags come last.
    EXPECT_EQ(on.classes[0].accessibilityText,
              QStringLiteral("Monday, Calculus (Fall II), 9:00 AM to 9:50 AM, , inactive this week, low professor rating"));

    EXPECT_EQ(on.tasks[0].courseAccent, CourseAccent::blue);
    EXPECT_FALSE(on.tasks[1].courseAccent.has_value());
    EXPECT_EQ(on.tasks[0].accessibilityText, QStringLiteral("Monday, Task, Essay, 10 AM\u201311 AM"));
    // A start equal to the end, 600 and 600, forms no time range, so the text says "scheduled"
    // instead.
    EXPECT_EQ(weekTaskAccessibilityText(task(QStringLiteral("Odd"), nyTime(2026, 9, 14), 600, 600)),
              QStringLiteral("Monday, Task, Odd, scheduled"));

    // A task at the same time is above both classes; of two equal classes the later wins.
    const QPointF centre = on.classes[0].rect.center();
    // Minute 545 is 09:05, inside both classes, and the one with the higher index is hit. Minute
    // 630 is 10:30, where the two tasks overlap and the later one is hit again. Minute 900 is
    // 15:00, where nothing stands.
    std::optional<WeekGridHit> hit = weekGridHitTest(on, QPointF(centre.x(), on.y(545)));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, WeekGridHit::Kind::Class);
    EXPECT_EQ(hit->index, 1);
    hit = weekGridHitTest(on, QPointF(centre.x(), on.y(630)));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, WeekGridHit::Kind::Task);
    EXPECT_EQ(hit->index, 1);
    EXPECT_FALSE(weekGridHitTest(on, QPointF(centre.x(), on.y(900))));
}

TEST(WeekGridLayout, CurrentTimeIndicator)
{
    const QList<QDate> days = week();
    struct Case {
        const char* what;
        QDateTime now;
        int endHour;
        std::optional<double> y;
    };
    // Both ends of the shown day count: 07:00 is drawn at 48 and 23:00 at 48 + 16 × 56 = 944,
    // while one minute outside gives no line. The last case uses the trimmed end hour, so 18:01 is
    // already too late.
    const QList<Case> cases = {
        {"another week", nyTime(2026, 9, 21, 10), 23, std::nullopt},
        {"before 07:00", nyTime(2026, 9, 16, 6, 59), 23, std::nullopt},
        {"exactly 07:00", nyTime(2026, 9, 16, 7), 23, 48.0},
        {"10:30", nyTime(2026, 9, 16, 10, 30), 23, 48 + 3.5 * 56},
        {"exactly 23:00", nyTime(2026, 9, 16, 23), 23, 944.0},
        {"23:01", nyTime(2026, 9, 16, 23, 1), 23, std::nullopt},
        {"after a trimmed end", nyTime(2026, 9, 16, 18, 1), 18, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<WeekTimeIndicator> line = weekTimeIndicator(days, c.now, c.endHour, 100);
        ASSERT_EQ(line.has_value(), c.y.has_value()) << c.what;
        if (line) {
            EXPECT_DOUBLE_EQ(line->line.center().y(), *c.y) << c.what;
        }
    }

    const std::optional<WeekTimeIndicator> line = weekTimeIndicator(days, nyTime(2026, 9, 16, 10, 30), 23, 100);
    EXPECT_DOUBLE_EQ(line->line.width(), 96);
    // Wednesday is the third column and spans 234 to 334, so its centre is 34 + 250. The line is 4
    // points narrower than the column, and the dot sits 3.5 points in from the left edge.
    EXPECT_DOUBLE_EQ(line->line.center().x(), 34 + 250);
    EXPECT_DOUBLE_EQ(line->dotCentre.x(), 34 + 200 + 3.5);
    EXPECT_EQ(line->accessibilityText, QStringLiteral("Current time, 10:30 AM"));

    // The same date twice: the first column only. A narrow column still gets a 12-point line.
    const QList<QDate> twice = {QDate(2026, 9, 16), QDate(2026, 9, 16)};
    const std::optional<WeekTimeIndicator> narrow = weekTimeIndicator(twice, nyTime(2026, 9, 16, 9), 23, 10);
    // A 10-point column less 4 would leave 6, so the minimum of 12 applies, still centred on the
    // first of the two equal dates.
    EXPECT_DOUBLE_EQ(narrow->line.width(), 12);
    EXPECT_DOUBLE_EQ(narrow->line.center().x(), 34 + 5);
}
