// The set-up screens offscreen: what a tap calls, what each state shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "kit/form_controls.h"
#include "platform/ui/link_opener.h"
#include "setup/course_department_list.h"
#include "setup/course_detail_texts.h"
#include "setup/course_detail_view.h"
#include "setup/course_picker_view.h"
#include "setup/import_rows.h"
#include "setup/manual_timetable_entry_view.h"
#include "setup/setup_choice_views.h"
#include "setup/timetable_setup_option_card.h"
#include "setup_fixtures.h"

using namespace setupfixtures;

namespace {

// Records a failure and returns null when no child has the name, so the result must be checked
// before use, as click() does.
template <typename T = QAbstractButton>
T* child(QWidget* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    EXPECT_TRUE(found) << qPrintable(name);
    return found;
}

// Sends mouse events to the middle of the button, so a disabled button ignores them as it would a
// user's. The tests rely on this when they press Save and Continue too early.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Finds the menu entry by its object name, which holds the section's id. Labels would not do,
// since two sections of a course can share one.
void pickSection(CourseOptionPickerRow* row, const QString& optionID)
{
    ASSERT_TRUE(row);
    for (QAction* action : row->sectionMenu()->actions())
        if (action->objectName() == optionID) {
            // Leaves right after the trigger, so the loop does not go on over a menu that the
            // choice may have changed.
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no section " << qPrintable(optionID);
}

}  // namespace

TEST(SetupChoiceScreens, EachOptionCallsItsOwnCallbackOncePerTap)
{
    QStringList calls;
    // Makes callbacks that log their name, so one list shows which callback ran, how often and in
    // what order.
    const auto record = [&](const char* name) { return [&calls, name] { calls.append(name); }; };

    TimetableSetupChoiceView setup(record("build"), record("add"));
    setup.resize(390, 820);
    auto* build = child(&setup, "buildTimetable");
    auto* add = child(&setup, "addCurrentTimetable");
    click(build);
    click(add);
    // A second tap on the same option has to call it again.
    click(build);
    EXPECT_EQ(calls, (QStringList{"build", "add", "build"}));
    EXPECT_EQ(build->accessibleName(), "Build a timetable, Choose courses and compare conflict-free schedule options.");
    EXPECT_EQ(build->accessibleDescription(), "Opens the course selection screen");

    calls.clear();
    // The callbacks are given in another order than the buttons are clicked below, so two that
    // were swapped would show up.
    CurrentTimetableImportChoiceView import(record("back"), record("manual"), record("screenshot"));
    import.resize(390, 820);
    click(child(&import, "screenshotImport"));
    click(child(&import, "manualEntry"));
    auto* back = child(&import, "backButton");
    click(back);
    EXPECT_EQ(calls, (QStringList{"screenshot", "manual", "back"}));
    EXPECT_EQ(back->accessibleName(), "Back to setup options");
    EXPECT_EQ(child(&import, "manualEntry")->accessibleDescription(), "Opens exact course and section selection");
}

TEST(SetupOptionCard, BadgeChevronAndWrappingDetail)
{
    const QString longDetail = QString("A detail long enough to need several lines in a narrow card. ").repeated(4);
    // Without a badge text and with the chevron off, the two widgets are not created at all, which
    // is why the search by name below finds nothing.
    TimetableSetupOptionCard plain("Title", longDetail, "keyboard", [] { return QColor(Qt::red); }, std::nullopt, false);
    TimetableSetupOptionCard full("Title", "Short", "keyboard", [] { return QColor(Qt::red); }, QString("NEW"), true);
    EXPECT_FALSE(plain.findChild<QWidget*>("optionBadge"));
    EXPECT_FALSE(plain.findChild<QWidget*>("optionChevron"));
    EXPECT_TRUE(full.findChild<QWidget*>("optionBadge"));
    EXPECT_TRUE(full.findChild<QWidget*>("optionChevron"));
    // The detail is never cut: a narrower card grows taller instead.
    EXPECT_GT(plain.heightForWidth(260), plain.heightForWidth(700));
}

// The entry screen with three courses. Their sections have different ids but share the default
// label "01", so tests choose them by id.
class ManualEntryTest : public ::testing::Test {
protected:
    // MATH 027 and CPSC 035 overlap on Monday in their first sections; CPSC's second section
    // starts when MATH's first ends.
    const Course math = course("MATH 027", "Linear Algebra",
                               {option("MATH 027-01", {meeting(2, 600, 675)}), option("MATH 027-02", {meeting(3, 600, 675)})});
    // The first section starts at 660 while MATH's first runs until 675, an overlap of fifteen
    // minutes. The second starts at exactly 675.
    const Course cpsc = course("CPSC 035", "Data Structures",
                               {option("CPSC 035-01", {meeting(2, 660, 720)}), option("CPSC 035-02", {meeting(2, 675, 720)})});
    // Meets on a weekday no other section uses, so it can never take part in a conflict.
    const Course single = course("MATH 028", "Single Section Mathematics", {option("MATH 028-01", {meeting(6, 600, 650)})});
    QList<QList<ScheduledCourseChoice>> saved;
    int backs = 0;
    // Declared last because it is built from the courses above and its callbacks write to saved
    // and backs.
    ManualTimetableEntryView view{{math, cpsc, single}, [this] { ++backs; },
                                  [this](const QList<ScheduledCourseChoice>& c) { saved.append(c); }};

