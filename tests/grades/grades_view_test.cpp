// The Grades page and its four course screens, driven offscreen as a new user would: add a
// score in the editor, watch the estimate and the drops move, edit, delete from a row's menu,
// set standards and the target, reset after confirming, and follow a write from outside.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "grade_fixtures.h"
#include "grades/views/cs35_grades_view.h"
#include "grades/views/grades_view.h"
#include "grades/views/math27_grades_view.h"
#include "grades/views/weighted_grades_views.h"
#include "kit/rich_panels.h"
#include "support/eventually.h"
#include "support/fixtures.h"

using namespace gradetest;

namespace {

// Brings the widgets to rest after an action. The first pass runs queued work, the second step
// destroys widgets given to deleteLater(), which processEvents() leaves alone, and the last pass
// handles events that the deletions caused. Without the middle step, lookups by name could still
// find replaced widgets.
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Searches all descendants and returns the first match, so when several widgets share a name the
// caller must pass a narrower root. The result is null when nothing matches, which some tests use
// to check that a widget is absent.
template <typename T = QWidget> T* child(QWidget* root, const QString& name)
{
    const auto all = root->findChildren<T*>(name);
    return all.isEmpty() ? nullptr : all.first();
}

// The texts may sit in either of two label types, so both are tried. A missing label yields a
// marker with its name, which makes a comparison fail readably instead of dereferencing null.
QString labelText(QWidget* root, const QString& name)
{
    if (auto* label = child<QLabel>(root, name))
        return label->text();
    if (auto* fitting = child<FittingLabel>(root, name))
        return fitting->text();
    return QStringLiteral("<missing %1>").arg(name);
}

// Returns the values in the order findChildren() gives the tiles, which the tests rely on when
// they compare whole lists or use at(0) and at(2). The summary and the value label in each tile
// must exist, as neither pointer is checked.
QStringList metricValues(QWidget* root)
{
    QStringList values;
    for (auto* tile : child<QWidget>(root, QStringLiteral("gradeSummary"))
                          ->findChildren<QWidget*>(QStringLiteral("summaryMetric")))
        values.append(tile->findChild<FittingLabel*>(QStringLiteral("metricValue"))->text());
    return values;
}

// Opens the editor by clicking `opener`, types the texts and saves.
void enterScore(GradeScreen* screen, QWidget* opener, const QString& percentage, const QString& name = {})
{
    QTest::mouseClick(opener, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    GradeScoreEditorView* editor = screen->currentEditor();
    // A failed ASSERT leaves only this helper. The calling test goes on, and its later checks then
    // run without the score.
    ASSERT_NE(editor, nullptr);
    // An empty name leaves the field as the editor filled it, which is how the tests see the
    // suggested names.
    if (!name.isEmpty())
        editor->nameField()->setText(name);
    editor->percentageField()->setText(percentage);
    editor->save();
    settle();
}

// Call this again after each edit instead of keeping the list: a new render may replace the rows,
// and the old pointers would then dangle.
QList<ScoreRow*> rows(QWidget* root)
{
    return root->findChildren<ScoreRow*>(QStringLiteral("scoreRow"));
}

// The member order matters: the store is built on defaults, which refers into temp, and
// destruction runs in reverse. Screens are locals of the tests, so they go before the store and
// clock they use. GoogleTest builds a new fixture for each test, so no scores carry over.
class GradesViewTest : public ::testing::Test {
protected:
    testsupport::TempDefaults temp;
    platform::UserDefaults& defaults = temp.store();
    GradebookStore store { defaults };
    platform::FixedClock clock { editTime() };
};

TEST_F(GradesViewTest, ThePageOpensOnTheFlaggedCourseAndChipsSwitchScreens)
{
    // Only PHIL 001T is flagged, so its screen has no availability notice, while the unflagged
    // Math 27 opened below does show one.
    GradesView page(store, GradeCourseFlags::fromCourseCodes({ QStringLiteral("PHIL 001T") }), clock);
    page.resize(700, 900);
    page.show();
    settle();
    EXPECT_EQ(page.selectedCourse(), SupportedGradeCourse::phil001t);
    EXPECT_EQ(page.currentScreen()->objectName(), QStringLiteral("philosophy001TGradesView"));
    EXPECT_EQ(child(page.currentScreen(), QStringLiteral("availabilityNotice")), nullptr);
    EXPECT_TRUE(page.chip(SupportedGradeCourse::phil001t)->isChecked());

    QTest::mouseClick(page.chip(SupportedGradeCourse::math27), Qt::LeftButton);
    settle();
    EXPECT_EQ(page.currentScreen()->objectName(), QStringLiteral("math27GradesView"));
    EXPECT_NE(child(page.currentScreen(), QStringLiteral("availabilityNotice")), nullptr);
    EXPECT_FALSE(page.chip(SupportedGradeCourse::phil001t)->isChecked());

    // Starts empty, so the comparison also fails if the click never calls the presenter.
    std::optional<SupportedGradeCourse> guideOpenedOn;
    page.setGuidePresenter([&](SupportedGradeCourse course) { guideOpenedOn = course; });
    QTest::mouseClick(page.guideCard(), Qt::LeftButton);
    EXPECT_EQ(guideOpenedOn, SupportedGradeCourse::math27);

    // Narrower than four chips of 102 points: the strip scrolls sideways, without a bar.
    page.resize(360, 900);
    settle();
    // A maximum above 0 means the content is wider than the viewport: four chips of 102 need at
    // least 408, and the page has 360. The hidden bar still holds the scroll range.
    EXPECT_GT(page.chipStrip()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.chipStrip()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QTest::mouseClick(page.chip(SupportedGradeCourse::cs35), Qt::LeftButton);
    settle();
    EXPECT_EQ(page.currentScreen()->objectName(), QStringLiteral("cs35GradesView"));
}

TEST_F(GradesViewTest, Math27HomeworkEstimateAndDropsFollowEachEdit)
{
    // Counts the store's change signals, so the test can tell one write per edit from several or
    // none.
    QSignalSpy writes(&store, &GradebookStore::changed);
    Math27GradesView screen(store.binding<Math27Gradebook>(), false, clock);
    screen.resize(700, 1600);
    screen.show();
    settle();
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryHeadline")), QStringLiteral("No scores yet"));
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryBadge")), QStringLiteral("\u2014"));
    EXPECT_EQ(metricValues(&screen),
        (QStringList { QStringLiteral("\u2014"), QStringLiteral("0%"), QStringLiteral("+0") }));
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("participationLine")), QStringLiteral("Add participation score"));

    enterScore(&screen, child(&screen, QStringLiteral("addButton")), QStringLiteral("80"));
    // No name was typed, so this is the editor's suggestion; homework numbering starts at 0.
    EXPECT_EQ(store.read<Math27Gradebook>().homeworkScores.at(0).name, QStringLiteral("Homework 0"));
    enterScore(&screen, child(&screen, QStringLiteral("addButton")), QStringLiteral("90"));
    EXPECT_EQ(writes.count(), 2);
    // Two scores are both counted: (80 + 90) / 2 = 85. Nothing else is graded yet, so the overall
    // estimate equals the homework average.
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryHeadline")), QStringLiteral("85%"));
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryBadge")), QStringLiteral("B"));
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("homeworkAverageLine")), QStringLiteral("Counted average: 85%"));

    // With a third score the two lowest drop out: of 80, 90 and 70 only 90 counts. The rows keep
    // the order of entry, so the dropped ones are at 0 and 2.
    enterScore(&screen, child(&screen, QStringLiteral("addButton")), QStringLiteral("70"));
    QList<ScoreRow*> list = rows(&screen);
    ASSERT_EQ(list.size(), 3);
    EXPECT_TRUE(list[0]->property("dropped").toBool());
    EXPECT_FALSE(list[1]->property("dropped").toBool());
    EXPECT_TRUE(list[2]->property("dropped").toBool());
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("homeworkAverageLine")), QStringLiteral("Counted average: 90%"));

    // Edit the 90 down to 60 by tapping its row: the drops move.
    enterScore(&screen, list[1], QStringLiteral("60"));
    // The rows are fetched again because the save rendered the list anew. The scores are now 80,
    // 60 and 70, so 60 and 70 are dropped and the average is 80.
    list = rows(&screen);
    EXPECT_FALSE(list[0]->property("dropped").toBool());
    EXPECT_TRUE(list[1]->property("dropped").toBool());
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("homeworkAverageLine")), QStringLiteral("Counted average: 80%"));

    // Delete from the row's menu: one write, no confirmation.
    const int before = writes.count();
    // Action 1 of the row's menu is the delete. Triggering it directly avoids opening a popup, and
    // the scores left are 60 and 70.
    list[0]->menuActions().at(1)->trigger();
    settle();
    EXPECT_EQ(writes.count(), before + 1);
    EXPECT_EQ(rows(&screen).size(), 2);

    // Participation alone adds extra credit to what is graded.
    enterScore(&screen, child(&screen, QStringLiteral("participationCard")), QStringLiteral("100"));
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("participationLine")), QStringLiteral("100% earned · +3 points"));
    // Full participation is worth 3 points here, and the summary tile must agree with the line on
    // the card.
    EXPECT_EQ(metricValues(&screen).at(2), QStringLiteral("+3"));
}

