// What the CS35 and Math 27 screens do to their gradebooks: each edit is copy, change,
// clean-up, stamp and one write; the reset writes the empty record.
#include <gtest/gtest.h>

#include "grade_fixtures.h"
#include "grades/model/cs35_grade_actions.h"
#include "grades/model/math27_grade_actions.h"
#include "grades/model/weighted_grade_actions.h"

using namespace gradetest;

namespace {

// Drives the action objects against in-memory gradebooks and checks what they leave behind. An add
// or edit call opens `editor()` with a proposal and sets a purpose; the next save or delete
// follows that purpose into the stored gradebook. The tests then read `store.stored` for content
// and `store.writes` for the number of writes. Time comes from a fixed clock, so a stamp can be
// compared exactly and moves only when a test advances it.
class CS35Actions : public ::testing::Test {
protected:
    // Members are built in declaration order, so the clock and the store must stand before the
    // actions that are constructed from them.
    platform::FixedClock clock { editTime() };
    CountingBinding<CS35Gradebook> store;
    CS35GradeActions actions { store.binding(), clock };

    // One whole editor cycle, which costs one write. The percentage goes in as given, so any
    // limiting is left to `saveLab`.
    void addLab(const QString& name, double percentage)
    {
        actions.addLab();
        actions.saveLab(name, percentage);
        actions.editorClosed();
    }
};

TEST_F(CS35Actions, AddProposesTheNextNumberByCountAndAppends)
{
    actions.addLab();
    ASSERT_TRUE(actions.editor());
    EXPECT_EQ(actions.editor()->title, QStringLiteral("Add CS35 lab"));
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Lab 1"));
    // A new lab opens with no percentage at all, which is different from a proposed 0.
    EXPECT_FALSE(actions.editor()->percentage);
    EXPECT_FALSE(actions.editorOffersDelete());
    actions.editorClosed();

    addLab(QStringLiteral("Lab 1"), 90);
    addLab(QStringLiteral("Lab 2"), 80);
    addLab(QStringLiteral("Lab 3"), 70);
    // Three labs, three writes: the editor opened and closed above without a save added none.
    EXPECT_EQ(store.writes, 3);
    actions.addLab();
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Lab 4"));

    // After a delete the count decides, even if that name is still recorded.
    actions.deleteLab(store.stored.labScores[0].id);
    // Two labs remain, so 2 + 1 proposes "Lab 3" a second time. Names can therefore repeat, and it
    // is the id that tells labs apart.
    actions.addLab();
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Lab 3"));
    EXPECT_EQ(store.stored.labScores.size(), 2);
    EXPECT_EQ(store.stored.labScores[1].name, QStringLiteral("Lab 3"));
}

TEST_F(CS35Actions, EditingKeepsPlaceAndIdAndAStaleEditAppends)
{
    addLab(QStringLiteral("Lab 1"), 90);
    addLab(QStringLiteral("Lab 2"), 80);
    // Taken as a copy, so the original id is still at hand after the stored entry has changed.
    const GradeScoreEntry first = store.stored.labScores[0];

    actions.editLab(first);
    EXPECT_EQ(actions.editor()->title, QStringLiteral("Edit CS35 lab"));
    EXPECT_EQ(actions.editor()->existingID, first.id);
    EXPECT_TRUE(actions.editorOffersDelete());
    // Moving the clock gives the save a stamp that differs from the fixture's starting time.
    clock.advanceSeconds(60);
    actions.saveLab(QStringLiteral("Renamed"), 150);
    // The whole entry is compared: same index and id, the new name, and 150 limited to 100.
    EXPECT_EQ(store.stored.labScores[0], (GradeScoreEntry { first.id, QStringLiteral("Renamed"), 100 }));
    EXPECT_EQ(store.stored.lastUpdated, editTime().addSecs(60));

    // The lab goes (from another device) while its editor is open: the save adds it anew.
    actions.editLab(store.stored.labScores[1]);
    // Changing the stored list directly leaves the open editor holding an id that is no longer in
    // it.
    store.stored.labScores.removeLast();
    actions.saveLab(QStringLiteral("Lab 2"), 85);
    ASSERT_EQ(store.stored.labScores.size(), 2);
    // The appended lab must not share the id of the lab that stayed, because deletes go by id.
    EXPECT_NE(store.stored.labScores[1].id, first.id);
    EXPECT_EQ(store.stored.labScores[1].percentage, 85);

    actions.editLab(store.stored.labScores[0]);
    // Counted after the editor is open, so the difference below belongs to the delete alone.
    const int writes = store.writes;
    actions.deleteEditedLab();
    EXPECT_EQ(store.writes, writes + 1);
    EXPECT_EQ(store.stored.labScores.size(), 1);
}

TEST_F(CS35Actions, StatesAndTargetWriteEvenWhenUnchangedAndResetWritesTheEmptyRecord)
{
    // States are kept in a map under the standard's number as text, here "7".
    actions.setStandardState(7, CS35StandardState::qualified);
    EXPECT_EQ(store.stored.standardStates.value(QStringLiteral("7")), CS35StandardState::qualified);
    // "Not started" is stored as the absence of a key, so going back to it empties the map.
    actions.setStandardState(7, CS35StandardState::notStarted);
    EXPECT_TRUE(store.stored.standardStates.isEmpty());
    clock.advanceSeconds(5);
    // Nothing changes in the map here, yet the call still counts as the third write and moves the
    // stamp by 5 seconds.
    actions.setStandardState(7, CS35StandardState::notStarted);
    EXPECT_EQ(store.writes, 3);
    EXPECT_EQ(store.stored.lastUpdated, editTime().addSecs(5));

    actions.chooseTargetLetter(QStringLiteral("B+"));
    actions.chooseTargetLetter(QStringLiteral("B+"));
    EXPECT_EQ(store.stored.targetLetter, QStringLiteral("B+"));
    // Three state writes plus two for the same letter chosen twice.
    EXPECT_EQ(store.writes, 5);

    addLab(QStringLiteral("Lab 1"), 90);
    actions.reset();
    // The lab and the target letter go, and so does the stamp: unlike the edits above, a reset
    // leaves no `lastUpdated`.
    EXPECT_EQ(store.stored, CS35Gradebook {});
    EXPECT_FALSE(store.stored.lastUpdated);
}

// Homework, assessments and participation share one editor, one save and one delete here, so these
// tests watch where each value lands.
class Math27Actions : public ::testing::Test {
protected:
    platform::FixedClock clock { editTime() };
    CountingBinding<Math27Gradebook> store;
    Math27GradeActions actions { store.binding(), clock };
};

TEST_F(Math27Actions, HomeworkNamesFollowTheCountFromZero)
{
    actions.addHomework();
    // The count itself is the number, so an empty list proposes 0, where the CS35 labs start at 1.
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Homework 0"));
    EXPECT_FALSE(actions.editor()->canDelete);
    for (int i = 0; i < 3; ++i) {
        actions.addHomework();
        // The proposed name is saved back unchanged, giving Homework 0, 1 and 2 with 80, 81 and
        // 82.
        actions.saveEditorValue(actions.editor()->name, 80 + i);
        actions.editorClosed();
    }
    actions.addHomework();
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Homework 3"));
    // A new entry's purpose has nothing to delete.
    const auto writes = store.writes;
    // `deleteEditorValue()` hands back the deletion as a callable, and the second pair of
    // parentheses runs it. While an add is open the callable exists but writes nothing.
    actions.deleteEditorValue()();
    EXPECT_EQ(store.writes, writes);

    actions.editHomework(store.stored.homeworkScores[1]);
    EXPECT_TRUE(actions.editor()->canDelete);
    actions.deleteEditorValue()();
    ASSERT_EQ(store.stored.homeworkScores.size(), 2);
    actions.addHomework();
    // Homework 0 and 2 are left, so the count of 2 proposes a name that is already in use.
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Homework 2"));
}

TEST_F(Math27Actions, AssessmentAndParticipationSavesAreRoutedByThePurpose)
{
    actions.editAssessment(Math27Assessment::firstMidterm);
    EXPECT_EQ(actions.editor()->title, QStringLiteral("First midterm"));
    EXPECT_EQ(actions.editor()->name, QStringLiteral("First midterm"));
    EXPECT_FALSE(actions.editor()->allowsNameEditing);
    EXPECT_FALSE(actions.editor()->canDelete);
    // An assessment's score is stored under its own key, so the name passed in has no effect.
    actions.saveEditorValue(QStringLiteral("ignored"), 0);
    actions.editorClosed();
    EXPECT_EQ(store.stored.score(Math27Assessment::firstMidterm), 0); // 0 is a score

    actions.editAssessment(Math27Assessment::firstMidterm);
    EXPECT_EQ(actions.editor()->percentage, 0);
    // A stored 0 makes the value deletable, so the test is whether a score exists, not whether it
    // is above zero.
    EXPECT_TRUE(actions.editor()->canDelete);
    actions.deleteEditorValue()();
    // Deleting removes the key; a 0 left behind would still count as a score.
    EXPECT_FALSE(store.stored.assessmentScores.contains(QStringLiteral("firstMidterm")));

    actions.editAssessment(Math27Assessment::finalExam);
    actions.saveEditorValue(QString(), 130);
    EXPECT_EQ(store.stored.score(Math27Assessment::finalExam), 100);

    actions.editParticipation();
    EXPECT_EQ(actions.editor()->title, QStringLiteral("Participation extra credit"));
    EXPECT_FALSE(actions.editor()->canDelete);
    actions.saveEditorValue(QStringLiteral("Participation"), 0);
    // Participation is optional in the same way: 0 is a recorded value, and only the delete below
    // empties it.
    EXPECT_EQ(store.stored.participationPercentage, 0);
    actions.editParticipation();
    EXPECT_TRUE(actions.editor()->canDelete);
    actions.deleteEditorValue()();
    EXPECT_FALSE(store.stored.participationPercentage);
    EXPECT_EQ(store.stored.lastUpdated, editTime());
}

TEST_F(Math27Actions, WithoutAPurposeNothingIsReadOrWrittenAndResetClearsAll)
{
    int reads = 0;
    // Wraps the getter to count reads but borrows the store's setter, so writes still show in
    // `store.writes`. The lambda captures by reference, so `reads` and `store` must outlive the
    // actions.
    GradebookBinding<Math27Gradebook> counted { [&] {
                                                   ++reads;
                                                   return store.stored;
                                               },
        store.binding().set };
    Math27GradeActions fresh(counted, clock);
    fresh.saveEditorValue(QStringLiteral("Homework 0"), 90);
    // With no purpose set the returned callable is empty, so a caller has to test it before
    // running it.
    EXPECT_FALSE(fresh.deleteEditorValue());
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(store.writes, 0);

    // A stale homework id appends instead of vanishing.
    fresh.editHomework(entry(9, QStringLiteral("Homework 9"), 40));
    fresh.saveEditorValue(QStringLiteral("Homework 9"), 45);
    ASSERT_EQ(store.stored.homeworkScores.size(), 1);
    // The appended entry gets an id of its own instead of reusing the stale 9.
    EXPECT_NE(store.stored.homeworkScores[0].id, idNumber(9));

    fresh.editParticipation();
    fresh.saveEditorValue(QString(), 50);
    fresh.reset();
    EXPECT_EQ(store.stored, Math27Gradebook {});
}

} // namespace