    void search(const QString& text) { view.searchBar()->field()->setText(text); }
    // Looks the row up afresh on every call, because a new search can give the same row widget to
    // another course. Returns null when the course is not among the results.
    CourseOptionPickerRow* resultRow(const Course& c)
    {
        for (CourseOptionPickerRow* row : view.resultRows())
            if (row->course().id() == c.id())
                return row;
        return nullptr;
    }
    // The same lookup among the courses already added; null means that the course is not in the
    // timetable.
    CourseOptionPickerRow* timetableRow(const Course& c)
    {
        for (CourseOptionPickerRow* row : view.timetableRows())
            if (row->course().id() == c.id())
                return row;
        return nullptr;
    }
};

TEST_F(ManualEntryTest, StartsEmptyAndSearchesTrimmedText)
{
    EXPECT_EQ(view.countLine(), "0 courses added");
    EXPECT_EQ(view.hintLine(), "Add every course in your registered schedule");
    ASSERT_TRUE(view.emptyState());
    EXPECT_EQ(view.emptyState()->title(), "Search the Fall 2026 catalog");
    EXPECT_FALSE(view.showsTimetableSection());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.saveButton()->text(), "Save my timetable");

    // Spaces alone are no search, so the opening message stays. The clear button appears all the
    // same, because the field is not empty.
    search("   ");
    EXPECT_EQ(view.emptyState()->title(), "Search the Fall 2026 catalog");
    // The view is never shown in this test, so isVisible() would be false for every child;
    // isHidden() tells whether the button itself was hidden.
    EXPECT_FALSE(view.searchBar()->clearButton()->isHidden());
    click(view.searchBar()->clearButton());
    EXPECT_EQ(view.searchBar()->text(), "");
    EXPECT_TRUE(view.searchBar()->clearButton()->isHidden());

    // Both MATH courses are found in spite of the spaces and the small letters.
    search("  math  ");
    EXPECT_EQ(view.resultRows().size(), 2);
    EXPECT_FALSE(view.emptyState());
    search("zzzz");
    ASSERT_TRUE(view.emptyState());
    EXPECT_EQ(view.emptyState()->title(), "No courses found");

    click(view.header()->backButton());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(view.header()->backButton()->accessibleName(), "Back to import options");
}

