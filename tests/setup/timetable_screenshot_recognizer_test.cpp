// The analysis of recognised lines, on hand-made boxes: anchors, code matching, clock tokens,
// scoring, confidence, ordering and the three failures.
#include <gtest/gtest.h>

#include "setup/timetable_screenshot_recognizer.h"
#include "setup/setup_fixtures.h"

using namespace setupfixtures;
using R = TimetableScreenshotRecognizer;
using Error = TimetableScreenshotRecognitionError;

namespace {

// A box centred on (x, y) in normalised coordinates (origin lower left).
R::TextBox box(const QString& text, double x, double y, double w = 0.1, double h = 0.02)
{
    return R::makeBox(text, QRectF(x - w / 2, y - h / 2, w, h));
}

// The same, as a doubtful line's second reading.
R::TextBox second(const QString& text, double x, double y)
{
    R::TextBox b = box(text, x, y);
    b.recognizedText.secondReading = true;
    return b;
}

// Weekday headers across the top: Mon 0.2, Tue 0.35, Wed 0.5, Thu 0.65, Fri 0.8.
QList<R::TextBox> headers()
{
    return {box("Monday", 0.2, 0.95), box("Tuesday", 0.35, 0.95), box("Wednesday", 0.5, 0.95),
            box("Thursday", 0.65, 0.95), box("Friday", 0.8, 0.95)};
}

const Course& cpscCourse()
{
    static const Course c = course("CPSC 035", "Intro to Computing",
                                   {option("cpsc-01", {meeting(2, 630, 680), meeting(4, 630, 680)}, "A", "01"),
                                    option("cpsc-02", {meeting(3, 630, 680), meeting(5, 630, 680)}, "B", "02"),
                                    option("cpsc-03", {meeting(2, 810, 860), meeting(4, 810, 860)}, "C", "03")});
    return c;
}

QList<Course> catalog()
{
    return {course("MATH 027", "Calculus", {option("math-01", {meeting(3, 540, 615)})}),
            cpscCourse(),
            course("ECON 001", "Principles", {option("econ-01", {meeting(6, 600, 650)}, "D", "01"),
                                              option("econ-02", {meeting(6, 780, 830)}, "E", "02")}),
            course("CPSC 021", "Data Structures", {option("c21-01", {meeting(2, 540, 590)})}),
            course("CHEM 021", "Chemistry", {option("chem-01", {meeting(2, 540, 590)})}),
            course("BIOL 009", "No sections yet", {})};
}

const TimetableScreenshotImportResult& result(const TimetableScreenshotRecognition& r)
{
    static const TimetableScreenshotImportResult none;
    const auto* ok = std::get_if<TimetableScreenshotImportResult>(&r);
    EXPECT_TRUE(ok) << "failed: " << qPrintable(std::get<TimetableScreenshotRecognitionFailure>(r).description);
    return ok ? *ok : none;
}

std::optional<Error> failure(const TimetableScreenshotRecognition& r)
{
    const auto* f = std::get_if<TimetableScreenshotRecognitionFailure>(&r);
    return f ? f->error : std::nullopt;
}

}  // namespace

TEST(TimetableScreenshotRecognizer, weekdayHeadersBecomeAnchorsByTheirFirstThreeLetters)
{
    const struct {
        const char* text;
        int weekday;  // 0: no anchor
    } cases[] = {{"Mon", 2},        {"Monday", 2},   {"TUESDAY", 3}, {"Thurs", 5},        {"Wed 9/3", 4},
                 {"Wednesday", 4},  {" mon. ", 2},   {"THU:", 5},    {"Satire", 7},       {"Sun", 1},
                 {"Mo", 0},         {"Tu", 0},       {"Th", 0},      {"Wednesday Lab", 0}, {"9:30", 0},
                 {"CPSC 035", 0}};
    for (const auto& c : cases) {
        const auto anchors = R::findDayAnchors({box(c.text, 0.4, 0.9)});
        if (c.weekday == 0) {
            EXPECT_TRUE(anchors.isEmpty()) << c.text;
        } else {
            EXPECT_EQ(anchors, QList<R::DayAnchor>({{c.weekday, 0.4}})) << c.text;
        }
    }
    // Sorted by x; two anchors of one weekday are both kept.
    const auto anchors = R::findDayAnchors({box("Fri", 0.8, 0.9), box("Mon", 0.2, 0.9), box("Monday", 0.5, 0.9)});
    EXPECT_EQ(anchors, QList<R::DayAnchor>({{2, 0.2}, {2, 0.5}, {6, 0.8}}));
}

TEST(TimetableScreenshotRecognizer, aRowOfHeadersVouchesForItsMisreadOnes)
{
    auto row = [](const QStringList& texts, double y = 0.95, const QList<double>& xs = {0.2, 0.35, 0.5, 0.65, 0.8}) {
        QList<R::TextBox> out;
        for (qsizetype i = 0; i < texts.size(); ++i)
            out.append(box(texts[i], xs[i], y, 0.06));
        return out;
    };
    // "Tee" and "Weeo" one letter off Tue and Wed, in a row with Mon and Thu, one column apart.
    EXPECT_EQ(R::misreadDayAnchors(row({"Mon", "Tee", "Weeo", "Thu"})), (QList<R::DayAnchor>{{3, 0.35}, {4, 0.5}}));
    // Misread headers alone vouch for each other too ("Tee 8/31", "Weeo", "Thn 9/2"); "The" is
    // a letter from Tue and from Thu, and stands in Thursday's column.
    EXPECT_EQ(R::misreadDayAnchors(row({"Tee 8/31", "Weeo", "Thn 9/2"}, 0.95, {0.35, 0.5, 0.65})),
              (QList<R::DayAnchor>{{3, 0.35}, {4, 0.5}, {5, 0.65}}));
    EXPECT_EQ(R::misreadDayAnchors(row({"Tee 8/31", "Weeo", "The 9/2"}, 0.95, {0.35, 0.5, 0.65})),
              (QList<R::DayAnchor>{{3, 0.35}, {4, 0.5}, {5, 0.65}}));
    // Too few, out of order, unevenly spaced, off the row, or a letter from two weekdays ("Tun":
    // Tue or Sun) in the column of neither: nothing. In Tuesday's column, "Tun" is Tuesday.
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "Tee"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Weeo", "Tee", "Thu"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "Tee", "Weeo", "Thu"}, 0.95, {0.2, 0.35, 0.45, 0.65})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "Tue"}) + QList<R::TextBox>{box("Weeo", 0.5, 0.9, 0.06)}).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "Tue", "Tun"})).isEmpty());
    EXPECT_EQ(R::misreadDayAnchors(row({"Mon", "Tun", "Wed"})), (QList<R::DayAnchor>{{3, 0.35}}));
    // One header two letters off ("Wwe") among others a letter off or read; a header lost
    // altogether leaves a gap of two columns. Two headers two letters off are too many, and a
    // row whose words fit no run of weekdays (or fit two equally well) gives nothing.
    EXPECT_EQ(R::misreadDayAnchors(row({"Man", "Tue", "Wwe", "The", "Fri"})),
              (QList<R::DayAnchor>{{2, 0.2}, {4, 0.5}, {5, 0.65}}));
    EXPECT_EQ(R::misreadDayAnchors(row({"Man 8/31", "Tue 9/1", "Wwe 9/2"}, 0.95, {0.2, 0.35, 0.5})),
              (QList<R::DayAnchor>{{2, 0.2}, {4, 0.5}}));
    EXPECT_EQ(R::misreadDayAnchors(row({"Man", "Wed", "The"}, 0.95, {0.2, 0.5, 0.65})),
              (QList<R::DayAnchor>{{2, 0.2}, {5, 0.65}}));
    EXPECT_TRUE(R::misreadDayAnchors(row({"Man", "Wwe", "The"})).isEmpty());
    // Four words bear one letter more: every one of them off, one by two ("Vor" for Mon) and a
    // lost column between them.
    EXPECT_EQ(R::misreadDayAnchors(row({"Vor", "Tee", "The", "Fr"}, 0.95, {0.2, 0.35, 0.65, 0.8})),
              (QList<R::DayAnchor>{{2, 0.2}, {3, 0.35}, {5, 0.65}, {6, 0.8}}));
    EXPECT_TRUE(R::misreadDayAnchors(row({"Tee", "Wwe", "The"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Room", "Hall", "Lab"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Tue", "Tue", "Tue"})).isEmpty());
    // A name whose head was lost ("[SDAY") ends as Tuesday, Wednesday and Thursday do; the row
    // tells which. A two-letter remnant ("le") counts as two letters off.
    EXPECT_EQ(R::misreadDayAnchors(row({"Mon", "[SDAY", "Wed"})), (QList<R::DayAnchor>{{3, 0.35}}));
    EXPECT_EQ(R::misreadDayAnchors(row({"Mon", "Tue", "NESDAY"})), (QList<R::DayAnchor>{{4, 0.5}}));
    EXPECT_EQ(R::misreadDayAnchors(row({"Mon", "le", "The"}, 0.95, {0.2, 0.35, 0.65})),
              (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    // A tail in another weekday's column, a word that ends as no weekday, a lone "[SDAY" beside
    // a single read header, or a remnant that fits no weekday: nothing.
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "NESDAY", "Wed"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "HOLIDAY", "Wed"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "[SDAY"})).isEmpty());
    EXPECT_TRUE(R::misreadDayAnchors(row({"Mon", "xy", "Wed"})).isEmpty());
}