TEST_F(GradesViewTest, CS35StandardsTargetLabsAndReset)
{
    QSignalSpy writes(&store, &GradebookStore::changed);
    CS35GradesView screen(store.binding<CS35Gradebook>(), true, clock);
    screen.resize(700, 4000);
    screen.show();
    settle();
    // An empty gradebook already has a letter here, NC, whereas the Math 27 screen shows a dash
    // until something is scored.
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryBadge")), QStringLiteral("NC"));
    EXPECT_EQ(metricValues(&screen),
        (QStringList { QStringLiteral("0/22"), QStringLiteral("0/9"), QStringLiteral("\u2014") }));
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("targetStatus")), QStringLiteral("To reach A, you still need:"));
    EXPECT_EQ(labelText(&screen, QStringLiteral("labAverageLine")), QStringLiteral("No lab scores yet"));

    // Standard 7: the chip is named for screen readers and its menu stores the state.
    QAbstractButton* chip = nullptr;
    // The status buttons share one object name, so the accessible name is what singles out
    // standard 7.
    for (auto* button : screen.findChildren<QAbstractButton*>(QStringLiteral("statusMenuButton"))) {
        if (button->accessibleName() == QStringLiteral("S07 status"))
            chip = button;
    }
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->accessibleDescription(), QStringLiteral("Not started"));
    QMenu* menu = chip->findChild<QMenu*>(QStringLiteral("statusMenu"));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Working on it"));
    // The entries are picked by position: index 1 is "Working on it", and index 2 stores the
    // qualified state.
    menu->actions().at(2)->trigger();
    settle();
    // The map is keyed by the plain number as text, "7", not by the "S07" shown to the user.
    EXPECT_EQ(
        store.read<CS35Gradebook>().standardStates.value(QStringLiteral("7")), CS35StandardState::qualified);
    // A count of exactly 1 also shows that building and showing the screen wrote nothing.
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(metricValues(&screen).at(0), QStringLiteral("1/22"));

    // The target menu offers the twelve letters.
    QMenu* target = screen.findChild<QMenu*>(QStringLiteral("targetMenu"));
    ASSERT_EQ(target->actions().size(), 12);
    target->actions().at(11)->trigger(); // D-
    settle();
    EXPECT_EQ(store.read<CS35Gradebook>().targetLetter, QStringLiteral("D-"));
    EXPECT_EQ(
        labelText(&screen, QStringLiteral("targetStatus")), QStringLiteral("To reach D-, you still need:"));

    // Checks two clean-ups of typed input at once: a decimal comma is read as a decimal point, so
    // "87,5" becomes 87.5, and the spaces around the name are trimmed.
    enterScore(&screen, child(&screen, QStringLiteral("addButton")), QStringLiteral("87,5"),
        QStringLiteral("  Lab 1 "));
    EXPECT_EQ(store.read<CS35Gradebook>().labScores.at(0).name, QStringLiteral("Lab 1"));
    EXPECT_EQ(labelText(&screen, QStringLiteral("labAverageLine")), QStringLiteral("Average: 87.5%"));
    // One write each for the standard, the target and the lab.
    EXPECT_EQ(writes.count(), 3);

    // Reset asks first; "Cancel" keeps everything.
    bool answer = false;
    int asked = 0;
    // Replaces the question with a callback, so no dialog waits for a user. It captures by
    // reference, so changing answer between the two clicks changes the reply, and asked counts the
    // questions.
    screen.setResetConfirmation([&](QWidget*, const QString& title, const QString&) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Reset all CS35 grade data?"));
        return answer;
    });
    QTest::mouseClick(child<QAbstractButton>(&screen, QStringLiteral("resetButton")), Qt::LeftButton);
    // The lab is still stored after the refused reset.
    EXPECT_EQ(store.read<CS35Gradebook>().labScores.size(), 1);
    answer = true;
    QTest::mouseClick(child<QAbstractButton>(&screen, QStringLiteral("resetButton")), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, 2);
    // A reset stores the text of a default gradebook under the key instead of removing the key, so
    // the target chosen above goes back to its default too.
    EXPECT_EQ(defaults.string(QStringLiteral("cs35Gradebook")), *CS35Gradebook {}.encode());
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryBadge")), QStringLiteral("NC"));
}