TEST_F(ManualEntryTest, PickingConflictsAndSaving)
{
    search("math");
    // A single-section course is not counted before its section is picked.
    ASSERT_TRUE(resultRow(single));
    EXPECT_EQ(resultRow(single)->menuButton()->text(), "Choose");
    pickSection(resultRow(math), "MATH 027-01");
    EXPECT_EQ(view.countLine(), "1 course added");
    EXPECT_TRUE(view.showsTimetableSection());
    // Choosing a section leaves the search and its results where they were.
    EXPECT_EQ(view.searchBar()->text(), "math");
    EXPECT_EQ(resultRow(math)->menuButton()->text(), "01");
    EXPECT_FALSE(resultRow(math)->summaryText().isEmpty());
    EXPECT_TRUE(view.saveButton()->isEnabled());

    // Another section replaces the first; the count stays.
    pickSection(timetableRow(math), "MATH 027-02");
    EXPECT_EQ(view.countLine(), "1 course added");
    // Back to the Monday section, which the conflict below needs.
    pickSection(resultRow(math), "MATH 027-01");

    search("cpsc");
    pickSection(resultRow(cpsc), "CPSC 035-01");
    EXPECT_EQ(view.countLine(), "2 courses added");
    EXPECT_EQ(view.hintLine(), "Resolve the highlighted time conflict");
    EXPECT_EQ(view.saveButton()->text(), "Resolve time conflict");
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // MATH is looked up in the timetable because the search for CPSC has dropped it from the
    // results.
    EXPECT_TRUE(timetableRow(math)->showsConflictMark());
    EXPECT_TRUE(resultRow(cpsc)->showsConflictMark());
    // Save is disabled, so the click must not hand anything over.
    click(view.saveButton());
    EXPECT_TRUE(saved.isEmpty());

    // Ending where the other begins is no conflict.
    pickSection(resultRow(cpsc), "CPSC 035-02");
    // MATH ends at 675 and this section begins at 675: touching times do not overlap.
    EXPECT_FALSE(timetableRow(math)->showsConflictMark());
    EXPECT_EQ(view.saveButton()->text(), "Save my timetable");
    click(view.saveButton());
    ASSERT_EQ(saved.size(), 1);
    ASSERT_EQ(saved[0].size(), 2);
    // Chosen MATH first, handed over in code order.
    EXPECT_EQ(saved[0][0].course.code, "CPSC 035");
    EXPECT_EQ(saved[0][1].course.code, "MATH 027");

    // Removing every course hides the timetable and disables saving again.
    click(timetableRow(cpsc)->removeButton());
    click(timetableRow(math)->removeButton());
    EXPECT_FALSE(view.showsTimetableSection());
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // Null here means that the row is gone from the timetable, not merely hidden with its section.
    EXPECT_EQ(timetableRow(math), nullptr);
}

TEST_F(ManualEntryTest, AConflictIsReadWithTheSectionsItJoinsAndTheSaveItBlocks)
{
    search("math");
    pickSection(resultRow(math), "MATH 027-01");
    // A choice without a conflict adds no words to the button.
    EXPECT_EQ(resultRow(math)->menuButton()->accessibleDescription(), "");
    search("cpsc");
    pickSection(resultRow(cpsc), "CPSC 035-01");
    // Read with the section just chosen (where the focus returns from its menu) and with the
    // other course's section, and as the reason the save is unavailable.
    EXPECT_EQ(resultRow(cpsc)->menuButton()->accessibleDescription(),
              "Time conflict with MATH 027. Resolve it to save your timetable.");
    EXPECT_EQ(timetableRow(math)->menuButton()->accessibleDescription(),
              "Time conflict with CPSC 035. Resolve it to save your timetable.");
    // The courses are named in code order, although MATH was chosen first.
    EXPECT_EQ(view.saveButton()->accessibleDescription(), "Time conflict between CPSC 035 and MATH 027");

    // Ending the conflict has to clear the words in all three places, including the row that was
    // not touched.
    pickSection(resultRow(cpsc), "CPSC 035-02");
    EXPECT_EQ(resultRow(cpsc)->menuButton()->accessibleDescription(), "");
    EXPECT_EQ(timetableRow(math)->menuButton()->accessibleDescription(), "");
    EXPECT_EQ(view.saveButton()->accessibleDescription(), "");
}