TEST(TimetableScreenshotRecognizer, twoHeadersReadBadlyArePlacedByTheColumnsOfTheTimesBelow)
{
    // Columns 0.15 wide from Monday at 0.2; time lines start at each column's left edge, two
    // blocks each in three columns.
    QList<R::TextBox> times;
    for (const double left : {0.13, 0.28, 0.58})
        for (const double y : {0.8, 0.5})
            times.append(R::makeBox(QStringLiteral("9:00 AM - 9:50 AM"), QRectF(left, y, 0.1, 0.02)));
    const auto headers = [&](const QString& a, double ax, const QString& b, double bx) {
        return times + QList<R::TextBox>{box(a, ax, 0.9, 0.03), box(b, bx, 0.9, 0.03)};
    };
    // "Man" and "The" three columns apart: Monday and Thursday ("The" is a letter from Tuesday
    // too, one column from Monday, but not three).
    EXPECT_EQ(R::pairedDayAnchors(headers("Man", 0.2, "The", 0.65), {}), (QList<R::DayAnchor>{{2, 0.2}, {5, 0.65}}));
    // A header read as it stands is kept out, and the pair must agree with it.
    EXPECT_EQ(R::pairedDayAnchors(headers("Mon", 0.2, "The", 0.65), {{2, 0.2}}), (QList<R::DayAnchor>{{5, 0.65}}));
    EXPECT_TRUE(R::pairedDayAnchors(headers("Man", 0.2, "The", 0.65), {{3, 0.2}}).isEmpty());
    // The hours down the left edge start lines with a time too, off the columns' spacing.
    QList<R::TextBox> hours;
    for (const double y : {0.8, 0.7, 0.6, 0.5})
        hours.append(R::makeBox(QStringLiteral("10:00 AM"), QRectF(0.03, y, 0.05, 0.02)));
    EXPECT_EQ(R::pairedDayAnchors(hours + headers("Man", 0.2, "The", 0.65), {}), (QList<R::DayAnchor>{{2, 0.2}, {5, 0.65}}));
    // Not a whole number of columns apart, fitting two runs of weekdays ("Tun" and "The" two
    // columns apart: Tue and Thu, or Sun and Tue), words no weekday is near, words of two rows, or no times to tell the columns
    // by: nothing.
    EXPECT_TRUE(R::pairedDayAnchors(headers("Man", 0.2, "The", 0.58), {}).isEmpty());
    EXPECT_TRUE(R::pairedDayAnchors(headers("Tun", 0.35, "The", 0.65), {}).isEmpty());
    EXPECT_TRUE(R::pairedDayAnchors(headers("Room", 0.2, "Hall", 0.65), {}).isEmpty());
    EXPECT_TRUE(R::pairedDayAnchors(times + QList<R::TextBox>{box("Man", 0.2, 0.9, 0.03), box("The", 0.65, 0.85, 0.03)}, {})
                    .isEmpty());
    EXPECT_TRUE(R::pairedDayAnchors({box("Man", 0.2, 0.9, 0.03), box("The", 0.65, 0.9, 0.03)}, {}).isEmpty());
    // Two letters left of a header that lost its head ("le" for Tue) count above every time
    // only; lower down they are any short word of a title or room.
    EXPECT_EQ(R::pairedDayAnchors(headers("le", 0.35, "The", 0.65), {}), (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    EXPECT_TRUE(R::pairedDayAnchors(times + QList<R::TextBox>{box("le", 0.35, 0.7, 0.03), box("The", 0.65, 0.7, 0.03)}, {})
                    .isEmpty());
}

TEST(TimetableScreenshotRecognizer, twoHeadersReadBadlyAboveTheTimesAreTakenWhenOnePairOfWeekdaysFits)
{
    // Times in two columns only: no width to place the headers by.
    QList<R::TextBox> times;
    for (const double left : {0.28, 0.58})
        times.append(R::makeBox(QStringLiteral("9:00 AM - 9:50 AM"), QRectF(left, 0.8, 0.1, 0.02)));
    const auto pair = [&](const char* a, double ax, const char* b, double bx, double y = 0.9) {
        return R::pairedDayAnchors(times + QList<R::TextBox>{box(a, ax, y, 0.03), box(b, bx, y, 0.03)}, {});
    };
    // "Toe" is a letter from Tuesday alone, "The" from Tuesday and Thursday: Tue and Thu.
    EXPECT_EQ(pair("Toe", 0.35, "The", 0.65), (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    EXPECT_EQ(pair("Toe", 0.35, "Thy", 0.65), (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    EXPECT_EQ(pair("The", 0.35, "The", 0.65), (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    EXPECT_EQ(pair("we", 0.35, "The", 0.65), (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));  // Tue's tail
    // Three headers of one row give three pairs of one grid: all three are placed.
    EXPECT_EQ(R::pairedDayAnchors(times + QList<R::TextBox>{box("Man", 0.2, 0.9, 0.03), box("le", 0.35, 0.9, 0.03),
                                                            box("The", 0.65, 0.9, 0.03)},
                                  {}),
              (QList<R::DayAnchor>{{2, 0.2}, {3, 0.35}, {5, 0.65}}));
    // Two pairs fit ("Tun" and "The": Tue and Thu, or Sun and Thu), Monday to Friday would not
    // fit in the picture ("Wod" as Wednesday, "The" as Thursday a third of it away), or the words
    // stand below a time (a title's "The"): nothing.
    EXPECT_TRUE(pair("Tun", 0.35, "The", 0.65).isEmpty());
    EXPECT_TRUE(pair("Wod", 0.28, "The", 0.6).isEmpty());
    EXPECT_TRUE(pair("Toe", 0.35, "The", 0.65, 0.7).isEmpty());
    // A header read as it stands is placed by the rows above, or the times' columns, not this.
    EXPECT_TRUE(R::pairedDayAnchors(times + QList<R::TextBox>{box("Toe", 0.35, 0.9, 0.03), box("The", 0.65, 0.9, 0.03)},
                                    {{3, 0.35}})
                    .isEmpty());

    // Times in every other column (Monday, Wednesday, Friday) give twice the columns' width,
    // which the pair's must divide: Tue and Thu one such width apart are still placed, words
    // whose columns do not divide it are not.
    QList<R::TextBox> alternate;
    for (const double left : {0.13, 0.43, 0.73})
        alternate.append(R::makeBox(QStringLiteral("9:00 AM - 9:50 AM"), QRectF(left, 0.8, 0.1, 0.02)));
    const auto above = [&](const char* a, double ax, const char* b, double bx) {
        return R::pairedDayAnchors(alternate + QList<R::TextBox>{box(a, ax, 0.9, 0.03), box(b, bx, 0.9, 0.03)}, {});
    };
    EXPECT_EQ(above("Toe", 0.35, "Ths", 0.65), (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    EXPECT_TRUE(above("Toe", 0.35, "Ths", 0.60).isEmpty());

    // A doubtful header read again: the second reading's word counts as well ("Wo" fits no pair
    // with "The", "Vue" does), and the same pair from both readings of one header is one fit.
    const QList<R::TextBox> columns = times + QList<R::TextBox>{box("The", 0.65, 0.9, 0.03)};
    EXPECT_TRUE(R::pairedDayAnchors(columns + QList<R::TextBox>{box("Wo", 0.35, 0.9, 0.03)}, {}).isEmpty());
    R::TextBox reread = box("Vue", 0.35, 0.9, 0.03);
    reread.recognizedText.secondReading = true;
    EXPECT_EQ(R::pairedDayAnchors(columns + QList<R::TextBox>{box("Wo", 0.35, 0.9, 0.03)}, {}, {reread}),
              (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
    EXPECT_EQ(R::pairedDayAnchors(columns + QList<R::TextBox>{box("Toe", 0.35, 0.9, 0.03)}, {}, {reread}),
              (QList<R::DayAnchor>{{3, 0.35}, {5, 0.65}}));
}

TEST(TimetableScreenshotRecognizer, aHeaderInCapitalsReadInTwoPiecesIsPlacedByItsHead)
{
    const struct {
        QList<R::TextBox> read;
        QList<R::DayAnchor> anchors;
    } cases[] = {
        {{box("FRET DAY", 0.8, 0.9)}, {{6, 0.8}}},
        {{box("5 RC DAY", 0.8, 0.9)}, {{6, 0.8}}},
        {{box("TUE DAY", 0.35, 0.9)}, {{3, 0.35}}},
        // The head read as a line of its own just left of the DAY: placed between the two.
        {{box("WEDNE", 0.47, 0.9, 0.04), box("DAY", 0.51, 0.9, 0.02)}, {{4, 0.485}}},
        {{box("TUR DAY", 0.5, 0.9)}, {}},   // as near Tuesday as Thursday
        {{box("HOLI DAY", 0.5, 0.9)}, {}},  // near no weekday
        {{box("Fret day", 0.8, 0.9)}, {}},  // no header in capitals
        {{box("DAY", 0.8, 0.9)}, {}},       // no head to tell the day by
    };
    for (const auto& c : cases) {
        const QList<R::DayAnchor> found = R::splitDayAnchors(c.read);
        ASSERT_EQ(found.size(), c.anchors.size()) << qPrintable(c.read.first().text);
        for (qsizetype i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].weekday, c.anchors[i].weekday) << qPrintable(c.read.first().text);
            EXPECT_NEAR(found[i].centerX, c.anchors[i].centerX, 1e-9) << qPrintable(c.read.first().text);
        }
    }
}

TEST(TimetableScreenshotRecognizer, oneWeekdayPlacedFindsItsNeighbourByTheColumnsOfTheTimesBelow)
{
    // Columns 0.15 wide from Monday at 0.2, times in Monday to Thursday.
    QList<R::TextBox> times;
    for (const double left : {0.13, 0.28, 0.43, 0.58})
        times.append(R::makeBox(QStringLiteral("9:00 AM - 10:15 AM"), QRectF(left, 0.8, 0.1, 0.02)));
    EXPECT_EQ(R::pitchedDayAnchors(times, {{5, 0.65}}), (QList<R::DayAnchor>{{6, 0.8}}));
    EXPECT_EQ(R::pitchedDayAnchors(times, {{6, 0.95}}), (QList<R::DayAnchor>{{5, 0.8}}));  // none right of it
    // Two weekdays placed need no help; with times in three columns the narrowest gap may be two.
    EXPECT_TRUE(R::pitchedDayAnchors(times, {{5, 0.65}, {2, 0.2}}).isEmpty());
    EXPECT_TRUE(R::pitchedDayAnchors(times.mid(1), {{5, 0.65}}).isEmpty());
    // Times in one column only, but codes flush with them in all four, however misread; lines
    // that only look like a code (a header in capitals, a title, a code without a digit) do not
    // count.
    QList<R::TextBox> codes{times.first()};
    for (const auto& [text, left] :
         {std::pair{"MATH 027", 0.13}, {"PH 045,03", 0.28}, {"HEST 0220.01", 0.43}, {"SOC! 007, 01", 0.58}})
        codes.append(R::makeBox(QString::fromUtf8(text), QRectF(left, 0.77, 0.1, 0.02)));
    EXPECT_EQ(R::pitchedDayAnchors(codes, {{5, 0.65}}), (QList<R::DayAnchor>{{6, 0.8}}));
    for (const char* lookalike : {"TUESOAY", "Fall 2026", "FMST OSS 01"}) {
        QList<R::TextBox> fewer = codes;
        fewer.last() = R::makeBox(QString::fromUtf8(lookalike), QRectF(0.58, 0.77, 0.1, 0.02));
        EXPECT_TRUE(R::pitchedDayAnchors(fewer, {{5, 0.65}}).isEmpty()) << lookalike;
    }

    // A grid whose only header read is "FRET DAY": its codes are placed in their columns; with
    // no header at all, nothing is.
    const QList<R::TextBox> grid = times + QList<R::TextBox>{box("MATH 027", 0.35, 0.77)};
    const auto placed = R::analyze(grid + QList<R::TextBox>{box("FRET DAY", 0.8, 0.95)}, catalog());
    ASSERT_EQ(placed.index(), 0u);
    ASSERT_EQ(result(placed).matches.size(), 1);
    EXPECT_EQ(result(placed).matches[0].course.code, "MATH 027");
    EXPECT_EQ(result(placed).matches[0].detectedMeetingCount, 1);
    EXPECT_TRUE(result(placed).matches[0].isConfident);  // seen on Tuesday, when it meets
    EXPECT_EQ(failure(R::analyze(grid, catalog())), Error::noCourses);
}

TEST(TimetableScreenshotRecognizer, aLoneHeaderReadALetterWrongIsPlacedWithItsNeighbour)
{
    // Columns 0.15 wide from Monday at 0.2, times in Monday to Thursday.
    QList<R::TextBox> times;
    for (const double left : {0.13, 0.28, 0.43, 0.58})
        times.append(R::makeBox(QStringLiteral("9:00 AM - 10:15 AM"), QRectF(left, 0.8, 0.1, 0.02)));
    const struct {
        QList<R::TextBox> words;
        int weekday;  // 0: none
    } cases[] = {
        {{box("Wet", 0.5, 0.9, 0.03)}, 4},
        {{box("Wet", 0.5, 0.9, 0.03), box("Fall 2026 Schedule Details", 0.2, 0.97, 0.3)}, 4},
        {{box("The", 0.65, 0.9, 0.03)}, 0},                             // Tue or Thu
        {{box("We", 0.5, 0.9, 0.03)}, 0},                               // too little
        {{box("Wet", 0.5, 0.7, 0.03)}, 0},                              // below a time: a title
        {{box("Wet", 0.5, 0.9, 0.03), box("Frl", 0.8, 0.9, 0.03)}, 0},  // which is the header?
        {{box("Room", 0.5, 0.9, 0.03)}, 0},
    };
    for (const auto& c : cases) {
        const std::optional<R::DayAnchor> lone = R::loneDayAnchor(times + c.words);
        EXPECT_EQ(lone ? lone->weekday : 0, c.weekday) << qPrintable(c.words.first().text);
    }

    // A grid whose only header read is "Wet": its codes are placed in their columns; without the
    // columns below to place its neighbour by, nothing is.
    const QList<R::TextBox> grid = times + QList<R::TextBox>{box("MATH 027", 0.35, 0.77), box("Wet", 0.5, 0.9, 0.03)};
    const auto placed = R::analyze(grid, catalog());
    ASSERT_EQ(placed.index(), 0u);
    ASSERT_EQ(result(placed).matches.size(), 1);
    EXPECT_EQ(result(placed).matches[0].course.code, "MATH 027");
    EXPECT_TRUE(result(placed).matches[0].isConfident);  // seen on Tuesday, when it meets
    EXPECT_EQ(failure(R::analyze(grid.mid(2), catalog())), Error::noCourses);
}

TEST(TimetableScreenshotRecognizer, aPositionMidwayBelongsToTheLeftColumn)
{
    const QList<R::DayAnchor> anchors{{2, 0.2}, {3, 0.4}};
    EXPECT_EQ(R::closestWeekday(0.3, anchors), 2);
    EXPECT_EQ(R::closestWeekday(0.3001, anchors), 3);
    EXPECT_EQ(R::closestWeekday(-5, anchors), 2);
    EXPECT_EQ(R::closestWeekday(0.3, {}), std::nullopt);
}

TEST(TimetableScreenshotRecognizer, aHeaderThatWasNotReadIsPutBackBetweenItsNeighbours)
{
    using A = QList<R::DayAnchor>;
    auto near = [](const A& got, const A& want) {
        return got.size() == want.size() && std::equal(got.cbegin(), got.cend(), want.cbegin(), [](auto& a, auto& b) {
                   return a.weekday == b.weekday && std::abs(a.centerX - b.centerX) < 1e-9;
               });
    };
    // Thursday lost between Wednesday and Friday, one column width apart each way.
    EXPECT_TRUE(near(R::completeDayAnchors({{2, 0.2}, {3, 0.35}, {4, 0.5}, {6, 0.8}}),
                     {{2, 0.2}, {3, 0.35}, {4, 0.5}, {5, 0.65}, {6, 0.8}}));
    EXPECT_TRUE(near(R::completeDayAnchors({{1, 0.1}, {2, 0.2}, {3, 0.3}, {6, 0.6}, {7, 0.7}}),
                     {{1, 0.1}, {2, 0.2}, {3, 0.3}, {4, 0.4}, {5, 0.5}, {6, 0.6}, {7, 0.7}}));
    // Two headers tell the column width: Monday to Friday are all placed, inside the picture.
    EXPECT_TRUE(near(R::completeDayAnchors({{2, 0.2}, {4, 0.5}}),
                     {{2, 0.2}, {3, 0.35}, {4, 0.5}, {5, 0.65}, {6, 0.8}}));
    EXPECT_TRUE(near(R::completeDayAnchors({{3, 0.3}, {4, 0.45}}),
                     {{2, 0.15}, {3, 0.3}, {4, 0.45}, {5, 0.6}, {6, 0.75}}));
    EXPECT_TRUE(near(R::completeDayAnchors({{2, 0.05}, {3, 0.3}}), {{2, 0.05}, {3, 0.3}, {4, 0.55}, {5, 0.8}}));
    // A gap that is no multiple of the column width, one header alone, or anchors out of
    // weekday order: left as they are.
    const A uneven{{2, 0.2}, {3, 0.35}, {4, 0.5}, {6, 0.7}};
    EXPECT_EQ(R::completeDayAnchors(uneven), uneven);
    const A one{{4, 0.5}};
    EXPECT_EQ(R::completeDayAnchors(one), one);
    const A shuffled{{4, 0.2}, {5, 0.35}, {6, 0.5}, {2, 0.65}};
    EXPECT_EQ(R::completeDayAnchors(shuffled), shuffled);
}

TEST(TimetableScreenshotRecognizer, courseCodesAreReadThroughTheUsualMisreadings)
{
    const QList<R::DayAnchor> anchors{{2, 0.2}};
    const struct {
        const char* text;
        const char* found;  // the course code found, "" for none
    } cases[] = {
        {"CPSC 035", "CPSC 035"}, {"CPSC O35", "CPSC 035"}, {"cpsc 035", "CPSC 035"}, {"CPSC035", "CPSC 035"},
        {"MATH O27.", "MATH 027"}, {"ECON OOl", "ECON 001"},
        {"cpsc o3S", "CPSC 035"},  // S for 5
        {"CPSC 35", ""},           // too few digits
        {"CPCS 035", "CPSC 035"},  // two letters wrong, the only course numbered 035
        {"XPSC 035", "CPSC 035"},  // one letter wrong
        {"XYZC 035", ""},          // three letters wrong
        {"CHSC 021", "CPSC 021"},  // one letter from CPSC, two from CHEM: the nearest wins
        {"CHEC 021", "CHEM 021"},
        {"CXSM 021", ""},          // two letters from both: ambiguous
    };
    for (const auto& c : cases) {
        const auto found = R::findCourseOccurrences({box(QString::fromUtf8(c.text), 0.2, 0.5)}, anchors, catalog());
        EXPECT_EQ(found.isEmpty() ? QString() : found.first().course.code, QString::fromUtf8(c.found)) << c.text;
    }
    // An & is a B whose bowls ran together, here with the L after it ("GL& 091" for GLBL 091); a
    // ¢ or € a C crossed by noise; a ] an I that caught a serif; a ( before a digit a 0 that lost
    // its right side; a ) after two digits a 3 that lost its left; an @ before a digit a 0 whose
    // ring caught a smudge.
    const QList<Course> symbols{oneMeetingCourse("GLBL 091", 2, 540, 590), oneMeetingCourse("DANC 091", 2, 600, 650),
                                oneMeetingCourse("DANC 012C", 2, 660, 710), oneMeetingCourse("SOCI 021", 2, 720, 770),
                                oneMeetingCourse("SOAN 020", 2, 780, 830), oneMeetingCourse("MATH 043", 2, 840, 890)};
    for (const auto& [text, code] : {std::pair{"GL& 091, A", "GLBL 091"}, std::pair{"DANC O12€ 01", "DANC 012C"},
                                     std::pair{"DAN¢ 091", "DANC 091"}, std::pair{"$0C] 021, 01", "SOCI 021"},
                                     std::pair{"SOAN (20-01", "SOAN 020"}, std::pair{"MATH O4) 01", "MATH 043"},
                                     std::pair{"SOAN @20-01", "SOAN 020"}}) {
        const auto found = R::findCourseOccurrences({box(QString::fromUtf8(text), 0.2, 0.5)}, anchors, symbols);
        ASSERT_EQ(found.size(), 1) << text;
        EXPECT_EQ(found[0].course.code, code) << text;
        EXPECT_TRUE(found[0].corrected) << text;
    }
    // A ( before a letter opens a word of a title, no number; one a ) closes, a section in
    // brackets; a ] before a word, a mark of the border.
    EXPECT_TRUE(R::findCourseOccurrences({box("SOAN (Lab 20", 0.2, 0.5)}, anchors, symbols).isEmpty());
    // A "_" is the comma before the section sunk to the foot of the line: it ends the number.
    for (const char* text : {"SOAN 020 (01)", "SOAN 020(01)", "]SOAN 020, 01", "SOAN 020_01"}) {
        const auto found = R::findCourseOccurrences({box(text, 0.2, 0.5)}, anchors, symbols);
        ASSERT_EQ(found.size(), 1) << text;
        EXPECT_FALSE(found[0].corrected) << text;
    }
    // Suffix letters: read as they stand, or misread as the digit they look like when the subject
    // is read exactly and no other course of it fits.
    const QList<Course> suffixed{oneMeetingCourse("HIST 011", 2, 540, 590), oneMeetingCourse("HIST 011U", 2, 600, 650),
                                 oneMeetingCourse("HIST 012D", 2, 660, 710), oneMeetingCourse("HIST 012Q", 2, 720, 770),
                                 oneMeetingCourse("DANC 051AP", 3, 540, 590), oneMeetingCourse("FREN 0120", 3, 600, 650)};
    const struct {
        const char* text;
        const char* found;
    } suffixCases[] = {
        {"HIST 011U, 01", "HIST 011U"}, {"HIST 0110, 01", "HIST 011U"}, {"HIST 011, 01", "HIST 011"},
        {"HIST 0120", ""},                                            // D or Q: ambiguous
        {"HISX 0110", ""},                                            // a misread subject as well: too far
        {"DANC 051AP", "DANC 051AP"}, {"DANC O5lAP", "DANC 051AP"},
        {"FREN 0120", "FREN 0120"},                                   // a real digit matches as it stands
    };
    for (const auto& c : suffixCases) {
        const auto found = R::findCourseOccurrences({box(QString::fromUtf8(c.text), 0.2, 0.5)}, anchors, suffixed);
        EXPECT_EQ(found.isEmpty() ? QString() : found.first().course.code, QString::fromUtf8(c.found)) << c.text;
    }

    // The first course of the list with the code wins.
    Course twin = cpscCourse();
    twin.options.clear();
    EXPECT_EQ(R::matchCourse("CPSC", "035", {twin, cpscCourse()})->options.size(), 0);

    EXPECT_EQ(R::normalizeCourseNumber(" 035"), "035");
    EXPECT_EQ(R::normalizeCourseNumber("O3l"), "031");
    EXPECT_EQ(R::normalizeCourseNumber("001t"), "001T");
    EXPECT_EQ(R::normalizeCourseNumber("10L"), "101");
    EXPECT_EQ(R::editDistance("", "CPSC"), 4);
    EXPECT_EQ(R::editDistance("CPCS", "CPSC"), 2);
    EXPECT_EQ(R::editDistance("kitten", "sitting"), 3);
}

TEST(TimetableScreenshotRecognizer, lookAlikesAreReadOnBothSidesOfTheSplitAndMarkedAsCorrections)
{
    const QList<Course> courses{oneMeetingCourse("SPAN 001", 2, 540, 590), oneMeetingCourse("SPAN 011", 3, 540, 590),
                                oneMeetingCourse("BIOL 008", 2, 600, 650), oneMeetingCourse("SOAN 050", 4, 600, 650),
                                oneMeetingCourse("ILLC 101", 5, 600, 650), oneMeetingCourse("ECON 004", 6, 600, 650),
                                oneMeetingCourse("HIST 033J", 2, 660, 710), oneMeetingCourse("HIST 034A", 3, 660, 710),
                                oneMeetingCourse("HIST 034B", 4, 660, 710), oneMeetingCourse("PHED 012A", 2, 720, 770),
                                oneMeetingCourse("PHED 005A", 3, 720, 770), oneMeetingCourse("PEAC 091", 4, 720, 770),
                                oneMeetingCourse("LING 001", 5, 720, 770), oneMeetingCourse("ASTR 001", 6, 720, 770),
                                oneMeetingCourse("PHYS 051", 2, 780, 830), oneMeetingCourse("PHYS 091", 3, 780, 830),
                                oneMeetingCourse("HIST 008X", 4, 780, 830), oneMeetingCourse("LITR 030D", 5, 780, 830),
                                oneMeetingCourse("ENGL 081R", 6, 780, 830), oneMeetingCourse("HIST 001A", 2, 840, 890),
                                oneMeetingCourse("POLS 010Y", 3, 840, 890), oneMeetingCourse("ENGL 101E", 4, 840, 890),
                                oneMeetingCourse("ENGL 051M", 5, 840, 890), oneMeetingCourse("ENGL 102B", 6, 840, 890),
                                oneMeetingCourse("ENGL 102E", 2, 900, 950), oneMeetingCourse("PHIL 012", 3, 900, 950),
                                oneMeetingCourse("THEA 012", 4, 900, 950)};
    const QList<R::DayAnchor> anchors{{2, 0.2}};
    const struct {
        const char* text;
        const char* found;  // "" for none
        bool corrected;
    } cases[] = {
        {"SPAN 001, 01", "SPAN 001", false},
        {"span001", "SPAN 001", false},
        // The pattern splits "SPANOO1L" as SPANO and O1L, near SPAN 011; the catalog's subject
        // SPAN with the number OO1 (a stray L after it) is the better reading.
        {"SPANOO1L", "SPAN 001", true},
        {"SPAN OO1", "SPAN 001", true},
        {"5PAN 001", "SPAN 001", true},   // 5 for S in the subject
        {"SPAN 0l1", "SPAN 011", true},
        {"BI0L 00B", "BIOL 008", true},   // 0 for O, B for 8
        {"8IOL OO8", "BIOL 008", true},
        {"S0AN O5O", "SOAN 050", true},
        {"1LLC 1O1", "ILLC 101", true},
        {"ECONOO4", "ECON 004", true},
        {"EC0N 004", "ECON 004", true},
        {"XCON 004", "ECON 004", true},   // a letter wrong: the nearest subject
        {"ECN 004", "ECON 004", true},    // a letter lost
        {"EC 004", "", false},            // two letters lost: too little left to tell
        {"SOAN 004", "", false},          // a subject of the catalog is not changed to ECON
        {"ILLC 10", "", false},
        {"ILLC 1O1J", "ILLC 101", true},  // a stray letter after the number
        {"HIST 033", "HIST 033J", true},  // the suffix letter lost
        {"HIST 034", "", false},          // HIST 034A and HIST 034B: which one?
        {"ILLC !0|, 01", "ILLC 101", true},  // a broken or long I stroke
        {"SPANISH", "", false},           // letters alone are no code
        {"BOSS 101", "", false},
        {"PHED 0124", "PHED 012A", true}, // a suffix letter read as the digit it resembles
        {"PHED 0054", "PHED 005A", true},
        {"PEACOS1", "PEAC 091", true},    // 9 read as S
        {"PEAC OF1.A", "PEAC 091", true}, // ... or, its bowl opened, as F
        {"PEAC OF 1, A", "PEAC 091", true},
        {"PHYS OS1", "", false},          // PHYS 051 or PHYS 091?
        {"LINGOOL", "LING 001", true},    // no space, and the number read as letters
        {"ASTROOL", "ASTR 001", true},
        {"Lingool", "", false},           // a word of the text, not a code in capitals
        {"LNGOOL", "", false},            // ... and its subject must be read exactly
        {"HIST 0OEX, 01", "HIST 008X", true},  // one place of the number unreadable
        {"HIST 0E4A", "HIST 034A", true},
        {"SPAN 0E1", "", false},               // SPAN 001 or SPAN 011?
        {"HIST 0EE", "", false},               // two places unreadable
        {"HIST 00O8X", "HIST 008X", true},     // one character too many
        {"SPAN 01O1", "", false},              // SPAN 001 or SPAN 011?
        {"HIST 003X", "", false},              // a digit for another: no guess
        {"SPAN 00101", "SPAN 001", true},      // the section run into the number
        {"HIST 0O8X01", "HIST 008X", true},
        {"SPAN 0O1 01", "SPAN 001", true},
        {"UTR 0300, 01", "LITR 030D", true},   // blurred LI run into a U
        {"UNG 001", "LING 001", true},
        {"PHE 01201", "PHIL 012", true},       // ... an I and the L after it into an E
        {"ECON 604", "ECON 004", true},        // a leading 0 closed into a 6
        {"UTR O30, 01", "LITR 030D", true},    // ... and the suffix letter lost
        {"UTR 031", "", false},                // no LITR 031x
        {"HST 0OBX", "HIST 008X", true},       // a thin upright faded out of the subject
        {"PHD 0OSA", "", false},               // ... but an E does not fade so
        {"span 01 1", "SPAN 011", true},       // a gap opened inside the number
        {"HIST O0 8X, 01", "HIST 008X", true},
        {"SPAM 01 1", "", false},              // ... only under a subject read as it stands
        {"ENGL 0 $1M", "ENGL 051M", true},     // ... the piece after it may start with a 5 read as S
        {"PHE D 005A, 01", "PHED 005A", true}, // a gap opened inside the subject
        {"SP AM 001", "", false},              // ... only where the pieces spell a subject
        {"POLS 0107-01", "POLS 010Y", true},   // a suffix Y read as 7
        {"$0AN 050", "SOAN 050", true},        // S read as a dollar sign
        {"ENGL 0818-01", "ENGL 081R", true},   // a suffix R read as 8
        {"HIST OD1A. 01", "HIST 001A", true},  // a blurred 0 read as D
        {"ENGL 1018 A", "ENGL 101E", true},    // a suffix E read as 8
        {"ENGL 1028", "", false},              // ENGL 102B or ENGL 102E?
        {"ENGL OS1MO1", "ENGL 051M", true},    // the section run in, its 0 read as O
        {"ENGL OS1MOX", "", false},            // ... but X is no digit of a section
        {"PHED OT2A c2", "PHED 012A", true},   // a 1 read as T
        {"SOAN 50-01", "SOAN 050", true},      // the leading 0 lost, the section after it
        {"PHYS 51.01", "PHYS 051", true},
        {"SOAN 50", "", false},                // without a section two digits are no number
        {"SOAN 51-01", "", false},             // no SOAN 051
    };
    for (const auto& c : cases) {
        const auto found = R::findCourseOccurrences({box(QString::fromUtf8(c.text), 0.2, 0.5)}, anchors, courses);
        ASSERT_EQ(found.isEmpty() ? QString() : found.first().course.code, QString::fromUtf8(c.found)) << c.text;
        if (!found.isEmpty()) {
            EXPECT_EQ(found.first().corrected, c.corrected) << c.text;
        }
    }

    // A match that rests on a corrected reading is never confident, not even with one section;
    // seen once as read and once corrected, it still needed the correction.
    const Course single = oneMeetingCourse("SPAN 001", 2, 540, 590);
    EXPECT_TRUE(R::match({{single, 2, 0.2, 0.5, false, {}, {}}}, {})->isConfident);
    EXPECT_FALSE(R::match({{single, 2, 0.2, 0.5, true, {}, {}}}, {})->isConfident);
    EXPECT_FALSE(R::match({{single, 2, 0.2, 0.5, false, {}, {}}, {single, 2, 0.2, 0.3, true, {}, {}}}, {})->isConfident);
    const auto result = R::analyze(headers() + QList<R::TextBox>{box("SPANOO1L", 0.2, 0.5)}, courses);
    ASSERT_EQ(result.index(), 0u);
    const auto& matches = std::get<TimetableScreenshotImportResult>(result).matches;
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].course.code, "SPAN 001");
    EXPECT_FALSE(matches[0].isConfident);
}

TEST(TimetableScreenshotRecognizer, aCodeSplitIntoTwoLinesIsReadJoined)
{
    const QList<R::DayAnchor> anchors{{2, 0.2}, {3, 0.5}};
    // "CPSC" and "035," read as two lines side by side: one code, placed where both stand.
    const auto joined = R::findCourseOccurrences({box("CPSC", 0.18, 0.5, 0.04), box("035,", 0.225, 0.5, 0.04)}, anchors,
                                                 catalog());
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined[0].course.code, "CPSC 035");
    EXPECT_NEAR(joined[0].centerX, 0.2025, 1e-9);
    // Far apart, or on different rows: two words, no code.
    EXPECT_TRUE(R::findCourseOccurrences({box("CPSC", 0.18, 0.5, 0.04), box("035,", 0.45, 0.5, 0.04)}, anchors, catalog())
                    .isEmpty());
    EXPECT_TRUE(R::findCourseOccurrences({box("CPSC", 0.18, 0.5, 0.04), box("035,", 0.225, 0.47, 0.04)}, anchors, catalog())
                    .isEmpty());
}

TEST(TimetableScreenshotRecognizer, clockTimesAreReadOnATwelveHourDial)
{
    const QList<R::DayAnchor> anchors{{2, 0.5}};
    const struct {
        const char* text;
        QList<int> minutes;
    } cases[] = {{"10:30AM - 11:20AM", {630, 680}}, {"9.05", {545}}, {"12:05", {5}}, {"12:30 PM", {30}},
                 {"1:30 PM", {90}},                 {"11:59", {719}}, {"13:45", {}}, {"0:30", {}},
                 {"21:30", {}},                     {"Room 1:5", {}},
                 // A colon lost or read as a space: only with AM or PM after it.
                 {"930 AM", {570}},                 {"1030am - 1120am", {630, 680}}, {"Room 930", {}},
                 {"1330 PM", {}},                   {"4 30PM - 10 20 AM", {270, 620}}};
    for (const auto& c : cases) {
        QList<int> minutes;
        for (const R::ClockToken& t : R::findClockTokens({box(c.text, 0.5, 0.5)}, anchors))
            minutes.append(t.minutes);
        EXPECT_EQ(minutes, c.minutes) << c.text;
    }
    EXPECT_TRUE(R::findClockTokens({box("10:30", 0.5, 0.5)}, {}).isEmpty());
}

TEST(TimetableScreenshotRecognizer, damagedClockTimesAreReadLooselyInWordsWithADigit)
{
    const QList<R::DayAnchor> anchors{{2, 0.5}};
    const struct {
        const char* text;
        QList<int> minutes;
    } cases[] = {{"CPM 415M", {255}},     {"9 1SAM", {555}},    {"B00 AM", {480}},
                 // An upright 1 read as a capital L, a colon whose dots ran into a comma.
                 {"1L:15AM-13230 PM", {675}}, {"1:15 PM- 4,00 PM", {75, 240}},
                 // An 8 whose bowls ran into an "&", alone as well; the P of a PM closed into a 9.
                 {"7:00 PM -& 15 Pm", {420, 495}}, {"700? -8159M", {420, 495}},
                 // A comma that stands after a course number, and letters in a word without a digit.
                 {"DANC 071,01", {}},     {"TLISAM", {}}};
    for (const auto& c : cases) {
        QList<int> minutes;
        for (const R::ClockToken& t : R::findLooseClockTokens({box(c.text, 0.5, 0.5)}, anchors))
            minutes.append(t.minutes);
        std::sort(minutes.begin(), minutes.end());
        minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());  // read by two patterns
        EXPECT_EQ(minutes, c.minutes) << c.text;
    }
}

TEST(TimetableScreenshotRecognizer, sectionsScoreOnWeekdaysAndTimesSeen)
{
    const QList<R::DetectedMeeting> seen{{2, {630, 680}}, {4, {630}}};
    EXPECT_EQ(R::score(option("mw", {meeting(2, 630, 680), meeting(4, 630, 680)}), seen), 18);
    EXPECT_EQ(R::score(option("tt", {meeting(3, 630, 680), meeting(5, 630, 680)}), seen), -20);
    EXPECT_EQ(R::score(option("mwf", {meeting(2, 630, 680), meeting(4, 630, 680), meeting(6, 630, 680)}), seen), 18);
    // An afternoon meeting is hit by the tokens of its 12-hour times; 12:30 PM by token 30.
    EXPECT_EQ(R::score(option("pm", {meeting(2, 810, 860)}), {{2, {90, 140}}}), 2 + 8 + 1);
    EXPECT_EQ(R::score(option("noon", {meeting(2, 750, 800)}), {{2, {30}}}), 2 + 4 + 1);
    // A meeting whose start and end read alike counts one hit; the best meeting of the day counts.
    EXPECT_EQ(R::score(option("same", {meeting(2, 60, 780)}), {{2, {60}}}), 2 + 4 + 1);
    EXPECT_EQ(R::score(option("two", {meeting(2, 480, 530), meeting(2, 630, 680)}), {{2, {630, 680}}}), 2 + 8 + 1);
}

TEST(TimetableScreenshotRecognizer, timesCountForACodeOnlyJustAboveIt)
{
    // The code sits at (0.2, 0.5) under Monday; each token is one probe.
    const struct {
        double dx, dy;
        bool counts;
    } cases[] = {{0, 0.03, true},   {0, 0.061, true},  {0, 0.062, false}, {0, 0.0, false}, {0, -0.01, false},
                 {0.084, 0.03, true}, {-0.084, 0.03, true}, {0.085, 0.03, false}};
    for (const auto& c : cases) {
        const QList<R::CourseOccurrence> occurrence{{cpscCourse(), 2, 0.2, 0.5, false, {}, {}}};
        const QList<R::ClockToken> tokens{{630, 2, 0.2 + c.dx, 0.5 + c.dy}};
        const auto m = R::match(occurrence, tokens);
        ASSERT_TRUE(m);
        // With 10:30 seen the Monday 10:30 section leads by its time; without it, by label only.
        EXPECT_EQ(m->suggestedOption.id == "cpsc-01" && m->isConfident, c.counts) << c.dx << " " << c.dy;
    }
    // A token of another weekday never counts.
    const auto m = R::match({{cpscCourse(), 2, 0.2, 0.5, false, {}, {}}}, {{630, 3, 0.2, 0.53}});
    EXPECT_FALSE(m->isConfident);
}

TEST(TimetableScreenshotRecognizer, theSectionReadAfterTheCodeBreaksOnlyACloseCall)
{
    // CPSC 035 on Monday: sections 01 (10:30) and 03 (1:30) both meet then; with no time read the
    // two score alike.
    const auto suggested = [](const QString& code, const QString& time) {
        QList<R::TextBox> read = headers() + QList<R::TextBox>{box(code, 0.2, 0.5)};
        if (!time.isEmpty())
            read.append(box(time, 0.2, 0.53));
        const auto matches = result(R::analyze(read, {cpscCourse()})).matches;
        return matches.isEmpty() ? std::pair{QString(), false}
                                 : std::pair{matches[0].suggestedOption.sectionLabel, matches[0].isConfident};
    };
    EXPECT_EQ(suggested("CPSC 035", ""), (std::pair{QStringLiteral("01"), false}));
    EXPECT_EQ(suggested("CPSC 035, 03", ""), (std::pair{QStringLiteral("03"), false}));
    EXPECT_EQ(suggested("CPSC 035-O3", ""), (std::pair{QStringLiteral("03"), false}));  // O for 0
    EXPECT_EQ(suggested("CPSC 035 C", ""), (std::pair{QStringLiteral("01"), false}));   // no such label
    // Its leading 0 opened into a C or G, or closed into a 6, or the dash before it lost.
    // Or the dash ran into it as a 4, or it was lost altogether.
    for (const char* code : {"CPSC 035, G3", "CPSC 035 c3", "CPSC 035-63", "CPSC 03503", "CPSC O35O3", "CPSC 03563",
                             "CPSC 035.43", "CPSC 03543", "CPSC 035 3"})
        EXPECT_EQ(suggested(code, ""), (std::pair{QStringLiteral("03"), false})) << code;
    EXPECT_EQ(suggested("CPSC 035 C3A", ""), (std::pair{QStringLiteral("01"), false}));  // a word, no label
    // The times give 01 a clear lead: a label read otherwise does not overturn it.
    EXPECT_EQ(suggested("CPSC 035, 03", "10:30 AM - 11:20 AM"), (std::pair{QStringLiteral("01"), true}));
}

TEST(TimetableScreenshotRecognizer, aSectionLabelInPartsBreaksACloseCallByThePartsRead)
{
    // Three labs of one lecture, all "01", meeting alike on Monday: only the parts after the
    // number tell them apart.
    const Course phys = course("PHYS 003", "Physics",
                               {option("a", {meeting(2, 570, 620)}, "", QStringLiteral("01 · Lab A · Problem X")),
                                option("b", {meeting(2, 570, 620)}, "", QStringLiteral("01 · Lab B · Problem X")),
                                option("c", {meeting(2, 570, 620)}, "", QStringLiteral("01 · Lab C · Problem Y"))});
    const auto suggested = [&](const QString& code) {
        const auto matches = result(R::analyze(headers() + QList<R::TextBox>{box(code, 0.2, 0.5)}, {phys})).matches;
        return matches.isEmpty() ? QString() : matches[0].suggestedOption.id;
    };
    const struct {
        const char* read;
        const char* id;
    } cases[] = {
        {"PHYS 003, 01 - Lab B - Problem X", "b"},
        {"PHYS 003,01 + Lad 8 + Problem X", "b"},  // a misread kind keeps its initial; 8 for B
        {"PHYS 003.01 - LabC", "c"},               // the name run into its kind
        {"PHYS 003, 01 - Problem Y", "c"},
        {"PHYS 003, 01 - Problem X", "a"},         // a and b agree alike: listed by label
        {"PHYS 003, 01", "a"},                     // every section agrees as much
        {"PHYS 003, 01 - tab C", "c"},             // a kind misread into no kind of the course: the name
        {"PHYS 003, 01 - Problem £", "a"},         // a curled E is no name of these sections
        {"PHYS 003, 01 - Pab C - Problem X", "a"}, // misread into another kind of the course: counts not
    };
    for (const auto& c : cases)
        EXPECT_EQ(suggested(QString::fromUtf8(c.read)), QString::fromUtf8(c.id)) << c.read;
}

TEST(TimetableScreenshotRecognizer, theLabelPartsReadInDifferentBlocksOfACourseAddUp)
{
    // Lectures on Monday and Wednesday alike for all four; one block loses the number, the other
    // the problem's name. Neither alone tells 02 · Problem B from 01 · Problem B or 02 · Problem A.
    const auto sections = [](const char* id, const char* label) {
        return option(id, {meeting(2, 570, 620), meeting(4, 570, 620)}, "", QString::fromUtf8(label));
    };
    const Course math = course("MATH 015", "Calculus",
                               {sections("1a", "01 · Problem A"), sections("1b", "01 · Problem B"),
                                sections("2a", "02 · Problem A"), sections("2b", "02 · Problem B")});
    const auto matches = result(R::analyze(headers() + QList<R::TextBox>{box("MATH O15. Of Problem 8", 0.2, 0.5),
                                                                         box("MATH 015. 02 Problem 6", 0.5, 0.5)},
                                           {math}))
                             .matches;
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].suggestedOption.id, QStringLiteral("2b"));
}

TEST(TimetableScreenshotRecognizer, confidenceNeedsAClearLeadOrASingleSectionSeenOnItsDays)
{
    // Sections listed as "10", "2", "1": two on Monday at different hours, one on Tuesday.
    const Course c = course("HIST 101", "History",
                            {option("a", {meeting(2, 630, 680)}, "", "10"), option("b", {meeting(2, 900, 950)}, "", "2"),
                             option("c", {meeting(3, 630, 680)}, "", "1")});
    const QList<R::CourseOccurrence> monday{{c, 2, 0.2, 0.5, false, {}, {}}};
    auto ids = [](const TimetableScreenshotMatch& m) {
        QStringList out;
        for (const CourseOption& o : m.alternatives)
            out.append(o.id);
        return out;
    };
    // 10:30 read above the code: 7 against 3 and −10, a clear lead.
    const auto timed = R::match(monday, {{630, 2, 0.2, 0.52}});
    EXPECT_TRUE(timed->isConfident);
    EXPECT_EQ(ids(*timed), QStringList({"a", "b", "c"}));
    // No time: 3 and 3 tie, listed by label ("2" before "10"), and 3 is too low to trust.
    const auto untimed = R::match(monday, {});
    EXPECT_FALSE(untimed->isConfident);
    EXPECT_EQ(ids(*untimed), QStringList({"b", "a", "c"}));
    EXPECT_EQ(untimed->suggestedOption.id, "b");
    // 10:30 read only loosely breaks the tie, without making the choice sure; against a clear
    // lead by a time read as it stands, it changes nothing.
    const auto loosely = R::match(monday, {}, {{630, 2, 0.2, 0.52}});
    EXPECT_EQ(loosely->suggestedOption.id, "a");
    EXPECT_FALSE(loosely->isConfident);
    const auto outweighed = R::match(monday, {{180, 2, 0.2, 0.52}}, {{630, 2, 0.2, 0.53}});
    EXPECT_EQ(outweighed->suggestedOption.id, "b");
    EXPECT_TRUE(outweighed->isConfident);

    // A course with one section is confident whatever its times, unless its code stands on a
    // weekday that section does not meet (another course's code misread as this one's); one
    // without sections gives none.
    const Course single = course("ARTS 001", "Art", {option("only", {meeting(3, 60, 120), meeting(5, 60, 120)})});
    EXPECT_TRUE(R::match({{single, 3, 0.35, 0.5, false, {}, {}}}, {})->isConfident);
    EXPECT_TRUE(R::match({{single, 3, 0.35, 0.5, false, {}, {}}, {single, 5, 0.65, 0.5, false, {}, {}}}, {{630, 5, 0.65, 0.52}})->isConfident);
    EXPECT_FALSE(R::match({{single, 2, 0.2, 0.5, false, {}, {}}}, {})->isConfident);
    EXPECT_FALSE(R::match({{single, 3, 0.35, 0.5, false, {}, {}}, {single, 4, 0.5, 0.5, false, {}, {}}}, {})->isConfident);
    EXPECT_FALSE(R::match({{course("ARTS 002", "Art", {}), 2, 0.2, 0.5, false, {}, {}}}, {}));
}

TEST(TimetableScreenshotRecognizer, aCodeReadTwiceInOneColumnCountsOnceWhenClose)
{
    const QList<Course> courses{cpscCourse()};
    const auto anchors = R::findDayAnchors(headers());
    EXPECT_EQ(R::findCourseOccurrences({box("CPSC 035", 0.2, 0.50), box("CPSC 035", 0.2, 0.51)}, anchors, courses).size(), 1);
    const auto apart = R::findCourseOccurrences({box("CPSC 035", 0.2, 0.50), box("CPSC 035", 0.2, 0.52)}, anchors, courses);
    ASSERT_EQ(apart.size(), 2);
    const auto m = R::match(apart, {});
    EXPECT_EQ(m->detectedMeetingCount, 1);
    // Two Monday meetings both scored: 2 + 2 for the Monday section, plus 1 for the day.
    EXPECT_EQ(R::score(cpscCourse().options[0], {{2, {}}, {2, {}}}), 5);
    // The same code in another column is another occurrence.
    EXPECT_EQ(R::findCourseOccurrences({box("CPSC 035", 0.2, 0.5), box("CPSC 035", 0.5, 0.5)}, anchors, courses).size(), 2);
}

TEST(TimetableScreenshotRecognizer, codesArePlacedByTheRectangleOfTheirCharacters)
{
    // One engine line spanning two columns: with character boxes each code lands in its own
    // column; without them both take the line's centre.
    const QString text = QStringLiteral("CPSC 035 ECON 001");
    platform::RecognizedTextLine line;
    line.text = text;
    line.boundingBox = QRectF(0.15, 0.49, 0.7, 0.02);
    for (qsizetype i = 0; i < text.size(); ++i)
        line.characterBoxes.append(text[i] == u' ' ? QRectF() : QRectF(i < 8 ? 0.16 + i * 0.01 : 0.76 + (i - 9) * 0.01, 0.49, 0.01, 0.02));
    const auto anchors = R::findDayAnchors(headers());
    const auto placed = R::findCourseOccurrences(R::boxes({line}), anchors, catalog());
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed[0].weekday, 2);
    EXPECT_EQ(placed[1].weekday, 6);
    const auto lineOnly = R::findCourseOccurrences({R::makeBox(text, line.boundingBox)}, anchors, catalog());
    ASSERT_EQ(lineOnly.size(), 2);
    EXPECT_EQ(lineOnly[0].weekday, 4);
    EXPECT_EQ(lineOnly[1].weekday, 4);
}

TEST(TimetableScreenshotRecognizer, aGridGivesOneMatchPerCourseOrderedByCode)
{
    QList<R::TextBox> boxes{box("Fall 2026 Schedule Details", 0.5, 0.99, 0.5)};
    boxes += headers();
    boxes += {box("1:00 PM - 2:00 PM", 0.8, 0.56), box("ECON 001, 02", 0.8, 0.53),
              box("10:30 AM - 11:20 AM", 0.2, 0.76), box("CPSC 035, 01", 0.2, 0.73),
              box("10:30 AM - 11:20 AM", 0.5, 0.76), box("CPSC 035, 01", 0.5, 0.73),
              box("9:00 AM - 10:15 AM", 0.35, 0.80), box("MATH 027, 01", 0.35, 0.77),
              box("Kessler Hall 306", 0.35, 0.75)};
    const auto r = R::analyze(boxes, catalog());
    const auto& ok = result(r);
    ASSERT_EQ(ok.matches.size(), 3);
    EXPECT_EQ(ok.matches[0].course.code, "CPSC 035");
    EXPECT_EQ(ok.matches[0].suggestedOption.id, "cpsc-01");
    EXPECT_TRUE(ok.matches[0].isConfident);
    EXPECT_EQ(ok.matches[0].detectedMeetingCount, 2);
    EXPECT_EQ(ok.matches[1].course.code, "ECON 001");
    EXPECT_EQ(ok.matches[1].suggestedOption.id, "econ-02");  // 1:00 PM reads 60, which 780 hits
    EXPECT_EQ(ok.matches[2].course.code, "MATH 027");
    EXPECT_EQ(ok.matches[2].alternatives.size(), 1);
    // Every line, also those in which nothing was found, in engine order.
    EXPECT_TRUE(ok.recognizedText.startsWith("Fall 2026 Schedule Details\nMonday\nTuesday"));
    EXPECT_TRUE(ok.recognizedText.endsWith("MATH 027, 01\nKessler Hall 306"));
    EXPECT_EQ(ok.recognizedText.count(u'\n'), boxes.size() - 1);
}

TEST(TimetableScreenshotRecognizer, theThreeFailuresCarryTheirMessages)
{
    QList<R::TextBox> grid = headers();
    grid.append(box("CPSC 035", 0.2, 0.5));
    const struct {
        const char* name;
        QList<R::TextBox> boxes;
        QList<Course> courses;
        Error error;
        QString message;
    } cases[] = {
        {"no lines", {}, catalog(), Error::noText, "No readable text was found in this image."},
        {"headers cut off", {box("CPSC 035", 0.2, 0.5), box("10:30 AM", 0.2, 0.53)}, catalog(), Error::noCourses, {}},
        {"empty course list", grid, {}, Error::noCourses, {}},
        {"only codes of courses without sections", headers() + QList<R::TextBox>{box("BIOL 009", 0.2, 0.5)}, catalog(),
         Error::noCourses,
         "No Fall 2026 course codes could be matched. Try a clearer screenshot that includes the full weekday grid."},
        {"no codes", headers(), catalog(), Error::noCourses, {}},
    };
    for (const auto& c : cases) {
        const auto r = R::analyze(c.boxes, c.courses);
        EXPECT_EQ(failure(r), c.error) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(std::get<TimetableScreenshotRecognitionFailure>(r).description, c.message) << c.name;
        }
    }
    EXPECT_EQ(errorDescription(Error::unreadableImage), "The selected image could not be opened.");
}

TEST(TimetableScreenshotRecognizer, aCodeOneDigitFromAnotherInItsPlaceIsNotConfident)
{
    // DANC 015A meets Monday and Wednesday at 4:00 PM; its Wednesday block read "DANC 018A" is
    // a real course too, whose one section also meets on Wednesday.
    const QList<Course> courses{
        course("DANC 015A", "West African Dance", {option("d15-01", {meeting(2, 960, 1050), meeting(4, 960, 1050)})}),
        course("DANC 018A", "Ballet", {option("d18-01", {meeting(4, 540, 630), meeting(6, 540, 630)})})};
    const auto read = [&](const QString& wednesdayTime) {
        const auto r = R::analyze(headers() + QList<R::TextBox>{box("4:00 PM - 5:30 PM", 0.2, 0.43), box("DANC 015A (02)", 0.2, 0.4),
                                                                 box(wednesdayTime, 0.5, 0.43), box("DANC 018A (02)", 0.5, 0.4)},
                                  courses);
        return result(r).matches;
    };
    // Under the other course's time, or under none: the student confirms it.
    for (const QString& time : {QStringLiteral("4:00 PM - 5:30 PM"), QStringLiteral("Hollins Dance Center")}) {
        const auto matches = read(time);
        ASSERT_EQ(matches.size(), 2) << qPrintable(time);
        EXPECT_EQ(matches[0].course.code, "DANC 015A");
        EXPECT_TRUE(matches[0].isConfident) << qPrintable(time);
        EXPECT_FALSE(matches[1].isConfident) << qPrintable(time);
    }
    // Under its own time, on a day the other does not meet at that time, it stands.
    const auto own = read(QStringLiteral("9:00 AM - 10:30 AM"));
    ASSERT_EQ(own.size(), 2);
    EXPECT_TRUE(own[1].isConfident);
}

TEST(TimetableScreenshotRecognizer, aLoneSectionReadWhereACourseOneDigitApartAlsoMeetsNeedsItsTimes)
{
    // PHYS 024 meets Monday morning and Thursday evening; PHYS 026, not in the picture, meets
    // Thursday afternoon. A soft picture turns one code into the other, so on Thursday only a
    // time read above the code vouches for it.
    const QList<Course> courses{
        course("PHYS 024", "Optics", {option("p24-01", {meeting(2, 570, 620), meeting(5, 1140, 1215)})}),
        course("PHYS 026", "Thermal Physics", {option("p26-01", {meeting(5, 810, 975)})})};
    const struct Case {
        const char* name;
        double x;
        QString above;
        bool confident;
    } cases[] = {
        {"Thursday, no time read", 0.65, "Brightwater Hall 144", false},
        {"Thursday, its own times read", 0.65, "7:00 PM - 8:15 PM", true},
        {"Monday, where only it meets", 0.2, "Kessler Hall 306", true},
    };
    for (const Case& c : cases) {
        const auto matches =
            result(R::analyze(headers() + QList<R::TextBox>{box(c.above, c.x, 0.43), box("PHYS 024, 01", c.x, 0.4)}, courses))
                .matches;
        ASSERT_EQ(matches.size(), 1) << c.name;
        EXPECT_EQ(matches[0].course.code, "PHYS 024") << c.name;
        EXPECT_EQ(matches[0].isConfident, c.confident) << c.name;
    }
}

TEST(TimetableScreenshotRecognizer, aCodeOneDigitFromNoneIsTakenOnlyWhereTheTimesAboveItFit)
{
    // "DANC 016A" is no course; DANC 018A and DANC 011A are a digit away, and only DANC 018A meets
    // on Wednesday at 9:00 AM.
    const QList<Course> courses{
        course("DANC 011A", "Jazz", {option("d11-01", {meeting(4, 960, 1050)})}),
        course("DANC 018A", "Ballet", {option("d18-01", {meeting(4, 540, 630), meeting(6, 540, 630)})}),
        course("DANC 019A", "Tap", {option("d19-01", {meeting(3, 540, 630)})})};
    const auto read = [&](const QString& code, const QString& time) {
        return R::analyze(headers() + QList<R::TextBox>{box(time, 0.5, 0.43), box(code, 0.5, 0.4)}, courses);
    };
    const auto taken = read(QStringLiteral("DANC 016A, 01"), QStringLiteral("9:00 AM - 10:30 AM"));
    ASSERT_EQ(taken.index(), 0u);
    const auto& matches = std::get<TimetableScreenshotImportResult>(taken).matches;
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].course.code, "DANC 018A");
    EXPECT_FALSE(matches[0].isConfident);  // a guess the student confirms
    // One time read is enough when no other course meets then: still a guess.
    const auto once = read(QStringLiteral("DANC 016A"), QStringLiteral("9:00 AM"));
    ASSERT_EQ(once.index(), 0u);
    EXPECT_EQ(std::get<TimetableScreenshotImportResult>(once).matches.value(0).course.code, "DANC 018A");
    EXPECT_FALSE(std::get<TimetableScreenshotImportResult>(once).matches.value(0).isConfident);
    // One of the two times read with a digit wrong ("10:50" for 10:30) still places it when the
    // other was read right; both wrong, or the wrong one two digits off, do not.
    const auto nearly = read(QStringLiteral("DANC 016A, 01"), QStringLiteral("9:00 AM - 10:50 AM"));
    ASSERT_EQ(nearly.index(), 0u);
    EXPECT_EQ(std::get<TimetableScreenshotImportResult>(nearly).matches.value(0).course.code, "DANC 018A");
    EXPECT_FALSE(std::get<TimetableScreenshotImportResult>(nearly).matches.value(0).isConfident);
    // Under times no such course meets at, with two digits off, or with a subject misread as
    // well: nothing is guessed.
    for (const auto& [code, time] : {std::pair{"DANC 016A", "8:00 AM - 10:50 AM"},
                                     std::pair{"DANC 016A", "9:00 AM - 11:50 AM"},
                                     std::pair{"DANC 016A", "1:00 PM - 2:30 PM"},
                                     std::pair{"DANC 066A", "9:00 AM - 10:30 AM"},
                                     std::pair{"DENC 016A", "9:00 AM - 10:30 AM"}})
        EXPECT_EQ(read(QString::fromUtf8(code), QString::fromUtf8(time)).index(), 1u) << code << " " << time;

    // The end read only loosely ("1030 4M") counts with the start read right, but must then be
    // read exactly: a loose time a digit off ("1050") places nothing. (DANC 011A, starting then
    // too, keeps the looser search for near codes from deciding.)
    const QList<Course> rivals{course("DANC 011A", "Jazz", {option("d11-01", {meeting(4, 540, 590)})}),
                               courses[1]};
    const auto loose = [&](const char* time) {
        return R::analyze(headers() + QList<R::TextBox>{box(QString::fromUtf8(time), 0.5, 0.43), box("DANC 016A, 01", 0.5, 0.4)},
                          rivals);
    };
    ASSERT_EQ(loose("9:00 AM - 1030 4M").index(), 0u);
    EXPECT_EQ(std::get<TimetableScreenshotImportResult>(loose("9:00 AM - 1030 4M")).matches.value(0).course.code, "DANC 018A");
    EXPECT_EQ(failure(loose("9:00 AM - 1050 4M")), Error::noCourses);
}