// A keyboard user opening the target or a standard's status hears the entry already chosen, as a
// combo box says its value, not the menu's first entry.
TEST_F(GradesViewTest, CS35MenusOpenOnTheirChosenEntry)
{
    CS35GradesView screen(store.binding<CS35Gradebook>(), true, clock);
    screen.resize(700, 4000);
    screen.show();
    settle();
    // Looks the button up on each call, because a choice renders the screen anew and a pointer
    // from before it may no longer be valid.
    auto statusChip = [&] {
        for (auto* button : screen.findChildren<QAbstractButton*>(QStringLiteral("statusMenuButton")))
            if (button->accessibleName() == QStringLiteral("S07 status"))
                return button;
        // The cast gives both return statements the same type; a bare nullptr would break the
        // lambda's return type deduction.
        return static_cast<QAbstractButton*>(nullptr);
    };
    auto targetButton = [&] { return child<QAbstractButton>(&screen, QStringLiteral("targetMenuButton")); };
    struct Case {
        // A function rather than a pointer, so that the same case can find its button both before
        // and after the choice.
        std::function<QAbstractButton*()> button;
        QString menuName;
        QString chosen;  // the entry picked from the menu first
    };
    const Case cases[] = {
        { targetButton, QStringLiteral("targetMenu"), QStringLiteral("B+") },
        { statusChip, QStringLiteral("statusMenu"), QStringLiteral("Working on it") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuName.toStdString());
        ASSERT_NE(c.button(), nullptr);
        QMenu* menu = c.button()->findChild<QMenu*>(c.menuName);
        QAction* pick = nullptr;
        // Keeps the action whose text matches and stays null if there is none, which the check
        // below catches.
        for (QAction* action : menu->actions())
            pick = action->text() == c.chosen ? action : pick;
        ASSERT_NE(pick, nullptr);
        pick->trigger();
        settle();

        // The screen shows the choice anew; its menu opens with the keyboard on that choice.
        QAbstractButton* button = c.button();
        ASSERT_NE(button, nullptr);
        // The menu is looked up again under the new button, since the earlier pointer belonged to
        // the button from before the choice.
        menu = button->findChild<QMenu*>(c.menuName);
        button->click();
        // The popup and its active entry may come only after some events have run, so the test
        // waits for both before reading the entry's text.
        ASSERT_EVENTUALLY(menu->isVisible() && menu->activeAction());
        EXPECT_EQ(menu->activeAction()->text(), c.chosen);
        // An open popup would take the input meant for the next case.
        menu->close();
        settle();
    }
}

