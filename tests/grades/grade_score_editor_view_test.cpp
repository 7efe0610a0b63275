// The score editor sheet, offscreen: what each configuration shows, where the focus goes, and
// what Save, Delete and Cancel hand back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "grades/model/cs35_grade_actions.h"
#include "grades/model/math27_grade_actions.h"
#include "grades/views/grade_score_editor_view.h"
#include "kit/text_fields.h"

namespace {

// The value starts at -1, which lies outside the range that can be saved, so a callback that never
// ran cannot be mistaken for a saved 0.
struct Outcome {
    int saves = 0;
    int deletes = 0;
    QString name;
    double value = -1;
};

// The callbacks keep a reference to out, so the Outcome must outlive the view; each test declares
// it first. Without withDelete the view gets an empty function, which is how it learns to show no
// delete button.
std::unique_ptr<GradeScoreEditorView> open(
    const GradeScoreEditorConfiguration& c, Outcome& out, bool withDelete)
{
    auto view = std::make_unique<GradeScoreEditorView>(
        c,
        [&out](const QString& name, double value) {
            ++out.saves;
            out.name = name;
            out.value = value;
        },
        withDelete ? std::function<void()>([&out] { ++out.deletes; }) : std::function<void()>());
    view->show();
    // Lets the pending show and focus events run before a test looks at the sheet.
    QApplication::processEvents();
    return view;
}

// Gives null when no such button exists. The tests use that to check for absence, so a button must
// be known to exist before it is clicked or asked for its state.
QAbstractButton* button(QWidget* view, const char* name)
{
    return view->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

TEST(GradeScoreEditorView, EachConfigurationShowsItsTitleFieldsFocusAndDelete)
{
    Math27Gradebook math;
    math.assessmentScores = { { QStringLiteral("finalExam"), 88 } };
    // Three labs, so that the name offered for a new one is "Lab 4", checked at the end.
    CS35Gradebook cs35;
    for (int i = 0; i < 3; ++i)
        cs35.labScores.append(GradeScoreEntry::make(QStringLiteral("Lab %1").arg(i + 1), 90));

    // An existing score has text that can be saved at once, so Save starts enabled. A new one
    // starts with an empty percentage and Save disabled.
    const struct {
        GradeScoreEditorConfiguration configuration;
        bool nameField;
        bool focusOnName;
        bool deleteButton;
        bool saveEnabled;
        bool cs35; // CS35 offers deletion by existingID, the others by canDelete
    } cases[] = {
        { CS35GradeActions::addLabConfiguration(cs35), true, true, false, false, true },
        { CS35GradeActions::editLabConfiguration(cs35.labScores[0]), true, false, true, true, true },
        { Math27GradeActions::assessmentConfiguration(math, Math27Assessment::checkInQuiz), false, false,
            false, false, false },
        { Math27GradeActions::assessmentConfiguration(math, Math27Assessment::finalExam), false, false, true,
            true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration.title.toStdString());
        Outcome out;
        // Follows the rule of each course for offering deletion, so the view is opened with the
        // callback it would need for that configuration.
        const bool offersDelete = c.cs35 ? c.configuration.existingID.has_value() : c.configuration.canDelete;
        auto view = open(c.configuration, out, offersDelete);
        view->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(view->windowTitle(), c.configuration.title);
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("editorTitle"))->text(), c.configuration.title);
        EXPECT_EQ(view->nameField() != nullptr, c.nameField);
        // The name field is null, not just hidden, when the configuration does not allow name
        // editing.
        if (view->nameField()) {
            EXPECT_EQ(view->nameField()->text(), c.configuration.name);
        }
        EXPECT_EQ(view->percentageField()->placeholderText(), QStringLiteral("0\u2013100"));
        QLineEdit* focused = c.focusOnName ? view->nameField() : view->percentageField();
        // focusWidget names the child that would have the focus once the window is active, so the
        // check does not depend on the offscreen platform really activating it.
        EXPECT_EQ(view->focusWidget(), focused);
        EXPECT_EQ(button(view.get(), "deleteButton") != nullptr, c.deleteButton);
        EXPECT_EQ(button(view.get(), "saveButton")->isEnabled(), c.saveEnabled);
        EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("percentageHint"))->isVisible());
    }
    EXPECT_EQ(CS35GradeActions::addLabConfiguration(cs35).name, QStringLiteral("Lab 4"));
}