TEST(TimetableScreenshotRecognizer, aSecondReadingOnlyAddsCodesTheFirstDidNotFind)
{
    const QList<Course> courses{oneMeetingCourse("SPAN 001", 4, 540, 590), oneMeetingCourse("SPAN 011", 4, 540, 590),
                                oneMeetingCourse("BIOL 008", 2, 600, 650)};
    // Wednesday's block was read as "eee" first; its second reading finds SPAN 001, for the
    // student to confirm. Monday's BIOL 008 was read right the first time: a second reading a
    // character off it ("BIOL 006"), or another code in its place, changes nothing.
    const auto r = R::analyze(headers() + QList<R::TextBox>{box("eee", 0.5, 0.4), second("SPAN 001, 01", 0.5, 0.4),
                                                             box("BIOL 008", 0.2, 0.4), second("SPAN 011", 0.2, 0.4)},
                              courses);
    ASSERT_EQ(r.index(), 0u);
    const auto& matches = std::get<TimetableScreenshotImportResult>(r).matches;
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].course.code, "BIOL 008");
    EXPECT_TRUE(matches[0].isConfident);
    EXPECT_EQ(matches[1].course.code, "SPAN 001");
    EXPECT_FALSE(matches[1].isConfident);
    // Weekday headers and times of second readings are not used: alone, they find nothing.
    EXPECT_EQ(R::analyze({second("Mon", 0.2, 0.9), second("Tue", 0.35, 0.9), second("SPAN 001", 0.2, 0.4)}, courses).index(),
              1u);
}