// Covers a write that arrives in the middle of an edit: the summary must change at once, the
// half-typed text must stay, and the later save must not undo what came from outside.
TEST_F(GradesViewTest, AWriteFromOutsideReRendersTheOpenScreenAndKeepsAnOpenEditor)
{
    GradesView page(store, GradeCourseFlags::fromCourseCodes({ QStringLiteral("ECON 001") }), clock);
    page.resize(700, 1600);
    page.show();
    settle();
    GradeScreen* screen = page.currentScreen();
    QTest::mouseClick(child(screen, QStringLiteral("addButton")), Qt::LeftButton);
    settle();
    GradeScoreEditorView* editor = screen->currentEditor();
    ASSERT_NE(editor, nullptr);
    // Problem sets are numbered from 1, unlike the Math 27 homework, which starts at 0.
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Problem set 1"));
    editor->percentageField()->setText(QStringLiteral("7"));

    // Sync writes a gradebook with a final exam of 0 while the editor is open.
    defaults.set(QStringLiteral("econ001Gradebook"),
        QStringLiteral(R"({"problemSetScores":[],"assessmentScores":{"finalExam":0}})"));
    settle();
    // A score of 0 is a real score, not a missing one: it gives an F and 0%, counts the final's
    // 30% as graded and makes 1 of 5 components complete. The problem sets still show a dash.
    EXPECT_EQ(labelText(screen, QStringLiteral("summaryBadge")), QStringLiteral("F"));
    EXPECT_EQ(labelText(screen, QStringLiteral("summaryHeadline")), QStringLiteral("0%"));
    EXPECT_EQ(metricValues(screen),
        (QStringList { QStringLiteral("\u2014"), QStringLiteral("30%"), QStringLiteral("1/5") }));
    // Comparing the pointers shows that the same editor is open, not a new one filled with the
    // same text.
    EXPECT_EQ(screen->currentEditor(), editor);
    EXPECT_EQ(editor->percentageField()->text(), QStringLiteral("7"));

    editor->percentageField()->setText(QStringLiteral("80"));
    editor->save();
    settle();
    // The saved problem set adds its 20% to the final's 30%, giving 50% graded and 2 of 5
    // components.
    EXPECT_EQ(metricValues(screen),
        (QStringList { QStringLiteral("80%"), QStringLiteral("50%"), QStringLiteral("2/5") }));
    // The save has to build on the gradebook now in the store. Writing back the one from when the
    // editor opened would lose the final exam.
    EXPECT_EQ(store.read<Econ001Gradebook>().score(Econ001Assessment::finalExam), 0);
}