namespace {

TEST(WeightedActions, EconProblemSetsAndCategoriesRouteByPurpose)
{
    platform::FixedClock clock(editTime());
    CountingBinding<Econ001Gradebook> store;
    Econ001GradeActions actions(store.binding(), clock);
    // No editor has been opened yet, so the save has no purpose to follow and is dropped.
    actions.saveEditorValue(QStringLiteral("nothing open"), 50);
    EXPECT_EQ(store.writes, 0);

    for (int i = 0; i < 3; ++i) {
        // Each add replaces the purpose left by the previous save; the editor is not closed in
        // between.
        actions.addProblemSet();
        EXPECT_FALSE(actions.editor()->canDelete);
        actions.saveEditorValue(actions.editor()->name, 70 + i);
    }
    actions.addProblemSet();
    // Problem sets count from 1, so three stored ones propose number 4.
    EXPECT_EQ(actions.editor()->name, QStringLiteral("Problem set 4"));

    actions.editProblemSet(store.stored.problemSetScores[2]);
    store.stored.problemSetScores.removeLast(); // gone meanwhile: the save appends
    actions.saveEditorValue(QStringLiteral("Problem set 3"), 75);
    ASSERT_EQ(store.stored.problemSetScores.size(), 3);
    EXPECT_EQ(store.stored.problemSetScores[2].percentage, 75);

    actions.editAssessment(Econ001Assessment::podcast);
    EXPECT_EQ(actions.editor()->title, QStringLiteral("Podcast assignment"));
    EXPECT_FALSE(actions.editor()->canDelete);
    actions.saveEditorValue(QString(), 150);
    // 150 is limited to 100, as in the other courses.
    EXPECT_EQ(store.stored.score(Econ001Assessment::podcast), 100);
    actions.editAssessment(Econ001Assessment::podcast);
    actions.deleteEditorValue()();
    EXPECT_FALSE(store.stored.score(Econ001Assessment::podcast));
    actions.reset();
    EXPECT_EQ(store.stored, Econ001Gradebook {});
}

TEST(WeightedActions, PhilSavesAndClearsTheSelectedComponent)
{
    platform::FixedClock clock(editTime());
    CountingBinding<Philosophy001TGradebook> store;
    Philosophy001TGradeActions actions(store.binding(), clock);
    // No component is selected, so there is no deletion to hand back.
    EXPECT_FALSE(actions.deleteScore());
    actions.saveEditorValue(QString(), 90);
    EXPECT_EQ(store.writes, 0);

    actions.editAssessment(Philosophy001TAssessment::attendance);
    EXPECT_EQ(actions.editor()->title, QStringLiteral("Attendance"));
    EXPECT_FALSE(actions.editor()->allowsNameEditing);
    actions.saveEditorValue(QStringLiteral("ignored"), 0);
    // The 0 lands on the selected component, and the next edit therefore offers a delete.
    EXPECT_EQ(store.stored.score(Philosophy001TAssessment::attendance), 0);
    actions.editAssessment(Philosophy001TAssessment::attendance);
    EXPECT_TRUE(actions.editor()->canDelete);
    actions.deleteScore()();
    EXPECT_EQ(store.stored.completedComponentCount(), 0);
    // The stamp stays although no score is left: a delete is an edit, not a reset.
    EXPECT_EQ(store.stored.lastUpdated, editTime());
    // One save and one delete; opening the editor twice and the early save without a purpose wrote
    // nothing.
    EXPECT_EQ(store.writes, 2);
}

} // namespace