TEST(TimetableScreenshotRecognizer, aCodeSeveralCharactersOffIsPlacedByTheCoursesMeetingAtItsTimes)
{
    // On Wednesday from 2:00 to 4:45 PM RELG 031H, SOAN 020 and LITR 041M meet; RELG 031H alone
    // lies near "RELC O21H" (two look-alikes and one wrong digit), a reading no other rule takes.
    const QList<Course> base{
        course("RELG 031H", "Religion", {option("r31-01", {meeting(4, 840, 1005)}), option("r31-02", {meeting(3, 540, 615)})}),
        oneMeetingCourse("SOAN 020", 4, 840, 1005), oneMeetingCourse("LITR 041M", 4, 840, 1005),
        oneMeetingCourse("RELG 031", 2, 540, 615), oneMeetingCourse("SPAN 044", 4, 1140, 1230)};
    struct Case {
        const char* name;
        QString code, time;
        std::optional<QString> found;  // the course found for the block, none when nothing is
        QList<Course> more = {};
        QList<R::TextBox> elsewhere = {};
    };
    const QList<Case> cases{
        {"look-alikes and one wrong digit, both times", "RELC O21H, 01", "2:00PM - 4:45PM", "RELG 031H"},
        {"only the start readable", "RELG O21H, 01", "2.00PM .. 445°M", "RELG 031H"},
        {"an L and I run into a U", "UTROS1M 01", "200 PM - 4.45 PM", "LITR 041M"},
        {"an L and I faded out", "TR O41M 01", "200 PM - 4.45 PM", "LITR 041M"},
        {"a 1 read as a bar", "RELC O2|H", "2:00PM - 4:45PM", "RELG 031H"},
        {"the section run in, the dash lost", "RELC O21HOt", "2:00PM - 4:45PM", "RELG 031H"},
        {"... and the space", "UTRO41M01", "200 PM - 4.45 PM", "LITR 041M"},
        {"times no near course meets at", "RELC O21H, 01", "9:00AM - 10:15AM", std::nullopt},
        {"no time above it", "RELC O21H, 01", "Hollins Hall 141", std::nullopt},
        {"a second course meeting then just as near", "RELC O21H, 01", "2.00PM .. 445°M", std::nullopt,
         {oneMeetingCourse("RELG 011H", 4, 840, 915)}},
        {"a subject read wrong as well", "RGLB O21H, 01", "2:00PM - 4:45PM", std::nullopt},
        {"a word of a title", "Religion", "2:00PM - 4:45PM", std::nullopt},
        // Digits read as the small letters they resemble, one of them wrong ("ost" for 061).
        {"a number in small letters", "RELG osth, 01", "2:00PM - 4:45PM", "RELG 031H"},
        {"... only after a subject in capitals", "Relg osth, 01", "2:00PM - 4:45PM", std::nullopt},
        // "SPAN 006" at 7:00 has two digits wrong for SPAN 044, which meets at 7:00 PM: too many.
        {"two wrong digits", "SPAN 006, 01", "7.00AM - 9 SOAM", std::nullopt},
        // "SPAN 04G" is a wrong digit from SPAN 044, which meets then, but a look-alike from
        // SPAN 046, read in Monday's column: it is SPAN 046 misread. Unread, SPAN 046 does not
        // meet then and is no rival.
        {"a course read elsewhere lies nearer", "SPAN 04G, 01", "7.00PM - 8.30PM", std::nullopt,
         {oneMeetingCourse("SPAN 046", 2, 480, 590)},
         {box("8:00AM - 9:50AM", 0.2, 0.43), box("SPAN 046, 01", 0.2, 0.4)}},
        {"the same, not read elsewhere", "SPAN 04G, 01", "7.00PM - 8.30PM", "SPAN 044",
         {oneMeetingCourse("SPAN 046", 2, 480, 590)}},
        // RELG 024A, read on Monday, lies one wrong character farther than RELG 031H: far enough
        // when it does not meet at the times read, too near when it does.
        {"a course read elsewhere not meeting then", "RELC O21H, 01", "2:00PM - 4:45PM", "RELG 031H",
         {oneMeetingCourse("RELG 024A", 2, 480, 590)},
         {box("8:00AM - 9:50AM", 0.2, 0.43), box("RELG 024A, 01", 0.2, 0.4)}},
        {"a course read elsewhere meeting then too", "RELC O21H, 01", "2:00PM - 4:45PM", std::nullopt,
         {course("RELG 024A", "Ritual", {option("r24-01", {meeting(2, 480, 590), meeting(4, 840, 1005)})})},
         {box("8:00AM - 9:50AM", 0.2, 0.43), box("RELG 024A, 01", 0.2, 0.4)}},
        // Times damaged past reading ("CPM 445M", "Z.0OPM - 4A5PM") still tell the end, 4:45;
        // under damaged times no near course meets at, nothing.
        {"only a damaged end", "RELC O21H, 01", "CPM 445M", "RELG 031H"},
        {"a wrong digit, under damaged times", "RELG O2IH-01", "1PM -4559M CPM 445M", "RELG 031H"},
        {"damaged times no near course meets at", "RELC O21H, 01", "CPM 915M", std::nullopt},
        // One time read as it stands is enough; a damaged one beside it that fits no course
        // adds nothing it must also meet at.
        {"a good start and a damaged stray", "RELC O21H, 01", "2:00PM 915", "RELG 031H"},
        // RELB 021A lies one look-alike farther than RELG 031H: too near, unless it meets at only
        // one of the two times read.
        {"a rival nearly as near meeting at both times", "RELC O21H, 01", "2:00PM - 4:45PM", std::nullopt,
         {oneMeetingCourse("RELB 021A", 4, 840, 1005)}},
        {"a rival nearly as near meeting at one of them", "RELC O21H, 01", "2:00PM - 4:45PM", "RELG 031H",
         {oneMeetingCourse("RELB 021A", 4, 840, 915)}},
    };
    for (const Case& c : cases) {
        const auto r = R::analyze(headers() + c.elsewhere + QList<R::TextBox>{box(c.time, 0.5, 0.43), box(c.code, 0.5, 0.4)},
                                  base + c.more);
        const auto* ok = std::get_if<TimetableScreenshotImportResult>(&r);
        QList<TimetableScreenshotMatch> guessed;
        if (ok)
            for (const TimetableScreenshotMatch& m : ok->matches)
                if (m.course.code != u"SPAN 046" && m.course.code != u"RELG 024A")
                    guessed.append(m);
        if (!c.found) {
            EXPECT_TRUE(guessed.isEmpty()) << c.name << ": " << qPrintable(guessed.value(0).course.code);
            continue;
        }
        ASSERT_EQ(guessed.size(), 1) << c.name;
        EXPECT_EQ(guessed[0].course.code, *c.found) << c.name;
        EXPECT_EQ(guessed[0].suggestedOption.meetings.first().weekday, 4) << c.name;
        EXPECT_FALSE(guessed[0].isConfident) << c.name;  // a guess the student confirms
    }
}

