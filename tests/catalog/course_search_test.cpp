/*
 * Checks the course search on a handful of hand-made rows, so each expected score can be traced to
 * a visible field. Text is normalized first, then a course or department gets the score of its
 * best matching tier, and finally the matches are sorted and cut to the limit. The tests follow
 * that path in the same order. The score table shared with the real catalog's test is extended
 * here with cases that need known instructors, accents and titles.
 */
#include <gtest/gtest.h>

#include "catalog/course_search_engine.h"
#include "search_fixtures.h"

namespace {

// Builds a course with one section, whose identifier is the code plus "-01", and no meetings. The
// arguments are read as UTF-8, which keeps the accents of the French title intact for the
// normalizing tests.
Course course(const char* subject, const char* code, const char* title, const char* department,
              const char* instructor = "")
{
    return Course{QString::fromUtf8(subject), QString::fromUtf8(code), QString::fromUtf8(title),
                  QString::fromUtf8(department), QStringLiteral("book"), CourseAccent::coral,
                  {CourseOption{QString::fromUtf8(code) + QStringLiteral("-01"), QStringLiteral("01"),
                                QString::fromUtf8(instructor), {}}}};
}

// A small catalog with the rows the search is tuned on; codes deliberately out of order.
QList<Course> fixture()
{
    return {
        course("CPSC", "CPSC 035", "Data Structures and Algorithms", "Computer Science", "Doe,Jane"),
        course("CPSC", "CPSC 021", "Introduction to Computer Science", "Computer Science"),
        course("CPSC", "CPSC 031", "Introduction to Computer Systems", "Computer Science"),
        course("CPSC", "CPSC 009", "Creative Coding", "Computer Science"),
        course("ECON", "ECON 001", "Introduction to Economics", "Economics", "Roe,Ann / Poe,Al"),
        course("ECON", "ECON 102", "Money and Banking", "Economics"),
        course("FREN", "FREN 012", "Économie et société", "French"),
    };
}

}  // namespace

