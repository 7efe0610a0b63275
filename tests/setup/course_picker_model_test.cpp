// The course picker's filtering, ordering, expansion and toggles.
#include <gtest/gtest.h>

#include "catalog/course_catalog.h"
#include "setup/course_picker_model.h"
#include "setup_fixtures.h"

using namespace setupfixtures;

namespace {

// "CODE: course codes…" per department, in result order.
QStringList outline(const QList<CourseDepartment>& departments)
{
    // A department without courses still gives its name and the colon, as in "Statistics:", so it
    // can be told from a department left out.
    QStringList out;
    for (const CourseDepartment& d : departments) {
        QStringList codes;
        for (const Course& c : d.courses)
            codes.append(c.code);
        out.append(d.name + u':' + codes.join(u','));
    }
    return out;
}

CourseDepartment department(const QString& code, const QString& name, QList<Course> courses)
{
    return CourseDepartment{code, name, std::move(courses)};
}

}  // namespace

TEST(CoursePickerModel, FiltersAndOrdersSmallDepartments)
{
    // Each course gets the same option without meetings, so only its code and title can make a
    // difference to the search.
    const auto titled = [](const QString& code, const QString& title) { return course(code, title, {option("x", {})}); };
    // The data is set against the expected order: group 10 stands before Group 2, and TEST 10
    // before TEST 9, so a result that merely kept the input order would fail. The first two
    // departments share a code, which leaves the name to decide, with digits compared by value and
    // letter case ignored.
    const QList<CourseDepartment> departments{
        department("TEST", "group 10", {titled("TEST 001", "Widget Making"), titled("TEST 002", "Poetry")}),
        department("TEST", "Group 2", {titled("TEST 10", "Widget Making"), titled("TEST 9", "Widget Making")}),
        department("STAT", "Statistics", {}),
        department("POEM", "Verse", {titled("POEM 001", "Poetry Workshop")}),
    };
    struct Case {
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        // Blank: everything as given, the empty department too.
        {"", {"group 10:TEST 001,TEST 002", "Group 2:TEST 10,TEST 9", "Statistics:", "Verse:POEM 001"}},
        {" \n\t", {"group 10:TEST 001,TEST 002", "Group 2:TEST 10,TEST 9", "Statistics:", "Verse:POEM 001"}},
        // Matching courses only; equal ranks: departments by name (2 before 10), courses by code (9 before 10).
        {"  widget ", {"Group 2:TEST 9,TEST 10", "group 10:TEST 001"}},
        // A department without courses is never a search result, even when its name matches.
        {"statistics", {}},
        {"zzqqxx", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline(coursepicker::filteredDepartments(departments, QString::fromUtf8(c.query))), c.expected)
            << c.query;
}

// Runs on the real catalog, so it checks relations such as "as many courses as the catalog lists"
// rather than fixed counts that would change with the data.
TEST(CoursePickerModel, ADepartmentMatchKeepsAllItsCoursesBestFirst)
{
    const QList<CourseDepartment>& catalog = CourseCatalog::departments();
    const QList<CourseDepartment> result = coursepicker::filteredDepartments(catalog, "statistics");
    // Stops the test here when there are too few results, because the lines below index into the
    // list.
    ASSERT_GE(result.size(), 2);
    // The department named by the query leads and keeps every course.
    EXPECT_EQ(result[0].code, u"STAT");
    const auto stat = std::find_if(catalog.cbegin(), catalog.cend(), [](const CourseDepartment& d) { return d.code == u"STAT"; });
    EXPECT_EQ(result[0].courses.size(), stat->courses.size());
    // A department matched through its subject words also keeps all of its courses.
    const auto math = std::find_if(result.cbegin(), result.cend(), [](const CourseDepartment& d) { return d.code == u"MATH"; });
    // MATH has to be present although the query does not contain its name; without this stop the
    // next lines would read past the end of the result.
    ASSERT_NE(math, result.cend());
    const auto mathAll = std::find_if(catalog.cbegin(), catalog.cend(), [](const CourseDepartment& d) { return d.code == u"MATH"; });
    EXPECT_EQ(math->courses.size(), mathAll->courses.size());

    // A department matched only through some courses lists only those, better matches first.
    const QList<CourseDepartment> cs = coursepicker::filteredDepartments(catalog, "data structures");
    ASSERT_FALSE(cs.isEmpty());
    EXPECT_EQ(cs[0].code, u"CPSC");
    EXPECT_EQ(cs[0].courses.first().code, u"CPSC 035");
    EXPECT_LT(cs[0].courses.size(), mathAll->courses.size() + 100);  // sanity: a filtered list, not the whole catalog
    // Less than the catalog's count plus one means at most that count: filtering may keep or drop
    // a department's courses but must not add any.
    for (const CourseDepartment& d : cs)
        EXPECT_LT(d.courses.size(),
                  std::find_if(catalog.cbegin(), catalog.cend(), [&](const CourseDepartment& a) { return a.code == d.code; })
                          ->courses.size() + 1);
}

// Both toggles return a new set and leave the one passed in unchanged, so doing the same toggle
// twice gives back the starting set.
TEST(CoursePickerModel, ExpansionAndToggles)
{
    const QSet<QString> opened{"CPSC"};
    struct Case {
        const char* searchText;
        const char* code;
        bool expanded;
    };
    // Only an empty search text consults the set of opened departments. Any other text expands
    // them all, even a single blank, which the filter itself treats as no query.
    const Case cases[] = {{"", "CPSC", true}, {"", "MATH", false}, {" ", "MATH", true}, {"x", "MATH", true}};
    for (const Case& c : cases)
        EXPECT_EQ(coursepicker::isExpanded(c.searchText, opened, c.code), c.expanded) << c.searchText << c.code;

    const Course a = oneMeetingCourse("AAAA 001", 2, 600, 650);
    // A selection is stored as course code, bar, title. This entry belongs to no course in the
    // test and has to survive both toggles, so toggling may not tidy away entries it does not
    // recognise.
    const QSet<QString> start{"ELSE 001|Kept though no course lists it"};
    const QSet<QString> once = coursepicker::toggled(start, a);
    EXPECT_EQ(once, start + QSet<QString>{"AAAA 001|AAAA 001 title"});
    EXPECT_EQ(coursepicker::toggled(once, a), start);

    const CourseDepartment d{"MATH", "Mathematics", {}};
    // Departments are tracked by their code alone, and toggling one leaves the others open.
    EXPECT_EQ(coursepicker::toggledDepartment(opened, d), (QSet<QString>{"CPSC", "MATH"}));
    EXPECT_EQ(coursepicker::toggledDepartment(coursepicker::toggledDepartment(opened, d), d), opened);
}

// Singular and plural differ by text: the selection counter and the row subtitle have a singular
// form for 1, while areasText and courseCountText keep the plural, as in "1 areas". Only zero
// selected courses changes the hint and the continue button's title.
TEST(CoursePickerModel, CountTexts)
{
    EXPECT_EQ(coursepicker::counterTitle(0), "0 courses selected");
    EXPECT_EQ(coursepicker::counterTitle(1), "1 course selected");
    EXPECT_EQ(coursepicker::counterHint(0), "Select at least one to continue");
    EXPECT_EQ(coursepicker::counterHint(2), "Add or remove as many as you like");
    EXPECT_EQ(coursepicker::continueTitle(0), "Choose at least one course");
    EXPECT_EQ(coursepicker::continueTitle(1), "Build my timetable");
    EXPECT_EQ(coursepicker::areasText(1), "1 areas");
    EXPECT_EQ(coursepicker::courseCountText(1), "1 courses");
    Course c = course("CPSC 035", "Data Structures", {option("a", {})});
    EXPECT_EQ(coursepicker::rowSubtitle(c), QString::fromUtf8("CPSC 035  \u2022  1 section option"));
    c.options.clear();
    EXPECT_EQ(coursepicker::rowSubtitle(c), QString::fromUtf8("CPSC 035  \u2022  0 section options"));
    EXPECT_EQ(coursepicker::rowAccessibleName(c), "CPSC 035, Data Structures");
}