TEST(TimetableScreenshotRecognizer, aCodeReadRightElsewhereIsNotGuessedAgain)
{
    // RELG 031H is read as it stands on Monday; its Wednesday block, read "RELC O21H", adds no
    // guess that would cost the match its confidence.
    const QList<Course> courses{course("RELG 031H", "Religion", {option("r31-01", {meeting(2, 840, 1005), meeting(4, 840, 1005)}),
                                                                 option("r31-02", {meeting(3, 540, 615)})})};
    const auto r = R::analyze(headers() + QList<R::TextBox>{box("2:00PM - 4:45PM", 0.2, 0.43), box("RELG 031H, 01", 0.2, 0.4),
                                                             box("2:00PM - 4:45PM", 0.5, 0.43), box("RELC O21H, 01", 0.5, 0.4)},
                              courses);
    const auto& matches = result(r).matches;
    ASSERT_EQ(matches.size(), 1);
    EXPECT_TRUE(matches[0].isConfident);
    EXPECT_EQ(matches[0].detectedMeetingCount, 1);
    // Nor is a gap closed inside its subject ("PHE D 005A") where it is read as it stands elsewhere.
    const QList<Course> phed{course("PHED 005A", "Swimming", {option("p5-01", {meeting(2, 960, 1020), meeting(4, 960, 1020)})})};
    const auto mended = result(R::analyze(headers() + QList<R::TextBox>{box("PHED 005A, 01", 0.2, 0.4), box("PHE D 005A, 01", 0.5, 0.4)},
                                          phed))
                            .matches;
    ASSERT_EQ(mended.size(), 1);
    EXPECT_TRUE(mended[0].isConfident);
}

