// The clean-up every gradebook passes after reading and after each edit, and the two edits
// that live on the records.
#include <gtest/gtest.h>

#include "grade_fixtures.h"
#include "grades/model/cs35_gradebook.h"
#include "grades/model/weighted_gradebooks.h"

using namespace gradetest;

namespace {

TEST(GradebookCleanup, ScoreListsAreTrimmedClampedAndBlankNamesDropped)
{
    // The names carry more than plain spaces: next line, em space and no-break space must be
    // trimmed too. Entry 3 has nothing else in its name and is dropped, so five entries become
    // four; 120 is cut to 100 and -5 raised to 0.
    Econ001Gradebook book;
    book.problemSetScores = {
        entry(1, QStringLiteral("  Set 1\n"), 120),
        entry(2, QStringLiteral("\u0085\u2003Set 2\t"), -5),
        entry(3, QStringLiteral(" \n\u00a0"), 50),
        entry(4, QStringLiteral("Set 2"), 100),
        entry(5, QStringLiteral("Set 2"), 0.5),
    };
    book.lastUpdated = editTime();
    book.normalize();
    ASSERT_EQ(book.problemSetScores.size(), 4);
    // Ids and order survive the clean-up, so an edit or a delete by id still finds its entry.
    EXPECT_EQ(book.problemSetScores[0], entry(1, QStringLiteral("Set 1"), 100));
    EXPECT_EQ(book.problemSetScores[1], entry(2, QStringLiteral("Set 2"), 0));
    // Equal names are not merged.
    EXPECT_EQ(book.problemSetScores[2], entry(4, QStringLiteral("Set 2"), 100));
    EXPECT_EQ(book.problemSetScores[3], entry(5, QStringLiteral("Set 2"), 0.5));
    // The clean-up leaves the edit time alone; only an edit may move it.
    EXPECT_EQ(book.lastUpdated, editTime());

    // A second pass must change nothing, since the clean-up runs both after reading and after each
    // edit.
    const Econ001Gradebook once = book;
    book.normalize();
    EXPECT_EQ(book, once);
}

TEST(GradebookCleanup, CS35KeepsOnlyCatalogStandardKeysAndKnownTargetLetters)
{
    CS35Gradebook book;
    // The catalog runs from 0 to 21, and keys are compared as text: "07" and " 7" would both
    // convert to 7, yet they are dropped and not merged into "7".
    for (const char* key : { "7", "22", "07", "x", " 7", "-1", "21", "0" })
        book.standardStates.insert(QString::fromLatin1(key), CS35StandardState::working);
    // The clean-up keeps an explicit notStarted, although setState would remove the key.
    book.standardStates.insert(QStringLiteral("3"), CS35StandardState::notStarted);
    book.normalize();
    // A hash has no fixed key order, so the keys are sorted before the comparison. They sort as
    // text, which puts "21" before "3".
    QStringList kept = book.standardStates.keys();
    kept.sort();
    EXPECT_EQ(kept,
        (QStringList {
            QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("3"), QStringLiteral("7") }));
    EXPECT_EQ(book.standardStates.value(QStringLiteral("3")), CS35StandardState::notStarted);

    // A letter that has no row, such as "NC" or an empty text, falls back to "A". Known letters
    // stay as they are, with their plus or minus.
    const struct {
        const char* stored;
        const char* kept;
    } letters[] = { { "a", "A" }, { "NC", "A" }, { "A ", "A" }, { "", "A" }, { "A+", "A+" }, { "D-", "D-" },
        { "B", "B" } };
    for (const auto& c : letters) {
        CS35Gradebook target;
        target.targetLetter = QString::fromLatin1(c.stored);
        target.normalize();
        EXPECT_EQ(target.targetLetter, QString::fromLatin1(c.kept)) << c.stored;
    }
}

TEST(GradebookCleanup, ScoreMapsKeepExactKeysOnlyAndClampValues)
{
    Math27Gradebook math;
    // Keys are case-sensitive. "FinalExam" is dropped and not merged, so its 70 cannot replace the
    // score under "finalExam", which is clamped from 104 to 100.
    math.assessmentScores = { { QStringLiteral("quiz"), 50 }, { QStringLiteral("finalExam"), 104 },
        { QStringLiteral("FinalExam"), 70 }, { QStringLiteral("checkInQuiz"), -2 } };
    math.participationPercentage = 104;
    math.normalize();
    EXPECT_EQ(math.assessmentScores,
        (QHash<QString, double> {
            { QStringLiteral("finalExam"), 100 }, { QStringLiteral("checkInQuiz"), 0 } }));
    EXPECT_EQ(math.participationPercentage, 100);

    // An absent participation value has to stay absent; clamping it to 0 would turn "not recorded"
    // into a real score.
    Math27Gradebook none;
    none.normalize();
    EXPECT_EQ(none, Math27Gradebook {});

    Philosophy001TGradebook phil;
    phil.assessmentScores = { { QStringLiteral("Attendance"), 90 }, { QStringLiteral("attendance"), 80 } };
    phil.normalize();
    EXPECT_EQ(phil.assessmentScores, (QHash<QString, double> { { QStringLiteral("attendance"), 80 } }));
}

TEST(GradebookCleanup, SetStateAndSetScoreAlwaysStampTheEditTime)
{
    CS35Gradebook book;
    // notStarted is stored as the absence of the key. Here there was no key to remove, yet the
    // edit time is still set.
    book.setState(CS35StandardState::notStarted, 4, editTime());
    EXPECT_TRUE(book.standardStates.isEmpty());
    EXPECT_EQ(book.lastUpdated, editTime());

    book.setState(CS35StandardState::qualified, 7, editTime());
    // A standard has one state, so a later call replaces the earlier one.
    book.setState(CS35StandardState::working, 7, editTime());
    EXPECT_EQ(book.standardStates.value(QStringLiteral("7")), CS35StandardState::working);
    book.setState(CS35StandardState::notStarted, 7, editTime());
    EXPECT_FALSE(book.standardStates.contains(QStringLiteral("7")));

    // Not tested against the catalog here; the clean-up that follows removes it.
    book.setState(CS35StandardState::qualified, 30, editTime());
    EXPECT_TRUE(book.standardStates.contains(QStringLiteral("30")));
    // Callers have to normalize after setState, as this is the step that drops an id outside the
    // catalog.
    book.normalize();
    EXPECT_FALSE(book.standardStates.contains(QStringLiteral("30")));

    Philosophy001TGradebook phil;
    // A minute later than the first stamps, so the last check shows that clearing a score moves
    // the edit time as well.
    const QDateTime later = editTime().addSecs(60);
    // setScore clamps by itself, without waiting for normalize: 250 reads back as 100 and -1 as 0.
    phil.setScore(250, Philosophy001TAssessment::firstExam, editTime());
    phil.setScore(-1, Philosophy001TAssessment::attendance, editTime());
    EXPECT_EQ(phil.score(Philosophy001TAssessment::firstExam), 100);
    EXPECT_EQ(phil.score(Philosophy001TAssessment::attendance), 0);
    // An empty score removes the entry instead of storing 0. Clearing an exam that never had a
    // score is allowed.
    phil.setScore(std::nullopt, Philosophy001TAssessment::firstExam, later);
    phil.setScore(std::nullopt, Philosophy001TAssessment::thirdExam, later);
    EXPECT_FALSE(phil.score(Philosophy001TAssessment::firstExam));
    EXPECT_EQ(phil.lastUpdated, later);
}

} // namespace