// Remove, from the keyboard, says what it removed and whether the conflict went with it where the
// keyboard lands: the section menu of the course that took the row's place, where one more Return
// removes nothing; the search once no course is left.
TEST_F(ManualEntryTest, RemovingACourseIsSaidWithTheConflictItEndedWhereTheKeyboardLands)
{
    // Keyboard focus exists only in an active window, so the view has to be shown and activated
    // before the focus checks mean anything.
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    search("math");
    pickSection(resultRow(math), "MATH 027-01");
    search("cpsc");
    pickSection(resultRow(cpsc), "CPSC 035-01");
    // Without a search there are no result rows, so each course is found in the timetable only.
    search("");
    ASSERT_FALSE(view.saveButton()->isEnabled());

    // The steps depend on their order: the second removes the last course. Only whether landsOn is
    // empty is looked at below; when it is not, the row expected is that of math.
    const struct {
        const Course* removed;
        QString landsOn;  // "" for the search field
        QString said;
    } steps[] = {
        {&cpsc, "MATH 027", "Removed CPSC 035. No time conflict is left; you can save your timetable."},
        {&math, "", "Removed MATH 027"},
    };
    for (const auto& step : steps) {
        // Not to be used after the key press, which removes the row this button belongs to.
        QAbstractButton* remove = timetableRow(*step.removed)->removeButton();
        remove->setFocus();
        ASSERT_TRUE(remove->hasFocus());
        QTest::keyClick(remove, Qt::Key_Space);
        QWidget* focus = QApplication::focusWidget();
        // Stops here when nothing has the focus, because the widget is dereferenced below.
        ASSERT_TRUE(focus) << qPrintable(step.said);
        // Worked out after the removal. In the second step math has no timetable row any more, so
        // timetableRow() would return null; the empty landsOn keeps that branch from running.
        QWidget* expected = step.landsOn.isEmpty() ? static_cast<QWidget*>(view.searchBar()->field())
                                                   : timetableRow(math)->menuButton();
        EXPECT_EQ(focus, expected) << qPrintable(step.said);
        EXPECT_EQ(focus->accessibleDescription(), step.said);
    }
    EXPECT_FALSE(view.showsTimetableSection());
}

TEST_F(ManualEntryTest, ResultsOfANewSearchComeBeforeTheSaveInTheTabOrder)
{
    // In a window with a control before the screen, as the planner's sidebar is.
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    // The view becomes a child of the window so that both share one focus chain.
    view.setParent(&window);
    // The view is a member of the fixture and must not be deleted by a parent. Declared after
    // window, this guard runs first and takes the view out before the window destroys its
    // children.
    const auto leave = qScopeGuard([this] { view.setParent(nullptr); });
    // Rows made and dropped in the timetable above, then results made anew below.
    search("math");
    pickSection(resultRow(math), "MATH 027-01");
    click(timetableRow(math)->removeButton());
    // No event loop runs here, so objects waiting for deleteLater would otherwise stay in the
    // focus chain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    search("cpsc");
    ASSERT_TRUE(resultRow(cpsc));
    QStringList order;
    QWidget* field = view.searchBar()->field();
    // The focus chain is a ring, so the walk ends when it comes back to the field. Widgets other
    // than the three of interest are passed over.
    for (QWidget* w = field->nextInFocusChain(); w && w != field; w = w->nextInFocusChain()) {
        if (w == view.saveButton())
            order << "save";
        else if (w == resultRow(cpsc)->menuButton())
            order << "cpsc";
        else if (w == before)
            order << "before";
    }
    // The control before the screen comes last because the walk starts at the search field and
    // reaches it only after going round.
    EXPECT_EQ(order.join(u' '), "cpsc save before");
}