TEST(TimetableScreenshotRecognizer, aSecondReadingNamingNoCourseIsPlacedByTheTimesToo)
{
    // Wednesday's code was read "eee", then "RELC O21H" on a second look, under times only the
    // loose reading gets, from a second reading as well.
    const QList<Course> courses{oneMeetingCourse("RELG 031H", 4, 840, 1005), oneMeetingCourse("SOAN 020", 4, 840, 1005)};
    const auto r = R::analyze(headers() + QList<R::TextBox>{box("1PM -4559M", 0.5, 0.43), second("CPM 445M", 0.5, 0.43),
                                                             box("eee", 0.5, 0.4), second("RELC O21H, 01", 0.5, 0.4)},
                              courses);
    const auto& matches = result(r).matches;
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].course.code, "RELG 031H");
    EXPECT_FALSE(matches[0].isConfident);
}

TEST(TimetableScreenshotRecognizer, twoReadingsOfOneBlockNamingCoursesACharacterApartLeaveTheLoneOneUnconfirmed)
{
    // Friday's block reads BIOL 036 first and BIOL 026 on a second look; BIOL 026 is read on
    // Monday as well, BIOL 036 nowhere else.
    const QList<Course> courses{
        course("BIOL 026", "Genetics", {option("b26-01", {meeting(2, 510, 560), meeting(6, 510, 560)})}),
        course("BIOL 036", "Ecology", {option("b36-01", {meeting(6, 440, 490)})})};
    const QList<R::TextBox> friday{box("720 AM - 8:10 AM", 0.8, 0.43), box("BIOL 036-61", 0.8, 0.4),
                                   second("BIOL 026-01 Lab A", 0.8, 0.4)};
    const QList<R::TextBox> monday{box("8:30 AM - 9:20 AM", 0.2, 0.43), box("BIOL 026-01", 0.2, 0.4)};
    const auto both = result(R::analyze(headers() + monday + friday, courses)).matches;
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].course.code, "BIOL 026");
    EXPECT_TRUE(both[0].isConfident);
    EXPECT_EQ(both[1].course.code, "BIOL 036");
    EXPECT_FALSE(both[1].isConfident);
    // Without BIOL 026 read elsewhere, the first reading stands as it did.
    const auto alone = result(R::analyze(headers() + friday, courses)).matches;
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].course.code, "BIOL 036");
    EXPECT_TRUE(alone[0].isConfident);
}

