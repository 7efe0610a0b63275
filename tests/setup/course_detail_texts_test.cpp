// The course detail page's texts and its map-search link.
#include <gtest/gtest.h>

#include "setup/course_detail_texts.h"
#include "setup_fixtures.h"

using namespace setupfixtures;

// Blank names become "Staff" and others are trimmed. Weekdays run from 1 for Sunday to 7 for
// Saturday, and numbers outside that range give the neutral word "Meeting".
TEST(CourseDetailTexts, ProfessorDayAndDescription)
{
    EXPECT_EQ(coursedetail::professorText(" \n\t "), "Staff");
    EXPECT_EQ(coursedetail::professorText(""), "Staff");
    EXPECT_EQ(coursedetail::professorText("  Keller,Anna \n"), "Keller,Anna");
    EXPECT_EQ(coursedetail::dayText(1), "Sunday");
    EXPECT_EQ(coursedetail::dayText(2), "Monday");
    EXPECT_EQ(coursedetail::dayText(7), "Saturday");
    EXPECT_EQ(coursedetail::dayText(0), "Meeting");
    EXPECT_EQ(coursedetail::dayText(8), "Meeting");
    // 595 is 9 * 60 + 55 and 670 is 11 * 60 + 10. The room is not trimmed here: its own leading
    // blank follows the separator's two, which gives three in a row.
    EXPECT_EQ(coursedetail::timesAndRoomText(meeting(3, 595, 670, "01", " Kessler Hall 306 ")),
              QString::fromUtf8("9:55 AM\u201311:10 AM  \u2022   Kessler Hall 306 "));
    const Course c = course("CPSC 035", "Data Structures and Algorithms", {}, "Computer Science");
    EXPECT_EQ(coursedetail::descriptionText(c),
              "Data Structures and Algorithms is offered by the Computer Science department during Fall 2026.");
}

// The location is trimmed first; if it is then empty or "TBA" in any letter case, there is no
// link.
TEST(CourseDetailTexts, MapsLinkEncodesTheQueryStrictly)
{
    struct Case {
        const char* location;
        const char* expected;  // the fully encoded address, or "" for no link
    };
    const Case cases[] = {
        {"Kessler Hall 306", "https://www.google.com/maps/search/?api=1&query=Kessler%20Hall%20306%2C%20Orvane%20College"},
        {"  Kessler Hall 306 \n", "https://www.google.com/maps/search/?api=1&query=Kessler%20Hall%20306%2C%20Orvane%20College"},
        {"Arts & Crafts #2/B+C",
         "https://www.google.com/maps/search/?api=1&query=Arts%20%26%20Crafts%20%232%2FB%2BC%2C%20Orvane%20College"},
        {"Salle Émile-Zola", "https://www.google.com/maps/search/?api=1&query=Salle%20%C3%89mile-Zola%2C%20Orvane%20College"},
        {"50% = ?", "https://www.google.com/maps/search/?api=1&query=50%25%20%3D%20%3F%2C%20Orvane%20College"},
        {"TBA", ""},
        {"tba", ""},
        {"  tBa  ", ""},
        {"", ""},
        {" \n ", ""},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = coursedetail::mapsURL(QString::fromUtf8(c.location));
        // A missing link is turned into an empty string, so the rows with "" also prove that no
        // address was made.
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), QString::fromUtf8(c.expected)) << c.location;
    }
    // The encoded query reads back to exactly the two items, the location whole.
    const QUrl url = *coursedetail::mapsURL("Arts & Crafts #2/B+C");
    // A bare # would have begun a fragment and cut the location short, just as a bare & would have
    // begun a third query item.
    EXPECT_EQ(url.fragment(), QString());
    EXPECT_EQ(url.query(QUrl::FullyDecoded), "api=1&query=Arts & Crafts #2/B+C, Orvane College");
}