TEST(ManualEntryTyping, EachKeyOfASearchShowsItsResultsInTheRowsAlreadyMade)
{
    // Fifty courses in each of three subjects starting with C: every key of "CPSC 035" but the last
    // finds several, the first more than the list shows.
    QList<Course> courses;
    // Makes 150 courses numbered 000 to 049 in each subject, so the search typed below ends at a
    // single one.
    for (int i = 0; i < 50; ++i) {
        for (const QString subject : {QStringLiteral("CHEM"), QStringLiteral("CPSC"), QStringLiteral("CLST")}) {
            // The number is padded with zeros to three digits: 35 in the second subject gives
            // "CPSC 035".
            const QString code = QStringLiteral("%1 %2").arg(subject).arg(i, 3, 10, QLatin1Char('0'));
            courses.append(course(code, subject + QStringLiteral(" course"),
                                  {option(code + QStringLiteral("-01"), {meeting(2, 600 + i, 650 + i)})}));
        }
    }
    ManualTimetableEntryView view(courses, {}, {});
    view.resize(700, 900);
    view.show();

    const QString typed = QStringLiteral("CPSC 035");
    // One letter matches all 150 courses, so this search fills the list to its limit and creates
    // the rows that the later searches reuse.
    view.searchBar()->field()->setText(typed.left(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<CourseOptionPickerRow*> first = view.resultRows();
    ASSERT_EQ(first.size(), ManualTimetableEntryView::kResultLimit);
    // Goes from "CP" to the whole of "CPSC 035", adding one character at a time as typing would.
    for (qsizetype n = 2; n <= typed.size(); ++n) {
        const QString text = typed.left(n);
        view.searchBar()->field()->setText(text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<Course> matches = view.matchingCourses();
        const QList<CourseOptionPickerRow*> rows = view.resultRows();
        // Ends the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(rows.size(), matches.size()) << text.toStdString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Compares the widgets themselves: each place in the list must still hold the row made
            // for the first letter.
            EXPECT_EQ(rows[i], first[i]) << text.toStdString() << ": row " << i << " was made anew";
            EXPECT_EQ(rows[i]->course().id(), matches[i].id());
            EXPECT_FALSE(rows[i]->isHidden());
            // A reused row has to take over the new course's name as well, or a screen reader
            // would announce the earlier one.
            EXPECT_EQ(rows[i]->menuButton()->accessibleName(), QStringLiteral("Section for %1, Choose").arg(matches[i].code));
        }
        // The rows of the earlier results that are not needed are out of sight and out of Tab's reach.
        for (CourseOptionPickerRow* row : first)
            if (!rows.contains(row))
                EXPECT_FALSE(row->isVisible());
    }

    // A section chosen in a row that showed another course before is that course's; the row
    // says "Choose" again for the next course it shows, and the chosen one's section where it shows.
    ASSERT_EQ(view.resultRows().size(), 1);
    // This row showed other courses for the shorter searches, so the choice below proves that its
    // menu now belongs to CPSC 035.
    view.resultRows().first()->sectionMenu()->actions().first()->trigger();
    ASSERT_EQ(view.choices().size(), 1);
    EXPECT_EQ(view.choices().first().course.code, QStringLiteral("CPSC 035"));
    EXPECT_EQ(view.resultRows().first()->menuButton()->accessibleName(), QStringLiteral("Section for CPSC 035, 01"));
    // One character fewer finds CPSC 030 to 039: ten rows, of which 035 shows its section and the
    // other nine say "Choose".
    view.searchBar()->field()->setText(QStringLiteral("CPSC 03"));
    QStringList names;
    for (CourseOptionPickerRow* row : view.resultRows())
        names << row->menuButton()->accessibleName();
    EXPECT_EQ(names.size(), 10);
    EXPECT_EQ(names.first(), QStringLiteral("Section for CPSC 030, Choose"));
    EXPECT_TRUE(names.contains(QStringLiteral("Section for CPSC 035, 01"))) << names.join(u'/').toStdString();
    EXPECT_EQ(names.filter(QStringLiteral("Choose")).size(), 9);
}

// The picker with two departments, three courses in all. The selection lives in the fixture and
// the view reaches it through a binding, so a test can read it directly or change it without the
// view's knowledge.
class CoursePickerTest : public ::testing::Test {
protected:
    // Declared before the view, whose binding reads and writes it.
    QSet<QString> selection;
    int continues = 0, backs = 0, settings = 0;
    // The sections have no meetings, as these tests never look at times.
    const QList<CourseDepartment> departments{
        {"MATH", "Mathematics", {course("MATH 027", "Linear Algebra", {option("a", {})}), course("MATH 028", "Calculus", {option("b", {})})}},
        {"POEM", "Verse", {course("POEM 001", "Poetry Workshop", {option("c", {})})}},
    };
    CoursePickerView view{departments, "Fall 2026", platform::Binding<QSet<QString>>{[this] { return selection; }, [this](const QSet<QString>& s) { selection = s; }},
                          true, "Back to setup options", [this] { ++backs; }, [this] { ++settings; }, [this] { ++continues; }};

    CoursePickerTest() { view.resize(390, 820); }
    // Clicks the list entry whose text is `text` (a department name or a course title).
    void clickEntry(const QString& text)
    {
        CourseDepartmentListView* list = view.list();
        // Brings the rows' positions up to date before visualRect is asked for them.
        list->relayout();
        for (int row = 0; row < list->listModel()->rowCount(); ++row) {
            const QModelIndex index = list->listModel()->index(row);
            if (index.data().toString() == text) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                // Leaves after the first match, because the click can insert or remove rows.
                return;
            }
        }
        ADD_FAILURE() << "no entry " << qPrintable(text);
    }
    // The texts of the rows in list order: every department shown, each followed by its courses
    // while it is open.
    QStringList entries() const
    {
        QStringList out;
        for (int row = 0; row < view.list()->listModel()->rowCount(); ++row)
            out.append(view.list()->listModel()->index(row).data().toString());
        return out;
    }
};

TEST_F(CoursePickerTest, CounterAndContinueFollowTheSelection)
{
    EXPECT_EQ(view.counterTitle(), "0 courses selected");
    EXPECT_EQ(view.counterHint(), "Select at least one to continue");
    EXPECT_EQ(view.continueButton()->text(), "Choose at least one course");
    // The button is pressed with nothing selected, and the callback must stay silent.
    click(view.continueButton());
    EXPECT_EQ(continues, 0);
    EXPECT_EQ(view.areasText(), "2 areas");
    // Every department starts closed, so only the two headers are listed.
    EXPECT_EQ(entries(), (QStringList{"Mathematics", "Verse"}));

    clickEntry("Mathematics");
    EXPECT_EQ(entries(), (QStringList{"Mathematics", "Linear Algebra", "Calculus", "Verse"}));
    clickEntry("Calculus");
    // A course is identified by its code and title joined with a bar.
    EXPECT_EQ(selection, QSet<QString>{"MATH 028|Calculus"});
    EXPECT_EQ(view.counterTitle(), "1 course selected");
    EXPECT_EQ(view.counterHint(), "Add or remove as many as you like");
    EXPECT_EQ(view.continueButton()->text(), "Build my timetable");
    // Row 0 is the Mathematics header and row 1 Linear Algebra, so Calculus is row 2.
    const QModelIndex calculus = view.list()->listModel()->index(2);
    EXPECT_EQ(calculus.data(Qt::AccessibleTextRole).toString(), "MATH 028, Calculus");
    EXPECT_EQ(calculus.data(Qt::AccessibleDescriptionRole).toString(), "Selected");
    click(view.continueButton());
    EXPECT_EQ(continues, 1);

    // An identifier no listed course has still counts.
    selection.insert("GONE 001|Not listed");
    // The set was changed behind the view's back, so the view has to be told before its counter is
    // right.
    view.selectionChanged();
    EXPECT_EQ(view.counterTitle(), "2 courses selected");
    // Unchecks Calculus. The identifier without a listed course must survive the change.
    clickEntry("Calculus");
    EXPECT_EQ(selection, QSet<QString>{"GONE 001|Not listed"});

    click(view.backButton());
    click(view.settingsButton());
    EXPECT_EQ(std::make_pair(backs, settings), std::make_pair(1, 1));
    EXPECT_EQ(view.backButton()->accessibleName(), "Back to setup options");
}

// A course checked from the keyboard is read with how many are chosen now, as its row says that it
// is checked; the words go once the keyboard moves on.
TEST_F(CoursePickerTest, ACourseCheckedFromTheKeyboardSaysHowManyAreChosen)
{
    // The list needs an active window to have the keyboard focus, and with it a focused item to be
    // read.
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    clickEntry("Mathematics");
    CourseDepartmentListView* list = view.list();
    list->setFocus();
    list->setCurrentIndex(list->listModel()->index(1));  // Linear Algebra
    // Asks again on each use, because the focused item changes as the keyboard moves from row to
    // row.
    const auto focusedItem = [&] { return QAccessible::queryAccessibleInterface(list)->focusChild(); };
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(selection.size(), 1);
    ASSERT_TRUE(focusedItem());
    EXPECT_TRUE(focusedItem()->text(QAccessible::Description).contains("1 course selected"))
        << qPrintable(focusedItem()->text(QAccessible::Description));
    // Linear Algebra is row 1, so one step down leads to Calculus.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(selection.size(), 2);
    QAccessibleInterface* item = focusedItem();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->text(QAccessible::Description).contains("2 courses selected"))
        << qPrintable(item->text(QAccessible::Description));
    QTest::keyClick(list, Qt::Key_Up);
    item = QAccessible::queryAccessibleInterface(list)->focusChild();
    ASSERT_TRUE(item);
    // Back on Linear Algebra, which is still checked; only the words about the count must be gone.
    EXPECT_FALSE(item->text(QAccessible::Description).contains("courses selected"));
}