TEST(TimetableScreenshotRecognizer, aCodeOneDigitOffIsNotGuessedForACourseReadAsItStandsElsewhere)
{
    // DANC 018A is read on Friday; its Wednesday block reads "DANC 016A" under its times. The
    // guess would only cost the course its confidence.
    const QList<Course> courses{
        course("DANC 018A", "Ballet", {option("d18-01", {meeting(4, 540, 630), meeting(6, 540, 630)})}),
        course("DANC 011A", "Jazz", {option("d11-01", {meeting(4, 960, 1050)})})};
    const auto matches = result(R::analyze(headers() + QList<R::TextBox>{box("9:00 AM - 10:30 AM", 0.8, 0.43),
                                                                        box("DANC 018A, 01", 0.8, 0.4),
                                                                        box("9:00 AM - 10:30 AM", 0.5, 0.43),
                                                                        box("DANC 016A, 01", 0.5, 0.4)},
                                                    courses))
                             .matches;
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].course.code, "DANC 018A");
    EXPECT_TRUE(matches[0].isConfident);
}

TEST(TimetableScreenshotRecognizer, misreadingsCostLessWhenTheCharactersLookAlike)
{
    EXPECT_EQ(R::misreadingCost("RELG031H", "RELG031H"), 0);
    EXPECT_EQ(R::misreadingCost("RELGO31H", "RELG031H"), 1);  // O for 0
    EXPECT_EQ(R::misreadingCost("RELG021H", "RELG031H"), 2);  // a digit for another
    EXPECT_EQ(R::misreadingCost("PHED6258", "PHED025B"), 2);  // unless they share an outline: 6 for 0, 8 for B
    EXPECT_EQ(R::misreadingCost("PEACOF1", "PEAC091"), 2);    // ... or a 9's bowl opened into an F
    EXPECT_EQ(R::misreadingCost("UTR041M", "LITR041M"), 1);   // LI run into a U
    EXPECT_EQ(R::misreadingCost("PHE012", "PHIL012"), 1);     // IL run into an E
    EXPECT_EQ(R::misreadingCost("TR041M", "LITR041M"), 2);    // or faded out: thin uprights lost
    EXPECT_EQ(R::misreadingCost("LITR041", "LITR041M"), 2);   // any other character lost costs more
    EXPECT_EQ(R::misreadingCost("RELG031", "RELG031H"), 2);   // a character lost
    EXPECT_EQ(R::misreadingCost("", "ABC"), 6);
}

TEST(TimetableScreenshotRecognizer, aCodeReadAsACourseNotMeetingAtItsTimesIsTheOneADigitApartThatDoes)
{
    // "DANC 071" is read on Wednesday under 1:15–4:00 PM, when DANC 091 meets and DANC 071 never
    // does: a 9 read as a 7.
    const QList<Course> base{oneMeetingCourse("DANC 091", 4, 795, 960), oneMeetingCourse("DANC 071", 2, 540, 600)};
    struct Case {
        const char* name;
        QString time;
        QList<Course> courses;
        QStringList found;  // the courses found, by code
        bool confident;     // of the first
        QList<R::TextBox> elsewhere = {};
    };
    const QList<Case> cases{
        {"a digit apart meets then", "1:15PM - 4:00PM", base, {"DANC 091"}, false},
        {"the end damaged past reading as it stands", "1:15PM - 400°PMm", base, {"DANC 091"}, false},
        {"the course read meets then", "1:15PM - 4:00PM",
         {oneMeetingCourse("DANC 091", 4, 795, 960), oneMeetingCourse("DANC 071", 4, 795, 960)}, {"DANC 071"}, true},
        // The same times on Monday: the code was read right and placed a column off.
        {"the course read meets then on another weekday", "1:15PM - 4:00PM",
         {oneMeetingCourse("DANC 091", 4, 795, 960), oneMeetingCourse("DANC 071", 2, 795, 960)}, {"DANC 071"}, false},
        // But not when it only nearly does there (4:00 read as 3:00), no more than DANC 091 here:
        // a digit misread in the code is likelier than a column misplaced.
        {"the course read nearly meets then on another weekday", "1:15PM - 3:00PM",
         {oneMeetingCourse("DANC 091", 4, 795, 960), oneMeetingCourse("DANC 071", 2, 795, 960)}, {"DANC 091"}, false},
        {"two courses a digit apart meet then", "1:15PM - 4:00PM", base + QList<Course>{oneMeetingCourse("DANC 081", 4, 795, 960)},
         {"DANC 071"}, false},
        {"one time alone", "1:15PM", base, {"DANC 071"}, false},
        // DANC 091 read as it stands on Friday is not made a guess by a second sighting.
        {"the course a digit apart read elsewhere", "1:15PM - 4:00PM",
         {course("DANC 091", "Dance", {option("d91-01", {meeting(4, 795, 960), meeting(6, 795, 960)})}),
          oneMeetingCourse("DANC 071", 2, 540, 600)},
         {"DANC 071", "DANC 091"}, false, {box("1:15PM - 4:00PM", 0.8, 0.43), box("DANC 091-01", 0.8, 0.4)}},
    };
    for (const Case& c : cases) {
        const auto matches = result(R::analyze(headers() + c.elsewhere
                                                   + QList<R::TextBox>{box(c.time, 0.5, 0.43), box("DANC 071-01", 0.5, 0.4)},
                                               c.courses))
                                 .matches;
        QStringList codes;
        for (const TimetableScreenshotMatch& m : matches)
            codes.append(m.course.code);
        EXPECT_EQ(codes, c.found) << c.name;
        if (!matches.isEmpty()) {
            EXPECT_EQ(matches[0].isConfident, c.confident) << c.name;
        }
        if (matches.size() > 1) {
            EXPECT_TRUE(matches[1].isConfident) << c.name;
        }
    }
}