// Lower-cases, strips accents, turns each run of punctuation or spaces into one space and trims
// the ends. "  CPSC-035!! " shows all but the accents: the hyphen becomes the space in "cpsc 035"
// and the trailing marks vanish. Text made only of punctuation becomes empty, which the search
// treats as a blank query.
TEST(CourseSearchTest, Normalize)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Data Structures & Algorithms", "data structures algorithms"},
        {"Économie", "economie"},
        {"  CPSC-035!! ", "cpsc 035"},
        {"...", ""},
        {"Data  structures!", "data structures"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CourseSearchEngine::normalize(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The expected values form a ladder: 112 for the subject code itself, 105 for a code prefix, 92
// for the department name, 90 for the start of a title, 82 for a phrase inside it, 76 for
// secondary text, 62 for separate words and 0 for no match. Changing one step can reorder results
// in the other tests.
TEST(CourseSearchTest, ScoreTiers)
{
    // Beyond the rows shared with the real catalog's test: prefixes, secondary text, accents, blanks.
    QList<searchfixtures::ScoreCase> cases = searchfixtures::namedCourseScores();
    cases += {
        {"cpsc 03", "CPSC 035", 105},
        {"cpsc 03", "CPSC 031", 105},
        {"cpsc 03", "CPSC 021", 0},
        {"programming", "CPSC 035", 76},  // a subject word, found in the secondary text
        {"programming", "CPSC 009", 76},
        {"doe", "CPSC 035", 76},           // instructor
        {"computer science", "CPSC 035", 92},
        {"cpsc", "CPSC 031", 112},         // subject code equal beats the code prefix
        {"economie", "FREN 012", 90},
        {"ET Societe", "FREN 012", 82},
        {"economie societe", "FREN 012", 62},  // not a substring any more: the word tier
        {"", "CPSC 035", 0},
        {"  \n", "CPSC 035", 0},
        {"?!", "CPSC 035", 0},
    };
    // fixture() builds a new list at each call, so this copy has to stay alive while pointers into
    // it are used.
    const QList<Course> catalog = fixture();
    for (const searchfixtures::ScoreCase& c : cases) {
        // The fixture needs a row for each code in the shared table too, or the assertion below
        // ends the test.
        const Course* course = searchfixtures::courseWithCode(catalog, QString::fromUtf8(c.code));
        ASSERT_NE(course, nullptr) << c.code;
        EXPECT_EQ(CourseSearchEngine::score(*course, QString::fromUtf8(c.query)), c.score) << c.query << " / " << c.code;
    }
}

// The departments are built with an empty third member, so the 76 for "statistics" and "theatre"
// cannot come from the data passed in; it comes from aliases known to the engine.
TEST(CourseSearchTest, DepartmentScores)
{
    const CourseDepartment stat{QStringLiteral("STAT"), QStringLiteral("Statistics"), {}};
    const CourseDepartment math{QStringLiteral("MATH"), QStringLiteral("Mathematics"), {}};
    const CourseDepartment thea{QStringLiteral("THEA"), QStringLiteral("Theater"), {}};
    const CourseDepartment fren{QStringLiteral("FREN"), QStringLiteral("French"), {}};
    EXPECT_EQ(CourseSearchEngine::departmentScore(stat, QStringLiteral("statistics")), 100);
    EXPECT_EQ(CourseSearchEngine::departmentScore(math, QStringLiteral("statistics")), 76);
    EXPECT_EQ(CourseSearchEngine::departmentScore(thea, QStringLiteral("theatre")), 76);
    // "ma" begins both the code MATH and the name Mathematics; the code prefix decides at 105.
    EXPECT_EQ(CourseSearchEngine::departmentScore(math, QStringLiteral("ma")), 105);
    EXPECT_EQ(CourseSearchEngine::departmentScore(fren, QStringLiteral("fr")), 105);
    EXPECT_EQ(CourseSearchEngine::departmentScore(fren, QStringLiteral("statistics")), 0);  // no aliases
}

TEST(CourseSearchTest, MatchingCoursesOrderAndLimit)
{
    // Joining the codes lets one comparison check membership, order and count, and a failure
    // prints the whole list.
    const auto codes = [](const QList<Course>& courses) {
        QStringList out;
        for (const Course& c : courses)
            out.append(c.code);
        return out.join(u',');
    };
    // Equal scores by code, digit runs by value; higher scores first.
    EXPECT_EQ(codes(CourseSearchEngine::matchingCourses(fixture(), QStringLiteral("cpsc"), 40)),
              QStringLiteral("CPSC 009,CPSC 021,CPSC 031,CPSC 035"));
    EXPECT_EQ(codes(CourseSearchEngine::matchingCourses(fixture(), QStringLiteral("introduction"), 40)),
              QStringLiteral("CPSC 021,CPSC 031,ECON 001"));  // all 90 (title start): by code
    // The limit applies after sorting. The fixture lists CPSC 035 first, so cutting early would
    // return 021 and 035 instead of 009 and 021.
    EXPECT_EQ(codes(CourseSearchEngine::matchingCourses(fixture(), QStringLiteral("cpsc"), 2)),
              QStringLiteral("CPSC 009,CPSC 021"));
    // CPSC 021 has the word in both its title and its department; the better tier counts, which
    // lifts it above CPSC 009 despite the code order.
    EXPECT_EQ(codes(CourseSearchEngine::matchingCourses(fixture(), QStringLiteral("science"), 40)),
              QStringLiteral("CPSC 021,CPSC 009,CPSC 031,CPSC 035"));  // a title 82, then secondary 76
    EXPECT_TRUE(CourseSearchEngine::matchingCourses(fixture(), QStringLiteral("cpsc"), 0).isEmpty());
    for (const char* blank : {"", "   ", "&&"})
        EXPECT_TRUE(CourseSearchEngine::matchingCourses(fixture(), QString::fromUtf8(blank), 40).isEmpty());
}
