/*
 * Pins the rules of the course model that other code builds on: which half of the fall term a
 * title names, which days that half covers, what identifies a course and what makes two courses
 * equal. It also fixes the exact text of the stored enum names and the accent colours. The colour
 * test reads the process-wide defaults, so it clears them before and after; the other tests work
 * on values they build themselves.
 */
#include <gtest/gtest.h>

#include "catalog/app_theme.h"
#include "catalog/course.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"
#include "support/fixtures.h"

using testsupport::nyTime;

namespace {

// Only the title varies, since the half term is read from it alone; the section list stays empty.
Course courseTitled(const QString& title)
{
    return Course{QStringLiteral("HIST"), QStringLiteral("HIST 010"), title, QStringLiteral("History"),
                  QStringLiteral("book"), CourseAccent::gold, {}};
}

}  // namespace

// Matching ignores case and looks for a plain substring, so the second half has to be tried first:
// "fall ii" also contains "fall i". "Fall Ideas" counts as the first half for the same reason,
// while "Falling" does not, because no space follows "Fall".
TEST(CourseTest, HalfTermFollowsTheTitle)
{
    const struct {
        const char* title;
        std::optional<FallHalfTerm> expected;
    } cases[] = {
        {"Modern Europe (Fall II)", FallHalfTerm::second},
        {"MODERN EUROPE FALL II", FallHalfTerm::second},
        {"Seminar: Fall III Readings", FallHalfTerm::second},  // plain substring
        {"Modern Europe FALL I", FallHalfTerm::first},
        {"Fall Ideas in Print", FallHalfTerm::first},  // no word boundaries
        {"Modern Europe", std::nullopt},
        {"Falling Bodies", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(courseTitled(QString::fromUtf8(c.title)).fallHalfTerm(), c.expected) << c.title;
}

// The first half runs from August 31 to October 9, 2026 and the second from October 19 to December
// 9. Each edge is probed with the last minute on one side and midnight on the other, which would
// expose a comparison that drops the closing day.
TEST(CourseTest, HalfTermBoundsAreWholeDaysInclusive)
{
    const QTimeZone ny = testsupport::newYork();
    const struct {
        FallHalfTerm term;
        QDateTime at;
        bool inside;
    } cases[] = {
        {FallHalfTerm::first, nyTime(2026, 8, 31, 0, 0), true},
        {FallHalfTerm::first, nyTime(2026, 10, 9, 23, 59), true},
        {FallHalfTerm::first, nyTime(2026, 8, 30, 23, 59), false},
        {FallHalfTerm::first, nyTime(2026, 10, 10, 0, 0), false},
        {FallHalfTerm::second, nyTime(2026, 10, 10, 12, 0), false},
        {FallHalfTerm::second, nyTime(2026, 10, 18, 23, 59), false},
        {FallHalfTerm::second, nyTime(2026, 10, 19, 0, 0), true},
        {FallHalfTerm::second, nyTime(2026, 12, 9, 23, 59), true},
        {FallHalfTerm::second, nyTime(2026, 12, 10, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fallHalfTermContains(c.term, c.at, ny), c.inside) << c.at.toString(Qt::ISODate).toStdString();

    // The nine days between the halves belong to neither. This overload takes a plain date, so no
    // zone is involved.
    for (QDate day(2026, 10, 10); day <= QDate(2026, 10, 18); day = day.addDays(1)) {
        EXPECT_FALSE(fallHalfTermContains(FallHalfTerm::first, day));
        EXPECT_FALSE(fallHalfTermContains(FallHalfTerm::second, day));
    }

    // The day is taken in the zone passed in: 03:30 UTC on Oct 10 is still Oct 9 in New York.
    const QDateTime utc(QDate(2026, 10, 10), QTime(3, 30), QTimeZone::utc());
    EXPECT_TRUE(fallHalfTermContains(FallHalfTerm::first, utc, ny));
    // In UTC the same instant already falls on October 10, one day past the end.
    EXPECT_FALSE(fallHalfTermContains(FallHalfTerm::first, utc, QTimeZone::utc()));

    // Nothing to place the day with: counted as inside, so nothing is dimmed by mistake.
    EXPECT_TRUE(fallHalfTermContains(FallHalfTerm::first, utc, QTimeZone(QByteArrayLiteral("Nowhere/Zone"))));
    // An invalid date takes the same way out as an unknown zone.
    EXPECT_TRUE(fallHalfTermContains(FallHalfTerm::second, QDateTime(), ny));
}

// The identifier is made of code and title only, while equality also looks at details such as
// meetings and accent. Saved timetables refer to a course by this identifier, so a changed meeting
// time must not alter it.
TEST(CourseTest, IdentityEqualityAndHashing)
{
    Course a{QStringLiteral("PHIL"), QStringLiteral("PHIL 001T"), QStringLiteral("Ethics"), QStringLiteral("Philosophy"),
             QStringLiteral("brain"), CourseAccent::plum,
             {CourseOption{QStringLiteral("PHIL 001T-01"), QStringLiteral("01"), QStringLiteral("Doe,Jane"),
                           {CourseMeeting{3, 600, 675, QStringLiteral("01"), QStringLiteral("Hall 1")}}}}};
    EXPECT_EQ(a.id(), QStringLiteral("PHIL 001T|Ethics"));

    Course sameCodeOtherTitle = a;
    sameCodeOtherTitle.title = QStringLiteral("Logic");
    EXPECT_NE(a.id(), sameCodeOtherTitle.id());

    Course moved = a;
    // Writing through the copy detaches its lists, so the original keeps 600 and the two really
    // differ.
    moved.options[0].meetings[0].startMinutes = 610;
    EXPECT_EQ(moved.id(), a.id());
    EXPECT_NE(moved, a);
    // Unequal values may share a hash in general; this pins that the meeting times take part in
    // it.
    EXPECT_NE(qHash(moved), qHash(a));

    Course copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_EQ(qHash(copy), qHash(a));
    Course recoloured = a;
    recoloured.accent = CourseAccent::rose;
    EXPECT_NE(recoloured, a);
}

// Names are matched as stored, with neither case folding nor trimming, and each value must survive
// the way to text and back.
TEST(CourseTest, RawValuesAreExact)
{
    EXPECT_EQ(preferredClassTimeFromRawValue(QStringLiteral("morning")), PreferredClassTime::morning);
    EXPECT_EQ(preferredClassTimeFromRawValue(QStringLiteral("Morning")), std::nullopt);
    EXPECT_EQ(preferredClassTimeFromRawValue(QStringLiteral(" none")), std::nullopt);
    for (PreferredClassTime t : kAllPreferredClassTimes)
        EXPECT_EQ(preferredClassTimeFromRawValue(rawValue(t)), t);
    // The positions are pinned as well, so reordering the array fails here even though the round
    // trip above still passes.
    EXPECT_EQ(rawValue(kAllPreferredClassTimes[0]), QStringLiteral("none"));
    EXPECT_EQ(rawValue(kAllPreferredClassTimes[2]), QStringLiteral("afternoon"));

    QStringList names;
    for (CourseAccent accent : kAllCourseAccents) {
        names.append(courseAccentName(accent));
        EXPECT_EQ(courseAccentFromName(courseAccentName(accent)), accent);
    }
    // One string fixes the spelling, the order and the number of accents.
    EXPECT_EQ(names.join(u','), QStringLiteral("coral,blue,green,plum,gold,teal,indigo,rose"));
    EXPECT_EQ(courseAccentFromName(QStringLiteral("Coral")), std::nullopt);
}

TEST(CourseTest, AccentColoursFollowModeAndTheme)
{
    // The defaults are shared by the whole process; a dark mode or theme left by another test
    // would change the light colours read below.
    testsupport::clearStandardDefaults();
    auto& defaults = platform::UserDefaults::standard();

    const QColor blueLight = courseAccentColor(CourseAccent::blue);
    const QColor goldLight = courseAccentColor(CourseAccent::gold);
    EXPECT_EQ(blueLight, platform::srgb(0.20, 0.47, 0.76));
    EXPECT_EQ(courseAccentColor(CourseAccent::coral), platform::srgb(0.91, 0.31, 0.25));

    defaults.set(QStringLiteral("appDarkMode"), true);
    EXPECT_EQ(courseAccentColor(CourseAccent::blue), platform::srgb(0.35, 0.65, 0.98));
    EXPECT_NE(courseAccentColor(CourseAccent::blue), blueLight);
    // Gold keeps one colour in both modes, unlike blue, so a general "dark differs from light"
    // check would be wrong.
    EXPECT_EQ(courseAccentColor(CourseAccent::gold), goldLight);
    EXPECT_EQ(courseAccentColor(CourseAccent::plum), platform::srgb(0.72, 0.53, 0.88));

    // Dark mode is still on, so this is the forest colour under both settings together.
    defaults.set(QStringLiteral("appTheme"), QStringLiteral("forest"));
    EXPECT_EQ(courseAccentColor(CourseAccent::coral), platform::srgb(0.34, 0.74, 0.47));
    // Keeps the dark mode and theme set here from reaching later tests in the same process.
    testsupport::clearStandardDefaults();
}