TEST(TimetableScreenshotRecognizer, aSecondReadingACharacterFromACourseFoundStandsWhereOnlyItMeets)
{
    // BIOL 008 is read on Monday; Wednesday's block reads "eee", then "BIOL 006" on a second look.
    // BIOL 006 meets on Wednesday at the time read above it, BIOL 008 never on Wednesday: the
    // two are told apart, and BIOL 006 is a guess the student confirms.
    const auto found = [](const QString& time, const Course& biol008) {
        const QList<Course> courses{biol008, oneMeetingCourse("BIOL 006", 4, 795, 960)};
        const auto r = R::analyze(headers() + QList<R::TextBox>{box("8:00AM - 8:50AM", 0.2, 0.43), box("BIOL 008", 0.2, 0.4),
                                                                 box(time, 0.5, 0.43), box("eee", 0.5, 0.4),
                                                                 second("BIOL 006-01", 0.5, 0.4)},
                                  courses);
        QStringList codes;
        for (const TimetableScreenshotMatch& m : result(r).matches)
            codes.append(m.course.code + (m.isConfident ? "" : "?"));
        return codes;
    };
    const Course mondays = oneMeetingCourse("BIOL 008", 2, 480, 530);
    EXPECT_EQ(found("1:15PM - 4 00PN", mondays), (QStringList{"BIOL 006?", "BIOL 008"}));
    // Not under a time of its own, nor where BIOL 008 meets too: likelier BIOL 008 misread.
    EXPECT_EQ(found("9:00AM - 9:50AM", mondays), QStringList{"BIOL 008"});
    EXPECT_EQ(found("1:15PM - 4 00PN", course("BIOL 008", "Cells", {option("b8-01", {meeting(2, 480, 530), meeting(4, 480, 530)})})),
              QStringList{"BIOL 008"});
}

TEST(TimetableScreenshotRecognizer, aSecondReadingMeetingAtTheTimesReplacesAFirstCorrectedIntoOneThatDoesNot)
{
    // Thursday's block reads "MUSI OS0A" first, corrected into MUSI 050, then "MUS1 040A" on a
    // second look. MUSI 040A meets there from and to the times read above, MUSI 050 never on
    // Thursday: the correction went astray.
    const QList<Course> courses{oneMeetingCourse("MUSI 050", 4, 810, 975), oneMeetingCourse("MUSI 040A", 5, 1020, 1080)};
    const auto found = [&](const QString& time) {
        QStringList codes;
        for (const TimetableScreenshotMatch& m : result(R::analyze(headers() + QList<R::TextBox>{box(time, 0.65, 0.43),
                                                                                                 box("MUSI OS0A 01", 0.65, 0.4),
                                                                                                 second("MUS1 040A, 01", 0.65, 0.4)},
                                                                 courses))
                                                     .matches)
            codes.append(m.course.code + (m.isConfident ? "" : "?"));
        return codes;
    };
    EXPECT_EQ(found("5,00 PM - 6:00 PM"), QStringList{"MUSI 040A?"});
    // Under times neither meets at, or only one of MUSI 040A's, the first reading stands.
    EXPECT_EQ(found("9:00 AM - 9:50 AM"), QStringList{"MUSI 050?"});
    EXPECT_EQ(found("6:00 PM"), QStringList{"MUSI 050?"});
    // MUSI 040A read as it stands on Tuesday keeps its confidence: the wrong guess is only dropped.
    const QList<Course> twice{oneMeetingCourse("MUSI 050", 4, 810, 975),
                              course("MUSI 040A", "Piano", {option("m40-01", {meeting(3, 1020, 1080), meeting(5, 1020, 1080)})})};
    const auto both = result(R::analyze(headers() + QList<R::TextBox>{box("5:00 PM - 6:00 PM", 0.35, 0.43), box("MUSI 040A, 01", 0.35, 0.4),
                                                                       box("5,00 PM - 6:00 PM", 0.65, 0.43), box("MUSI OS0A 01", 0.65, 0.4),
                                                                       second("MUS1 040A, 01", 0.65, 0.4)},
                                         twice))
                          .matches;
    ASSERT_EQ(both.size(), 1);
    EXPECT_EQ(both[0].course.code, "MUSI 040A");
    EXPECT_TRUE(both[0].isConfident);
}

TEST(TimetableScreenshotRecognizer, aSecondReadingACharacterFromACourseReadInAnotherBlockOfTheColumnStands)
{
    // SPAN 008 is read in Tuesday's 9:00 block; the 11:00 block reads nothing the first time and
    // "SPAN 003" the second. One course holds one block of a day: this one is not SPAN 008.
    const QList<Course> courses{oneMeetingCourse("SPAN 008", 3, 540, 590), oneMeetingCourse("SPAN 003", 3, 660, 710)};
    const auto found = [&](double y) {
        QStringList codes;
        for (const TimetableScreenshotMatch& m :
             result(R::analyze(headers() + QList<R::TextBox>{box("9:00AM - 9:50AM", 0.35, 0.63), box("SPAN 008-01", 0.35, 0.6),
                                                             box("FSS AM-LLIOAM", 0.35, y + 0.03), box("SPAN OD", 0.35, y),
                                                             second("SPAN 003.02", 0.35, y)},
                               courses))
                 .matches)
            codes.append(m.course.code + (m.isConfident ? "" : "?"));
        return codes;
    };
    EXPECT_EQ(found(0.5), (QStringList{"SPAN 003?", "SPAN 008"}));
    // In SPAN 008's own block it is SPAN 008 read again.
    EXPECT_EQ(found(0.6), QStringList{"SPAN 008"});
}

TEST(TimetableScreenshotRecognizer, aSecondReadingMeetingOnItsWeekdayReplacesAFirstOfACourseThatNeverDoes)
{
    // Wednesday's block reads "ECON 061" as it stands, a course that meets on Friday alone, then
    // "§CON 041" on a second look, one that meets on Wednesday: a digit read as another.
    const QList<Course> courses{oneMeetingCourse("ECON 061", 6, 840, 1005), oneMeetingCourse("ECON 041", 4, 840, 1005),
                                oneMeetingCourse("ECON 045", 4, 840, 1005)};
    const auto found = [&](const QString& time, const QString& again) {
        QStringList codes;
        for (const TimetableScreenshotMatch& m : result(R::analyze(headers() + QList<R::TextBox>{box(time, 0.5, 0.43),
                                                                                                 box("ECON 061. 01", 0.5, 0.4),
                                                                                                 second(again, 0.5, 0.4)},
                                                                 courses))
                                                     .matches)
            codes.append(m.course.code + (m.isConfident ? "" : "?"));
        return codes;
    };
    EXPECT_EQ(found("200mm 4457u", "§CON 041, 01"), QStringList{"ECON 041?"});
    EXPECT_EQ(found("", "§CON 041, 01"), QStringList{"ECON 041?"});
    // Under times ECON 041 does not meet at, or read again as a course two characters off, the
    // first reading stands.
    EXPECT_EQ(found("9:00 AM - 9:50 AM", "§CON 041, 01"), QStringList{"ECON 061?"});
    EXPECT_EQ(found("", "ECON 045, 01"), QStringList{"ECON 061?"});
}

TEST(TimetableScreenshotRecognizer, aLoneZeroReadForASectionLabelIsAD)
{
    // Sections A and D of a dance class meet at the same hours: only the label tells them apart.
    const Course dance = course("DANC 012A", "Modern Dance I",
                                {option("d-a", {meeting(2, 540, 590)}, "A", "A"), option("d-d", {meeting(2, 540, 590)}, "D", "D")});
    for (const auto& [code, label] : {std::pair{"DANC 012A-0", "D"}, std::pair{"DANC 012A - O", "D"},
                                      std::pair{"DANC 012A-D", "D"}, std::pair{"DANC 012A", "A"},
                                      std::pair{"DANC 012A-01", "A"}}) {
        const auto matches =
            result(R::analyze(headers() + QList<R::TextBox>{box("9:00AM - 9:50AM", 0.2, 0.53), box(code, 0.2, 0.5)}, {dance}))
                .matches;
        ASSERT_EQ(matches.size(), 1) << code;
        EXPECT_EQ(matches[0].suggestedOption.sectionLabel, label) << code;
    }
}

TEST(TimetableScreenshotRecognizer, theTitleUnderACodeTellsWhichCourseADigitApartItIs)
{
    // "PHED 031A" is read on Thursday under 8:00–9:15 AM, when PHED 031A never meets and both
    // PHED 021A and PHED 033A do: the times alone leave it open, the title under the code does not.
    const QList<Course> phed{course("PHED 031A", "Self-Defense Fundamentals - Fall I", {option("p31", {meeting(5, 1020, 1080)})}),
                             course("PHED 021A", "Volleyball Fundamentals -Fall I", {option("p21", {meeting(5, 480, 555)})}),
                             course("PHED 033A", "Mindful Movement-Fall II", {option("p33", {meeting(5, 480, 555)})})};
    // "ENVS 071" names no course; with no time read, the title is all there is.
    const QList<Course> envs{oneMeetingCourse("ENVS 031", 3, 630, 705), oneMeetingCourse("ENVS 051", 3, 840, 1005),
                             course("ENVS 091", "Capstone Seminar in Environmental Studies", {option("e91", {meeting(2, 795, 1035)})})};
    const auto found = [](const QList<Course>& courses, const QString& time, const QString& code, const QString& title) {
        QList<R::TextBox> read = headers() + QList<R::TextBox>{box(time, 0.65, 0.43), box(code, 0.65, 0.4)};
        if (!title.isEmpty())
            read.append(box(title, 0.67, 0.383, 0.14, 0.012));
        QStringList codes;
        const TimetableScreenshotRecognition recognition = R::analyze(read, courses);
        if (const auto* r = std::get_if<TimetableScreenshotImportResult>(&recognition))
            for (const TimetableScreenshotMatch& m : r->matches)
                codes.append(m.course.code + (m.isConfident ? "" : "?"));
        return codes;
    };
    EXPECT_EQ(found(phed, "8:00 AM - 9:15 AM", "PHED 031A, 01", "Mind ul Movement- fal ti"), QStringList{"PHED 033A?"});
    EXPECT_EQ(found(phed, "8:00 AM - 9:15 AM", "PHED 031A, 01", ""), QStringList{"PHED 031A?"});
    // A title that reads as neither, or as the course read itself, leaves it as read.
    EXPECT_EQ(found(phed, "8:00 AM - 9:15 AM", "PHED 031A, 01", "Fenwick Fieldhouse MAT ROOM"), QStringList{"PHED 031A?"});
    EXPECT_EQ(found(phed, "8:00 AM - 9:15 AM", "PHED 031A, 01", "Self-Defense Fundamentais"), QStringList{"PHED 031A?"});
    EXPECT_EQ(found(envs, "", "ENVS 071. A- Seminar 8", "Capstone temerwr «© Erevtrorenental Sted"), QStringList{"ENVS 091?"});
    EXPECT_EQ(found(envs, "", "ENVS 071. A- Seminar 8", "Birightwst or pal 144"), QStringList{});
    // Too few letters to tell a title by.
    EXPECT_EQ(found(envs, "", "ENVS 071. A- Seminar 8", "Capst"), QStringList{});
    // A number read past recognition under a subject read as it stands: the title alone names the
    // course, when only one of the subject reads near it.
    EXPECT_EQ(found(phed, "", "PHED 0301", "Meu Movement fal ti"), QStringList{"PHED 033A?"});
    EXPECT_EQ(found(phed, "", "PHED 0301", "Fenwick Fieldhouse MAT ROOM"), QStringList{});
    EXPECT_EQ(found(phed + QList<Course>{course("PHED 033B", "Mindful Movement-Fall I", {option("p33b", {meeting(5, 480, 555)})})},
                    "", "PHED 0301", "Meu Movement fal ti"),
              QStringList{});
    EXPECT_EQ(found(phed, "", "PXED 0301", "Meu Movement fal ti"), QStringList{});

    // The code's own line is no title, though its code stands higher than its middle and its
    // section part ("Language B") reads near one ("Russian Literature in Translation").
    const QList<Course> russ{course("RUSS 001", "First-Year Russian I", {option("r1", {meeting(2, 660, 710)})}),
                             course("RUSS 013", "Russian Literature in Translation", {option("r13", {meeting(4, 660, 710)})})};
    R::TextBox line = box("RUSS 091, 01 - Language 8", 0.65, 0.4, 0.1, 0.03);
    for (qsizetype i = 0; i < line.text.size(); ++i)
        line.recognizedText.characterBoxes.append(QRectF(0.6 + 0.004 * double(i), i < 8 ? 0.395 : 0.385, 0.004, 0.015));
    EXPECT_EQ(failure(R::analyze(headers() + QList<R::TextBox>{line}, russ)), Error::noCourses);
}