// Checks where the keyboard lands once a save has replaced the widgets that had the focus, first
// for a score in a list and then for a fixed assessment.
TEST_F(GradesViewTest, AfterASaveTheFocusIsOnTheScoreSavedWithTheEstimateReadThere)
{
    Econ001GradesView screen(store.binding<Econ001Gradebook>(), true, clock);
    screen.resize(700, 1600);
    screen.show();
    // Keyboard focus works only in the active window, and offscreen nobody activates it by hand.
    QApplication::setActiveWindow(&screen);
    settle();
    // The search starts at the problem sets card, so an "addButton" elsewhere on the screen cannot
    // be picked by mistake.
    QWidget* add = child(child(&screen, QStringLiteral("problemSetsCard")), QStringLiteral("addButton"));
    ASSERT_NE(add, nullptr);
    // Puts the focus on the button first, as for a keyboard user; the simulated click alone need
    // not move it.
    add->setFocus();
    enterScore(&screen, add, QStringLiteral("85"));
    // The card the editor came from is built anew: the keyboard is on the new score, not on
    // another row's "Add score", and the estimate and letter are read with it.
    // (The window's own focus: it has it as it is active again once the sheet closed.)
    ASSERT_EVENTUALLY(screen.focusWidget() && screen.focusWidget()->objectName() == "scoreRow");
    QWidget* row = screen.focusWidget();
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Problem set 1, 85%"));
    // The letter is taken from the badge, so this checks that the two agree without fixing the
    // letter boundaries here.
    EXPECT_EQ(row->accessibleDescription(),
        QStringLiteral("Estimate 85%, ") + labelText(&screen, QStringLiteral("summaryBadge")));

    // A fixed score: its own row.
    QWidget* midterm = nullptr;
    // Matches only the start of the name, because the score is part of it: after the save it reads
    // "Midterm, 95%".
    for (auto* r : screen.findChildren<QWidget*>(QStringLiteral("assessmentRow")))
        if (r->accessibleName().startsWith(QStringLiteral("Midterm")))
            midterm = r;
    ASSERT_NE(midterm, nullptr);
    midterm->setFocus();
    enterScore(&screen, midterm, QStringLiteral("95"));
    ASSERT_EVENTUALLY(screen.focusWidget() && screen.focusWidget()->accessibleName().startsWith("Midterm"));
    // Read through the focus widget, not through midterm, which may point to a row replaced by the
    // save.
    EXPECT_EQ(screen.focusWidget()->accessibleName(), QStringLiteral("Midterm, 95%"));
    EXPECT_TRUE(screen.focusWidget()->accessibleDescription().startsWith(QStringLiteral("Estimate ")));
}

