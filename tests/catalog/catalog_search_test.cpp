// The search and the stored timetable against the real catalog rows.
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "catalog/course_search_engine.h"
#include "catalog/saved_schedule.h"
#include "platform/foundation/text.h"
#include "search_fixtures.h"

namespace {

// Exact-code lookup over the real rows; each caller asserts the pointer before dereferencing it.
const Course* findCourse(const QString& code)
{
    return searchfixtures::courseWithCode(CourseCatalog::courses(), code);
}

// Scans for an exact, case-sensitive code and returns the first match, or null when no department
// has it. The pointer aims at an element of the list that departments() hands out, so that list
// has to outlive the call.
const CourseDepartment* findDepartment(const QString& code)
{
    for (const CourseDepartment& d : CourseCatalog::departments()) {
        if (d.code == code)
            return &d;
    }
    return nullptr;
}

}  // namespace

// course_search_test.cpp runs the same score table against its small fixture, so a row failing
// only here points at the text of the catalog row and not at the scoring rules.
TEST(CatalogSearchTest, ScoresOfNamedCourses)
{
    for (const searchfixtures::ScoreCase& c : searchfixtures::namedCourseScores()) {
        const Course* course = findCourse(QString::fromUtf8(c.code));
        ASSERT_NE(course, nullptr) << c.code;
        EXPECT_EQ(CourseSearchEngine::score(*course, QString::fromUtf8(c.query)), c.score)
            << c.query << " / " << c.code;
    }
}

TEST(CatalogSearchTest, WholeSubjects)
{
    int cpsc = 0;
    for (const Course& c : CourseCatalog::courses()) {
        // The query is a prefix of the code here, which is worth 105; a code such as CPSC 021
        // falls outside the condition.
        if (c.code.startsWith(QStringLiteral("CPSC 03"))) {
            EXPECT_EQ(CourseSearchEngine::score(c, QStringLiteral("cpsc 03")), 105) << c.code.toStdString();
        }
        if (c.subjectCode == QStringLiteral("CPSC")) {
            ++cpsc;
            // Neither query depends on the title: 76 comes from the subject's secondary text and
            // 92 from the department name, so the whole subject has to score alike.
            EXPECT_EQ(CourseSearchEngine::score(c, QStringLiteral("programming")), 76) << c.code.toStdString();
            EXPECT_EQ(CourseSearchEngine::score(c, QStringLiteral("computer science")), 92) << c.code.toStdString();
        }
    }
    // With a single row the neighbour comparison below would never run.
    ASSERT_GT(cpsc, 1);

    const auto found = CourseSearchEngine::matchingCourses(CourseCatalog::courses(), QStringLiteral("cpsc"), 1000);
    // Checked against the count taken by subject code above, so a missing row or one from another
    // subject shows up. It holds only while the limit of 1000 exceeds the number of CPSC rows.
    ASSERT_EQ(found.size(), cpsc);
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(CourseSearchEngine::score(found[i], QStringLiteral("cpsc")), 112);
        if (i > 0) {
            // All scores tie at 112, which leaves the code to decide the order. Equal neighbours
            // pass, since two courses may share a code.
            EXPECT_LE(platform::localizedStandardCompare(found[i - 1].code, found[i].code), 0);
        }
    }
    EXPECT_TRUE(CourseSearchEngine::matchingCourses(CourseCatalog::courses(), QStringLiteral("cpsc"), 0).isEmpty());
    for (const char* blank : {"", "   ", "-!?"})
        EXPECT_TRUE(CourseSearchEngine::matchingCourses(CourseCatalog::courses(), QString::fromUtf8(blank), 40).isEmpty());
    // More than 40 rows may match, but the limit caps the list at exactly 40.
    EXPECT_EQ(CourseSearchEngine::matchingCourses(CourseCatalog::courses(), QStringLiteral("intro"), 40).size(), 40);

    const CourseDepartment* stat = findDepartment(QStringLiteral("STAT"));
    const CourseDepartment* math = findDepartment(QStringLiteral("MATH"));
    const CourseDepartment* thea = findDepartment(QStringLiteral("THEA"));
    ASSERT_TRUE(stat && math && thea);
    EXPECT_EQ(CourseSearchEngine::departmentScore(*stat, QStringLiteral("statistics")), 100);
    // The word is not in the name "Mathematics", so this is an alias match at 76, below the 100 of
    // the department that bears the name.
    EXPECT_EQ(CourseSearchEngine::departmentScore(*math, QStringLiteral("statistics")), 76);
    EXPECT_EQ(CourseSearchEngine::departmentScore(*thea, QStringLiteral("theatre")), 76);
}

TEST(CatalogSearchTest, StoredTimetableResolvesAgainstTheCatalog)
{
    const Course* cs = findCourse(QStringLiteral("CPSC 035"));
    const Course* econ = findCourse(QStringLiteral("ECON 001"));
    ASSERT_TRUE(cs && econ);
    const QList<ScheduledCourseChoice> choices = {{*cs, cs->options.first()}, {*econ, econ->options.last()}};
    const auto resolved = SavedSchedule::decode(SavedSchedule::encode(choices))->resolvedChoices();
    ASSERT_TRUE(resolved.has_value());
    ASSERT_EQ(resolved->size(), 2);
    EXPECT_EQ((*resolved)[0].id(), choices[0].id());
    EXPECT_EQ((*resolved)[1].option, choices[1].option);

    SavedSchedule gone = *SavedSchedule::decode(SavedSchedule::encode(choices));
    gone.choices[1].optionID = QStringLiteral("ECON 001-99");
    // The first choice still resolves, yet one missing section rejects the whole timetable.
    EXPECT_FALSE(gone.resolvedChoices().has_value());
}
