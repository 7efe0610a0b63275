// The gradebooks in the user-defaults store: one text per key, nothing the user stored lost,
// and every write (ours or sync's) announced for the course.
#include <gtest/gtest.h>

#include <QRect>
#include <QSignalSpy>

#include "grade_fixtures.h"
#include "grades/model/cs35_grade_actions.h"
#include "grades/model/gradebook_store.h"
#include "support/fixtures.h"

using namespace gradetest;

namespace {

class GradebookStoreTest : public ::testing::Test {
protected:
    testsupport::TempDefaults temp;
    platform::UserDefaults& defaults = temp.store();
    GradebookStore store { defaults };
};

TEST_F(GradebookStoreTest, EachRecordIsStoredUnderItsOwnKeyAndAnnounced)
{
    QSignalSpy spy(&store, &GradebookStore::changed);
    Philosophy001TGradebook phil;
    phil.assessmentScores = { { QStringLiteral("firstExam"), 90 } };
    ASSERT_TRUE(store.write(phil));
    EXPECT_EQ(defaults.string(QStringLiteral("philosophy001TGradebook")),
        QStringLiteral(R"({"assessmentScores":{"firstExam":90}})"));
    EXPECT_EQ(store.read<Philosophy001TGradebook>(), phil);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<SupportedGradeCourse>(), SupportedGradeCourse::phil001t);

    store.write(phil); // the same text: no change, no signal
    EXPECT_EQ(spy.count(), 1);

    // A write from outside (sync's write-back) reaches an open screen the same way.
    defaults.set(QStringLiteral("econ001Gradebook"),
        QStringLiteral(R"({"problemSetScores":[],"assessmentScores":{}})"));
    defaults.set(QStringLiteral("todoItems"), QStringLiteral("[]"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<SupportedGradeCourse>(), SupportedGradeCourse::econ001);

    for (SupportedGradeCourse course : kAllGradeCourses)
        EXPECT_FALSE(gradebookKey(course).isEmpty());
    EXPECT_EQ(gradebookKey(SupportedGradeCourse::cs35), QStringLiteral("cs35Gradebook"));
}

TEST_F(GradebookStoreTest, AnUnreadableTextIsKeptBeforeTheFirstEditReplacesIt)
{
    const QString damaged = QStringLiteral(
        R"({"homeworkScores":[{"id":"bad","name":"HW 1","percentage":91}],"assessmentScores":{"finalExam":88}})");
    defaults.set(QStringLiteral("math27Gradebook"), damaged);
    EXPECT_EQ(store.read<Math27Gradebook>(), Math27Gradebook {});

    Math27Gradebook edit;
    edit.assessmentScores = { { QStringLiteral("checkInQuiz"), 70 } };
    store.write(edit);
    EXPECT_EQ(defaults.string(QStringLiteral("math27Gradebook.unreadable")), damaged);
    EXPECT_EQ(store.read<Math27Gradebook>(), edit);

    // Readable texts (and the empty one) are simply replaced.
    Math27Gradebook next = edit;
    next.participationPercentage = 10;
    store.write(next);
    EXPECT_EQ(defaults.string(QStringLiteral("math27Gradebook.unreadable")), damaged);
    store.write(CS35Gradebook {});
    EXPECT_FALSE(defaults.contains(QStringLiteral("cs35Gradebook.unreadable")));
}

// A hand edit of the settings file can leave a value that is not text at all: a list (an
// unquoted JSON text with commas), a rectangle, a number. Every caller of the store keeps it.
TEST_F(GradebookStoreTest, AStoredValueThatIsNotTextIsKeptBeforeAWriteReplacesIt)
{
    const QList<QVariant> damaged = {
        QVariant(QStringList { QStringLiteral(R"({"homeworkScores":[])"), QStringLiteral(R"("assessmentScores":{}})") }),
        QVariant(QRect(1, 2, 3, 4)),
        QVariant(QVariantMap { { QStringLiteral("finalExam"), 88 } }),
    };
    for (const QVariant& value : damaged) {
        SCOPED_TRACE(value.typeName());
        testsupport::TempDefaults fresh;
        GradebookStore own { fresh.store() };
        fresh.store().set(QStringLiteral("econ001Gradebook"), value);
        Econ001Gradebook edit;
        edit.assessmentScores = { { QStringLiteral("midterm"), 75 } };
        ASSERT_TRUE(own.write(edit));
        EXPECT_EQ(fresh.store().value(QStringLiteral("econ001Gradebook.unreadable")), value);
        EXPECT_EQ(own.read<Econ001Gradebook>(), edit);
        // Once replaced by readable text, later writes keep that one copy as it is.
        edit.assessmentScores.insert(QStringLiteral("finalExam"), 90);
        own.write(edit);
        EXPECT_EQ(fresh.store().value(QStringLiteral("econ001Gradebook.unreadable")), value);
    }
}

TEST_F(GradebookStoreTest, ARecordThatCannotBeWrittenLeavesTheStoredText)
{
    const QString stored
        = QStringLiteral(R"({"homeworkScores":[],"assessmentScores":{},"participationPercentage":40})");
    defaults.set(QStringLiteral("math27Gradebook"), stored);
    Math27Gradebook broken;
    broken.participationPercentage = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(store.write(broken));
    EXPECT_EQ(defaults.string(QStringLiteral("math27Gradebook")), stored);
}

TEST_F(GradebookStoreTest, TheMigratedLabCanBeEditedAndDeletedThroughTheStore)
{
    defaults.set(QStringLiteral("cs35Gradebook"),
        QStringLiteral(R"({"labAndParticipationPercentage":91,"targetLetter":"B"})"));
    platform::FixedClock clock(editTime());
    CS35GradeActions actions(store.binding<CS35Gradebook>(), clock);

    const GradeScoreEntry migrated = store.read<CS35Gradebook>().labScores.at(0);
    actions.editLab(migrated);
    actions.saveLab(QStringLiteral("Labs so far"), 93);
    const CS35Gradebook edited = store.read<CS35Gradebook>();
    ASSERT_EQ(edited.labScores.size(), 1);
    EXPECT_EQ(edited.labScores[0], (GradeScoreEntry { migrated.id, QStringLiteral("Labs so far"), 93 }));
    EXPECT_EQ(edited.targetLetter, QStringLiteral("B"));
    EXPECT_FALSE(
        defaults.string(QStringLiteral("cs35Gradebook")).contains(QStringLiteral("labAndParticipation")));

    defaults.set(QStringLiteral("cs35Gradebook"), QStringLiteral(R"({"labAndParticipationPercentage":91})"));
    actions.deleteLab(store.read<CS35Gradebook>().labScores.at(0).id);
    EXPECT_TRUE(store.read<CS35Gradebook>().labScores.isEmpty());
}

} // namespace