TEST(GradeScoreEditorView, SaveHandsBackTheTrimmedNameAndValueOnceAndCloses)
{
    GradeScoreEditorConfiguration c = CS35GradeActions::addLabConfiguration(CS35Gradebook {});
    Outcome out;
    auto view = open(c, out, false);
    view->nameField()->setText(QStringLiteral("  Lab 1 \n"));
    // Sent as key events, so the field changes as it does under a user's typing, and Save must
    // become enabled from that alone.
    QTest::keyClicks(view->percentageField(), QStringLiteral("87,5"));
    ASSERT_TRUE(button(view.get(), "saveButton")->isEnabled());
    QTest::mouseClick(button(view.get(), "saveButton"), Qt::LeftButton);
    EXPECT_EQ(out.saves, 1);
    EXPECT_EQ(out.name, QStringLiteral("Lab 1"));
    EXPECT_EQ(out.value, 87.5);
    // The unique_ptr still owns the closed dialog, so its visibility and result can be read here.
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->result(), QDialog::Accepted);
    // A second save on the closed sheet must not call back again, or one score could be recorded
    // twice.
    view->save();
    EXPECT_EQ(out.saves, 1);

    // Invalid text: Save stays disabled and Enter does nothing.
    Outcome none;
    auto invalid = open(c, none, false);
    // The trailing space is what makes the text invalid, as the parser takes no outer white space.
    // The name is already filled in by the configuration, so only the value blocks saving.
    QTest::keyClicks(invalid->percentageField(), QStringLiteral("87 "));
    EXPECT_FALSE(button(invalid.get(), "saveButton")->isEnabled());
    // Return must follow the same rule as the button: no callback, and the sheet stays open with
    // the text to correct.
    QTest::keyClick(invalid->percentageField(), Qt::Key_Return);
    EXPECT_EQ(none.saves, 0);
    EXPECT_TRUE(invalid->isVisible());
}

TEST(GradeScoreEditorView, AnUnchangedStoredValueRoundTripsExactly)
{
    const GradeScoreEditorConfiguration c
        = CS35GradeActions::editLabConfiguration(GradeScoreEntry::make(QStringLiteral("Lab 1"), 87.56));
    Outcome out;
    auto view = open(c, out, true);
    EXPECT_EQ(view->percentageField()->text(), QStringLiteral("87.6"));
    // Only the name changes. The percentage text is still the initial "87.6", so save hands back
    // the stored 87.56.
    view->nameField()->setText(QStringLiteral("Lab one"));
    view->save();
    EXPECT_EQ(out.value, 87.56);
    EXPECT_EQ(out.name, QStringLiteral("Lab one"));
}

TEST(GradeScoreEditorView, DeleteAndCancelAndEscape)
{
    const GradeScoreEditorConfiguration c
        = CS35GradeActions::editLabConfiguration(GradeScoreEntry::make(QStringLiteral("Lab 1"), 90));
    Outcome deleted;
    auto view = open(c, deleted, true);
    // Deleting closes the sheet without a save, so the owner gets exactly one of the two
    // callbacks.
    QTest::mouseClick(button(view.get(), "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(deleted.deletes, 1);
    EXPECT_EQ(deleted.saves, 0);
    EXPECT_FALSE(view->isVisible());

    Outcome cancelled;
    auto second = open(c, cancelled, true);
    // Leaves a valid edit pending, so that cancelling has something to throw away.
    second->percentageField()->setText(QStringLiteral("12"));
    QTest::mouseClick(button(second.get(), "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(second->result(), QDialog::Rejected);

    auto third = open(c, cancelled, true);
    // The key goes to the dialog itself, where QDialog turns Escape into a reject.
    QTest::keyClick(third.get(), Qt::Key_Escape);
    EXPECT_FALSE(third->isVisible());
    // Both cancelled sheets write to the same Outcome, so this one sum covers the button and the
    // key.
    EXPECT_EQ(cancelled.saves + cancelled.deletes, 0);
}

} // namespace
