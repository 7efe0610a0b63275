/*
 * Checks how instructor text turns into names, how names turn into folded keys, and how those keys
 * find a rating record. The output of InstructorName::parsed is what ProfessorRatingLookup takes,
 * and a match can come from the full name or from a shorter fallback key. The last two tests go a
 * step further, to the highlighting of low-rated courses and to the lookup shared by the planner,
 * which reads the embedded snapshot instead of records made here.
 */
#include <gtest/gtest.h>

#include "builder/professor_rating_lookup.h"
#include "catalog/schedule_event.h"
#include "solver_fixtures.h"

using namespace solverfixtures;

namespace {

struct ParseCase {
    const char* text;
    QList<InstructorName> expected;
};

// Parts pair up as last name, then first name, and commas and slashes both separate them. "Smith,
// John, Doe, Jane" therefore gives the same two people as the form with a slash. A pair whose last
// name is Staff, in either case, yields nobody.
TEST(InstructorNames, ParsesRegistrarText)
{
    const QList<ParseCase> cases = {
        {"Smith, John", {{"John", "Smith"}}},
        {"Smith,John", {{"John", "Smith"}}},
        {"  Smith ,\n John  ", {{"John", "Smith"}}},
        {"Smith, John / Doe, Jane", {{"John", "Smith"}, {"Jane", "Doe"}}},
        {"Smith, John, Doe, Jane", {{"John", "Smith"}, {"Jane", "Doe"}}},
        {"Smith, John, Doe", {{"John", "Smith"}}},  // an odd last part is ignored
        {"Staff", {}},
        {"Staff, TBA", {}},
        {"Smith, John / STAFF, x", {{"John", "Smith"}}},
        {"Smith", {}},
        {"", {}},
        {"//,,/", {}},
        {"Smith, , John", {{"John", "Smith"}}},  // empty parts are dropped before pairing
        {"García-Márquez, José", {{"José", "García-Márquez"}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(InstructorName::parsed(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Folding removes accents, case, spaces and punctuation. The fallback key is the folded last name
// plus the first folded letter of the first name, so Élodie Roy becomes "roye"; with an empty
// first name the last name stands alone.
TEST(InstructorNames, NormalizesAndBuildsFallbackKeys)
{
    EXPECT_EQ(InstructorName::normalized(QString::fromUtf8("García-Márquez J.")), "garciamarquezj");
    EXPECT_EQ(InstructorName::normalized(QStringLiteral("O'Neil")), "oneil");
    EXPECT_EQ(InstructorName::normalized(QStringLiteral("   ")), "");
    EXPECT_EQ(InstructorName::normalized(QString::fromUtf8("ÉMILE Zoë")), "emilezoe");
    EXPECT_EQ((InstructorName{"John", "Smith"}.fallbackKey()), "smithj");
    EXPECT_EQ((InstructorName{"", "Smith"}.fallbackKey()), "smith");
    EXPECT_EQ((InstructorName{QString::fromUtf8("Élodie"), "Roy"}.fallbackKey()), "roye");
}

TEST(ProfessorRatingLookup, MatchesCatalogNamesToSnapshotNames)
{
    const ProfessorRatingLookup lookup({
        rating(1, "John Smith", 4.0),
        rating(2, QString::fromUtf8("José García-Márquez"), 3.0),
        rating(3, "Mary Ann Lee", 2.0),        // second given name: found through the fallback key
        rating(4, "Alex Kim", 3.5),            // shares "kima" with the next: neither by fallback
        rating(5, "Anna Kim", 4.5),
        rating(6, "Plato", 5.0),
    });
    // Looks up just the first parsed name and returns its record id. An empty result can mean that
    // nothing was parsed or that nothing matched.
    auto find = [&](const char* text) -> std::optional<int> {
        const auto names = InstructorName::parsed(QString::fromUtf8(text));
        if (names.isEmpty())
            return std::nullopt;
        const auto r = lookup.rating(names.first());
        return r ? std::optional<int>(r->id) : std::nullopt;
    };
    EXPECT_EQ(find("Smith,John"), 1);
    EXPECT_EQ(find("SMITH, JOHN"), 1);
    EXPECT_EQ(find("Smith, J."), 1);  // an initial alone is found through the fallback key
    EXPECT_EQ(find("Garcia-Marquez, Jose"), 2);
    EXPECT_EQ(find("Lee, Mary"), 3);
    EXPECT_EQ(find("Kim, Alex"), 4);    // full name still works
    // "Alexander Kim" is no full name in the snapshot, and its fallback key "kima" belongs to both
    // records 4 and 5. An ambiguous key gives no rating rather than one of the two.
    EXPECT_EQ(find("Kim, Alexander"), std::nullopt);
    EXPECT_EQ(find("Kim, A"), std::nullopt);
    EXPECT_EQ(find("Doe, Jane"), std::nullopt);
    // A one-word snapshot name is its own first name and the whole text as last name.
    EXPECT_EQ(ProfessorRatingLookup::nameOfRating(rating(6, "Plato", 5)), (InstructorName{"Plato", "Plato"}));
    EXPECT_EQ(ProfessorRatingLookup::nameOfRating(rating(7, "  ", 5)), (InstructorName{"  ", "  "}));
}

TEST(ProfessorRatingLookup, DuplicateFoldedNamesKeepTheBetterKnownRecord)
{
    // The last argument is the number of ratings. Both names fold to the same full key, and the
    // record with 9 ratings replaces the one with 3.
    const ProfessorRatingLookup more({rating(1, "Jose Ruiz", 2.0, 3), rating(2, QString::fromUtf8("José Ruiz"), 4.0, 9)});
    EXPECT_EQ(more.rating({"Jose", "Ruiz"})->id, 2);
    // With equal counts the record listed first stays, although its rating is the lower one.
    const ProfessorRatingLookup tie({rating(1, "Jose Ruiz", 2.0, 5), rating(2, QString::fromUtf8("José Ruiz"), 4.0, 5)});
    EXPECT_EQ(tie.rating({"Jose", "Ruiz"})->id, 1);
    // Both records share the fallback key, so only the full-name table can find them.
    EXPECT_TRUE(tie.ratingsByFallbackKey().isEmpty());
}

TEST(ProfessorRatingLookup, HighlightSetMarksCoursesBelowTheThreshold)
{
    const ProfessorRatingLookup lookup({rating(1, "Ann Low", 2.4), rating(2, "Bob Edge", 2.5)});
    // Two meetings give this course two events, so the three courses make four events in all. The
    // highlight set still holds the course once, as code and title joined by "|".
    const Course low = course("CPSC 001", {section("A", {meeting(2, 540, 600), meeting(4, 540, 600)}, "Low, Ann")}, "Low");
    const Course edge = course("CPSC 002", {section("A", {meeting(3, 540, 600)}, "Edge, Bob")}, "Edge");
    const Course none = course("CPSC 003", {section("A", {meeting(5, 540, 600)}, "Staff")}, "None");
    const QList<ScheduleEvent> events = ScheduleSolver::makeEvents({choice(low), choice(edge), choice(none)}, monday());
    ASSERT_EQ(events.size(), 4);

    // The comparison is strict: 2.4 is below 2.5, while the course rated exactly 2.5 joins the set
    // only once the threshold rises to 2.6.
    EXPECT_EQ(highlightedLowRatedCourseIDs(events, true, 2.5, lookup), QSet<QString>{"CPSC 001|Low"});
    EXPECT_EQ(highlightedLowRatedCourseIDs(events, true, 2.6, lookup),
              (QSet<QString>{"CPSC 001|Low", "CPSC 002|Edge"}));
    EXPECT_TRUE(highlightedLowRatedCourseIDs(events, false, 5.0, lookup).isEmpty());
    // A damaged stored threshold reads as the default.
    EXPECT_EQ(highlightedLowRatedCourseIDs(events, true, std::nan(""), lookup), QSet<QString>{"CPSC 001|Low"});
}

TEST(ProfessorRatingLookup, PlannerLookupCoversTheEmbeddedSnapshot)
{
    const ProfessorRatingLookup& lookup = plannerProfessorRatingLookup();
    // Comparing addresses shows that repeated calls return the same object and do not build a new
    // lookup.
    EXPECT_EQ(&lookup, &plannerProfessorRatingLookup());
    // Registrar form without a blank after the comma, as the catalog writes it.
    const auto names = InstructorName::parsed(QStringLiteral("Delacroix,Laila / Ibarra,Gaia"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(lookup.rating(names[0])->rating, 5.0);
    EXPECT_EQ(lookup.rating(names[1])->rating, 2.6);
}

}  // namespace