TEST_F(GradesViewTest, Phil1TComponentsCountTowardCompletion)
{
    Philosophy001TGradesView screen(store.binding<Philosophy001TGradebook>(), true, clock);
    screen.resize(700, 1600);
    screen.show();
    settle();
    EXPECT_EQ(metricValues(&screen),
        (QStringList { QStringLiteral("0/5"), QStringLiteral("0%"), QStringLiteral("NO") }));
    QList<QWidget*> components = screen.findChildren<QWidget*>(QStringLiteral("assessmentRow"));
    ASSERT_EQ(components.size(), 5);
    enterScore(&screen, components[0], QStringLiteral("80"));
    // The estimate covers only what is graded, so one 80 gives a B- although 80% of the course is
    // still open. Each of the five components weighs 20%.
    EXPECT_EQ(labelText(&screen, QStringLiteral("summaryBadge")), QStringLiteral("B-"));
    EXPECT_EQ(metricValues(&screen),
        (QStringList { QStringLiteral("1/5"), QStringLiteral("20%"), QStringLiteral("NO") }));
    // The rows are fetched on each pass because every save may replace them. The last component
    // gets 0, which must still count as entered for the course to read as complete.
    for (int i = 1; i < 5; ++i)
        enterScore(&screen, screen.findChildren<QWidget*>(QStringLiteral("assessmentRow"))[i],
            i == 4 ? QStringLiteral("0") : QStringLiteral("90"));
    EXPECT_EQ(metricValues(&screen).at(2), QStringLiteral("YES"));

    // Clearing a component from its editor: the count drops and the row invites a score again.
    QTest::mouseClick(
        screen.findChildren<QWidget*>(QStringLiteral("assessmentRow"))[4], Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_NE(screen.currentEditor(), nullptr);
    // Deleting differs from entering 0: the component becomes ungraded, so the count goes from 5/5
    // back to 4/5.
    screen.currentEditor()->deleteScore();
    settle();
    EXPECT_EQ(metricValues(&screen).at(0), QStringLiteral("4/5"));
    // The time comes from the fixed clock handed to the screen, so it can be compared exactly.
    EXPECT_EQ(store.read<Philosophy001TGradebook>().lastUpdated, editTime());
}

} // namespace

namespace {

TEST_F(GradesViewTest, LeavingACourseClosesItsOpenEditorWithoutSaving)
{
    // With no course flagged the page falls back to a default screen. The last check reads the
    // CS35 labs, so it has force only while that default is CS35.
    GradesView page(store, GradeCourseFlags {}, clock);
    page.show();
    settle();
    QTest::mouseClick(child(page.currentScreen(), QStringLiteral("addButton")), Qt::LeftButton);
    settle();
    // A QPointer turns null when the editor is destroyed, so it can be tested afterwards; a raw
    // pointer would dangle.
    QPointer<GradeScoreEditorView> editor = page.currentScreen()->currentEditor();
    ASSERT_TRUE(editor);
    // A valid score, so that an unwanted save on leaving would show up as a stored lab.
    editor->percentageField()->setText(QStringLiteral("90"));
    page.selectCourse(SupportedGradeCourse::math27);
    settle();
    // Relies on settle() having run the deferred deletes; before that a closed editor could still
    // exist.
    EXPECT_FALSE(editor);
    EXPECT_TRUE(store.read<CS35Gradebook>().labScores.isEmpty());
}

} // namespace
