// The embedded professor-rating snapshot, on its own and against the catalog's instructors.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "builder/professor_rating_catalog.h"
#include "builder/professor_rating_lookup.h"
#include "catalog/course_catalog.h"

namespace {

const QList<Course>& all() { return CourseCatalog::courses(); }

}  // namespace

// Pins the size and form of the snapshot, so that an edit to the data which changes its totals or
// extremes has to change these numbers too.
TEST(ProfessorRatingData, SnapshotShape)
{
    const QList<ProfessorRating>& ratings = ProfessorRatingCatalog::ratings();
    ASSERT_EQ(ratings.size(), 317);
    // Two to four words of plain ASCII letters, apostrophes, periods and hyphens. Accented letters
    // fail here, so a catalog name with accents can match only after folding.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z'.-]+( [A-Za-z'.-]+){1,3}$"));
    QSet<int> ids;
    // The minimums start high and the maximums low, so that real records replace them.
    int periods = 0, minCount = 1000, maxCount = 0;
    double minRating = 10, maxRating = 0;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const ProfessorRating& r = ratings[i];
        SCOPED_TRACE(qPrintable(r.name));
        if (i > 0) {
            // Strictly ascending order also rules out two records with the same name.
            EXPECT_LT(ratings[i - 1].name, r.name);
        }
        ids.insert(r.id);
        EXPECT_GT(r.id, 0);
        EXPECT_LE(r.id, 9999999);
        EXPECT_TRUE(name.match(r.name).hasMatch());
        periods += int(r.name.count(u'.'));
        // Rounding to tenths must leave the value as it is: 2.6 becomes 26, then 2.6 again, while
        // 2.65 would fail.
        EXPECT_DOUBLE_EQ(r.rating, std::round(r.rating * 10) / 10);
        minRating = std::min(minRating, r.rating);
        maxRating = std::max(maxRating, r.rating);
        minCount = std::min(minCount, r.ratingCount);
        maxCount = std::max(maxCount, r.ratingCount);
    }
    // The set drops repeated ids, so a size equal to the list's proves them unique.
    EXPECT_EQ(ids.size(), 317);
    // The single period in all the names is the one in "Anna M. Keller", which the next test looks
    // up.
    EXPECT_EQ(periods, 1);
    EXPECT_EQ(std::make_pair(minRating, maxRating), std::make_pair(1.0, 5.0));
    EXPECT_EQ(std::make_pair(minCount, maxCount), std::make_pair(1, 94));
}

// The snapshot against the catalog's instructors, through the lookup the ranking uses.
TEST(ProfessorRatingData, MostInstructorsMatchThroughTheLookup)
{
    const ProfessorRatingLookup lookup(ProfessorRatingCatalog::ratings());
    QSet<QString> people, rated;
    QSet<int> usedRatings;
    for (const Course& c : all())
        for (const CourseOption& o : c.options)
            for (const InstructorName& n : InstructorName::parsed(o.instructor)) {
                // The key keeps the catalog's spelling unfolded, so a person counts once however
                // many sections they teach, but two spellings count as two people.
                const QString key = n.lastName + u',' + n.firstName;
                people.insert(key);
                if (const ProfessorRating* r = lookup.find(n)) {
                    rated.insert(key);
                    usedRatings.insert(r->id);
                }
            }
    // Integer arithmetic: for 100 people, more than 80 must be rated. The two checks below set the
    // other limit, since a lookup that matched everybody or used up the whole snapshot would be
    // too generous.
    EXPECT_GT(rated.size(), people.size() * 8 / 10);
    EXPECT_LT(rated.size(), people.size());
    EXPECT_LT(usedRatings.size(), ProfessorRatingCatalog::ratings().size());

    // Gives the snapshot's spelling of the matched name, which shows which record was chosen. It
    // is empty when the text does not hold exactly one name or no record matches.
    const auto ratingOf = [&](const char* instructor) -> QString {
        const QList<InstructorName> names = InstructorName::parsed(QString::fromUtf8(instructor));
        const ProfessorRating* r = names.size() == 1 ? lookup.find(names[0]) : nullptr;
        return r ? r->name : QString();
    };
    EXPECT_EQ(ratingOf("Núñez,Sofía"), u"Sofia Nunez");            // accents folded
    EXPECT_EQ(ratingOf("MACALLISTER,Fiona"), u"Fiona MacAllister"); // case folded
    EXPECT_EQ(ratingOf("de la Cruz,Ana"), u"Ana de la Cruz");       // four words, full name
    EXPECT_EQ(ratingOf("Keller,Anna"), u"Anna M. Keller");          // middle initial: fallback key
    EXPECT_EQ(ratingOf("Porter,Mary"), u"Mary Ellen Porter");       // second given name: fallback key
    EXPECT_EQ(ratingOf("Reyes,Tom"), QString());                    // "reyest" is shared by two ratings
    EXPECT_EQ(ratingOf("Dubois,Anne-Marie"), u"Anne-Marie Dubois"); // of two equal keys, more ratings wins
    // Every spelling tried above must occur in the catalog, so these cases stay tied to real
    // catalog text, including the one that is expected to find nothing.
    for (const char* instructor : {"Núñez,Sofía", "MACALLISTER,Fiona", "de la Cruz,Ana", "Keller,Anna",
                                   "Porter,Mary", "Reyes,Tom", "Dubois,Anne-Marie"})
        EXPECT_TRUE(people.contains(QString::fromUtf8(instructor))) << instructor;
}