TEST_F(CoursePickerTest, SearchOpensEveryGroupAndClearingRestoresThem)
{
    // Here a single space already counts as a search and opens every group.
    view.searchBar()->field()->setText(" ");
    EXPECT_EQ(entries(), (QStringList{"Mathematics", "Linear Algebra", "Calculus", "Verse", "Poetry Workshop"}));
    view.searchBar()->field()->setText("poetry");
    EXPECT_EQ(view.areasText(), "1 areas");
    EXPECT_EQ(entries(), (QStringList{"Verse", "Poetry Workshop"}));
    // A header tap during a search only remembers the wish.
    clickEntry("Verse");
    // Verse still shows its course after the tap, because a search keeps its groups open.
    EXPECT_EQ(entries(), (QStringList{"Verse", "Poetry Workshop"}));
    view.searchBar()->field()->setText("zzqqxx");
    EXPECT_EQ(view.areasText(), "0 areas");
    EXPECT_TRUE(view.showsEmptyState());
    click(view.searchBar()->clearButton());
    EXPECT_FALSE(view.showsEmptyState());
    // Verse stays open after the search because of the tap made during it, while Mathematics goes
    // back to being closed.
    EXPECT_EQ(entries(), (QStringList{"Mathematics", "Verse", "Poetry Workshop"}));
}

TEST(CoursePickerScreen, WithoutBackButton)
{
    QSet<QString> selection;
    CoursePickerView view({}, "Fall 2026", {[&] { return selection; }, [&](const QSet<QString>& s) { selection = s; }}, false,
                          QString(), {}, {}, {});
    // Checked through the accessor and in the widget tree: the button is not made at all, rather
    // than made and hidden.
    EXPECT_EQ(view.backButton(), nullptr);
    EXPECT_FALSE(view.findChild<QAbstractButton*>("backButton"));
}

TEST(CourseDetailScreen, InformationTabAndMapLink)
{
    Course c = course("CPSC 035", "Data Structures", {}, "Computer Science");
    // Three meetings: two of the section itself and one of its lab. The instructor is blank on
    // purpose, only spaces and a line break.
    c.options = {option("CPSC 035-01+Lab A",
                        {meeting(3, 595, 670, "01", " Arts & Crafts #2/B "), meeting(5, 595, 670, "01"), meeting(6, 840, 930, "Lab A")},
                        " \n ", "01 \u00B7 Lab A")};
    ScheduleEvent event;
    event.course = c;
    event.option = c.options[0];
    // The event is the third meeting, the lab, so the screen has to show this meeting's label and
    // not the section's combined one.
    event.meeting = c.options[0].meetings[2];
    event.meeting.location = " Arts & Crafts #2/B ";
    QList<TodoItem> items;
    QList<TodoTag> tags;
    int closes = 0;
    QList<QUrl> opened;
    // Replaces the opener for the whole process, so no browser starts and the address can be
    // examined. The previous one is kept to be put back at the end.
    const platform::LinkOpener previous = platform::setLinkOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    {
        CourseDetailView view(event, {[&] { return items; }, [&](const QList<TodoItem>& v) { items = v; }},
                              {[&] { return tags; }, [&](const QList<TodoTag>& v) { tags = v; }}, {}, [&] { ++closes; });
        // A blank instructor is shown as "Staff".
        EXPECT_EQ(child<QLabel>(&view, "detailValue:Professor")->text(), "Staff");
        // The occurrence's own meeting label, not the section's.
        EXPECT_EQ(child<QLabel>(&view, "detailValue:Section")->text(), "Lab A");
        // The text keeps the spaces around the room, whereas the link below is built without them.
        EXPECT_EQ(child<QLabel>(&view, "locationText")->text(), " Arts & Crafts #2/B ");
        // Dividers stand between meetings only, so three meetings have two.
        EXPECT_EQ(view.findChildren<QWidget*>("meetingDivider").size(), 2);
        ASSERT_TRUE(view.mapsButton());
        click(view.mapsButton());
        ASSERT_EQ(opened.size(), 1);
        // Compared fully encoded, because the default form would turn some escapes back into
        // characters. The room's own "&", "#" and "/" must be escaped, or they would be read as
        // parts of the address.
        EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
                  "https://www.google.com/maps/search/?api=1&query=Arts%20%26%20Crafts%20%232%2FB%2C%20Orvane%20College");

        EXPECT_EQ(view.page(), CourseDetailPage::information);
        click(view.tabButton(CourseDetailPage::todos));
        EXPECT_EQ(view.page(), CourseDetailPage::todos);
        EXPECT_EQ(view.tabButton(CourseDetailPage::todos)->accessibleDescription(), "Selected");
        click(view.backButton());
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(view.backButton()->accessibleName(), "Back to schedule");
    }
    // A new page opens on the information tab; "TBA" gives no link.
    event.meeting.location = "tba";
    // The bindings have no setters, as nothing is changed in this view.
    CourseDetailView again(event, {[&] { return items; }, {}}, {[&] { return tags; }, {}}, {}, {});
    EXPECT_EQ(again.page(), CourseDetailPage::information);
    EXPECT_EQ(again.mapsButton(), nullptr);
    platform::setLinkOpener(previous);
}

// The To-dos tab holds the whole task list, far taller than the information: the rows of the
// information tab keep their own height and spacing whatever the other tab measures.
TEST(CourseDetailScreen, MeetingRowsStayCompactBesideATallTodoTab)
{
    Course c = course("CPSC 035", "Data Structures", {}, "Computer Science");
    // The first two meetings differ only in their weekday, so they share the same line of times
    // and room. That matters for the lookup below.
    c.options = {option("CPSC 035-01", {meeting(3, 595, 670), meeting(5, 595, 670), meeting(6, 840, 930, "01", "Sayre Hall 316")})};
    ScheduleEvent event;
    event.course = c;
    event.option = c.options[0];
    event.meeting = c.options[0].meetings[0];
    QList<TodoItem> items;
    QList<TodoTag> tags;
    // Stands in for the real task list and ignores whatever arguments it is given. Its 300 lines
    // are far taller than the 820 the view gets.
    const auto tallList = [](auto&&...) -> QWidget* {
        auto* list = new QLabel(QString("task\n").repeated(300));
        list->setWordWrap(true);
        return list;
    };
    for (const int width : {1180, 700}) {
        CourseDetailView view(event, {[&] { return items; }, {}}, {[&] { return tags; }, {}}, {}, {}, tallList);
        view.resize(width, 820);
        view.show();
        // Lets the layout run, since the positions below are read from the finished geometry.
        QApplication::processEvents();
        const QList<QLabel*> days = view.findChildren<QLabel*>("meetingDay");
        ASSERT_EQ(days.size(), 3);
        // All the rows sit directly in this one widget, so the positions of their labels and dots
        // can be compared with each other.
        QWidget* card = days[0]->parentWidget();
        // The dots are recognised by their size, 7 by 7, among the card's direct children.
        QList<QWidget*> dots;
        for (QWidget* w : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->size() == QSize(7, 7))
                dots.append(w);
        // The loop below uses the same index for days, dots and meetings, so there must be three
        // of each.
        ASSERT_EQ(dots.size(), 3);
        // The card has no height to spare: the hidden tab lends it none.
        EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
        for (int i = 0; i < 3; ++i) {
            // Tells a failure's width and row in one number: 11801 is the second row at width
            // 1180.
            SCOPED_TRACE(width * 10 + i);
            QLabel* day = days[i];
            // Takes the nearest label below this weekday that has the right text. The text alone
            // is not enough, because the first two meetings read the same.
            QLabel* times = nullptr;
            for (QLabel* l : card->findChildren<QLabel*>())
                if (l->text() == coursedetail::timesAndRoomText(c.options[0].meetings[i]) && l->y() > day->y()
                    && (!times || l->y() < times->y()))
                    times = l;
            ASSERT_TRUE(times);
            // Each line as tall as its text, 2 points between them; the dot 5 points below the
            // row's top, beside the weekday.
            EXPECT_EQ(day->height(), day->sizeHint().height());
            EXPECT_EQ(times->height(), times->heightForWidth(times->width()));
            // QRect::bottom() is the last row of pixels inside the label, hence the extra 1: with
            // a bottom of 29 and the next label at 32, the gap is 2.
            EXPECT_EQ(times->y() - day->geometry().bottom() - 1, 2);
            EXPECT_EQ(dots[i]->y() - day->y(), 5);
            // right() is likewise the last column inside the dot, so the 1 is taken off here too.
            EXPECT_EQ(day->x() - dots[i]->geometry().right() - 1, 10);
        }
    }
}
