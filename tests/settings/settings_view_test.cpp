/*
 * Drives the real settings screen with clicks, keys and drags and reads the outcome from its
 * widgets, its page binding and its callbacks. Most tests go through a harness that owns the view,
 * shares the selected page with it and counts closes, edits and resets. Widgets are looked up by
 * object name in the top layer, which changes as pages open and close. Page changes slide, so a
 * test has to wait for the slide to end before its next back action is accepted.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>

#include "builder/views/schedule_export_view.h"
#include "catalog/course_catalog.h"
#include "kit/form_controls.h"
#include "kit/live_status.h"
#include "settings/views/changelog_view.h"
#include "settings/views/settings_view.h"

namespace {

// Polls a condition while keeping the event loop running, because qWait processes events and lets
// timers and animations advance; a plain sleep would freeze the slides it waits for.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QTest::qWait(10);
    // Asks once more after the loop, so a condition that came true during the last wait still
    // counts as success.
    return done();
}

// Takes the catalog's first course and its first option, so both lists must be non-empty; which
// course it is does not matter to the tests.
QList<ScheduledCourseChoice> oneChoice()
{
    const Course& course = CourseCatalog::courses().first();
    return {ScheduledCourseChoice{course, course.options.first()}};
}

// The callbacks capture this, so a harness must stay where it was built and not be moved. The view
// is declared last and is therefore destroyed first, while the counters and the binding it uses
// still exist.
struct Harness {
    platform::Binding<std::optional<SettingsPage>> page = platform::Binding<std::optional<SettingsPage>>::local({});
    int closes = 0, edits = 0, resets = 0;
    std::unique_ptr<SettingsView> view;

    explicit Harness(bool canEdit = true, QList<ScheduledCourseChoice> choices = {},
                     std::optional<SettingsPage> start = std::nullopt)
    {
        // Set before the view is built, so a test can begin with a page already open instead of
        // sliding to it.
        page.set(start);
        SettingsViewFields f;
        // The copy shares its value with the harness's binding: a click inside the view shows up
        // in page.value().
        f.selectedPage = page;
        f.canEditCourses = canEdit;
        f.scheduleChoices = std::move(choices);
        f.onClose = [this] { ++closes; };
        f.onEditCourses = [this] { ++edits; };
        f.onReset = [this] { ++resets; };
        view = std::make_unique<SettingsView>(std::move(f));
        view->resize(375, 800);
        view->show();
    }
    // Asked for anew at each lookup, because another layer is on top after a page opens or closes.
    QWidget* top() const { return view->topLayer(); }
    template <typename T = QWidget>
    T* inTop(const QString& name) const
    {
        return top()->findChild<T*>(name);
    }
    // Lists rows in the order of allCases, not by their position on screen. It uses isHidden,
    // which reports a row hidden itself, so a row is not dropped merely because an ancestor is not
    // showing.
    QList<QString> visibleRows() const
    {
        QList<QString> out;
        for (const SettingsPage p : SettingsPages::allCases()) {
            auto* row = inTop(QStringLiteral("settingsRow.") + SettingsPages::rawValue(p));
            if (row && !row->isHidden())
                out.append(SettingsPages::rawValue(p));
        }
        return out;
    }
};

TEST(SettingsView, TimetablePageShowsItsBlocksByTheTwoConditions)
{
    struct Case {
        bool canEdit;
        bool hasChoices;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        Harness h(c.canEdit, c.hasChoices ? oneChoice() : QList<ScheduledCourseChoice>{}, SettingsPage::timetable);
        // findChild also returns hidden widgets, so a null result means the block was not built at
        // all, not just hidden. The two conditions are independent, hence all four combinations.
        EXPECT_EQ(h.inTop("changeCoursesBlock") != nullptr, c.canEdit);
        EXPECT_EQ(h.inTop("scheduleExportCard") != nullptr, c.hasChoices);
        EXPECT_NE(h.inTop("startOverBlock"), nullptr);
        EXPECT_NE(h.view->underlay(), nullptr);  // the list lies beneath an open page
    }
}

// One continuous visit, where each step relies on the state left by the one before: search, open,
// export, edit, back, swipe back, close.
TEST(SettingsView, SearchOpenExportBackAndCloseAsANewUserWould)
{
    Harness h(true, oneChoice());
    EXPECT_EQ(h.view->underlay(), nullptr);
    EXPECT_EQ(h.inTop<QAbstractButton>("backButton")->accessibleName(), "Close settings");
    auto* search = h.inTop<SearchBar>("settingsSearch");
    QTest::keyClicks(search->field(), "pdf");
    EXPECT_EQ(h.visibleRows(), QList<QString>{"Timetable"});
    EXPECT_TRUE(h.inTop("settingsNoResults")->isHidden());

    QTest::mouseClick(h.inTop<QAbstractButton>("settingsRow.Timetable"), Qt::LeftButton);
    EXPECT_EQ(h.page.value(), SettingsPage::timetable);
    EXPECT_EQ(h.inTop<QAbstractButton>("backButton")->accessibleName(), "Back to settings");

    auto* exportCard = h.inTop<ScheduleExportView>("scheduleExportCard");
    ASSERT_NE(exportCard, nullptr);
    // A PDF file begins with these characters, so the card holds a real document before anything
    // is saved.
    EXPECT_TRUE(exportCard->exportItem().data.startsWith("%PDF"));
    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.pdf");
    // Replaces the question for a save location with a fixed path in a temporary folder, so no
    // dialog waits for an answer. The path is captured by reference and must outlive the clicks
    // below.
    exportCard->setSaveLocationChooser([&](QWidget*, const QString&) { return path; });
    for (auto* b : exportCard->findChildren<QAbstractButton*>())
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(path));

    QTest::mouseClick(h.inTop<QAbstractButton>("changeCoursesButton"), Qt::LeftButton);
    EXPECT_EQ(h.edits, 1);

    QTest::mouseClick(h.inTop<QAbstractButton>("backButton"), Qt::LeftButton);
    QTest::mouseClick(h.inTop<QAbstractButton>("backButton"), Qt::LeftButton);  // refused while sliding
    ASSERT_TRUE(waitUntil([&] { return !h.page.value().has_value(); }));
    // The query and its filtered row survive opening a page and coming back.
    EXPECT_EQ(h.inTop<SearchBar>("settingsSearch")->text(), "pdf");
    EXPECT_EQ(h.visibleRows(), QList<QString>{"Timetable"});
    // Had the second click been taken, it would have reached the list, where the same button
    // closes the screen, and this would be 1.
    EXPECT_EQ(h.closes, 0);
    EXPECT_EQ(h.view->shownOffset(), 0);

    // Clear, open the changelog, and swipe back from the leading edge.
    QTest::mouseClick(h.inTop<SearchBar>("settingsSearch")->clearButton(), Qt::LeftButton);
    EXPECT_EQ(h.visibleRows().size(), 9);
    QTest::mouseClick(h.inTop<QAbstractButton>("settingsRow.Changelog"), Qt::LeftButton);
    EXPECT_NE(h.inTop<ChangelogView>("changelogView"), nullptr);
    QWidget* strip = h.view->edgeStrip();
    // The pointer goes from x = 5 to x = 130, that is 125 of the 375 pixel width. With the pause
    // ruling out a flick, the distance alone has to be enough to dismiss the page.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(5, 200));
    QTest::mouseMove(strip, QPoint(60, 202));
    EXPECT_GT(h.view->shownOffset(), 0);
    QTest::qWait(150);  // slow: no flick
    QTest::mouseMove(strip, QPoint(130, 203));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(130, 203));
    // Waits for the end of the dismissal as well as the cleared page, since the back button
    // refuses clicks while the screen is sliding.
    ASSERT_TRUE(waitUntil([&] { return !h.page.value().has_value() && !h.view->backSwipe().isDismissing(); }));

    // From the list the back button closes the screen, once.
    QTest::mouseClick(h.inTop<QAbstractButton>("backButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.closes == 1; }));
    // Leaves time for a late second close to arrive; checking at once could miss it.
    QTest::qWait(50);
    EXPECT_EQ(h.closes, 1);
}

// Escape is the keyboard's back button: from a page to the list, from the list out of settings,
// wherever the focus is inside the screen; a search in progress is cleared before that.
TEST(SettingsView, EscapeGoesBackLikeTheBackButton)
{
    Harness h(true, {}, SettingsPage::changelog);
    QApplication::setActiveWindow(h.view.get());
    // Keyboard focus belongs to the active window, so the focus steps below mean nothing until
    // activation has really happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.view.get()));
    QTest::keyClick(h.view.get(), Qt::Key_Escape);
    QTest::keyClick(h.view.get(), Qt::Key_Escape);  // refused while sliding, like a second tap
    ASSERT_TRUE(waitUntil([&] { return !h.page.value().has_value() && !h.view->backSwipe().isDismissing(); }));
    EXPECT_EQ(h.closes, 0);
    EXPECT_EQ(h.view->shownOffset(), 0);

    // On the list, a search in progress is cleared first, wherever the focus is; the next Escape
    // closes the screen, once.
    auto* search = h.inTop<SearchBar>("settingsSearch");
    // Two rounds: Escape pressed in the search field, then on the screen itself. Each round types
    // into the field first and only then moves the focus, so both start from a filtered list.
    for (QWidget* focus : {static_cast<QWidget*>(search->field()), static_cast<QWidget*>(h.view.get())}) {
        search->field()->setFocus();
        QTest::keyClicks(search->field(), "dark");
        EXPECT_EQ(h.visibleRows(), QList<QString>{"Appearance"});
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_EQ(search->text(), QString());
        EXPECT_EQ(h.visibleRows().size(), 9);
        QTest::qWait(50);
        EXPECT_EQ(h.closes, 0);
    }
    // The loop left the search empty, so this Escape has nothing to clear and goes on to close the
    // screen.
    QTest::keyClick(search->field(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return h.closes == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(h.closes, 1);
}

// Opening a page from its row: the keyboard goes to the page's first control, read with the page's
// name, and passes through nothing outside the screen (the window's sidebar, which Qt would hand
// the focus to as the list hides).
TEST(SettingsView, APageOpenedFromTheKeyboardSaysItsNameAndNothingBehindIt)
{
    // Puts a focusable button beside the settings screen, as in the full window. The layout makes
    // both widgets children of this window, which deletes them.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* sidebar = new QPushButton(QStringLiteral("Agenda"));
    column->addWidget(sidebar);
    SettingsViewFields f;
    f.selectedPage = platform::Binding<std::optional<SettingsPage>>::local({});
    auto* view = new SettingsView(std::move(f));
    column->addWidget(view, 1);
    window.resize(375, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    auto* row = view->topLayer()->findChild<QAbstractButton*>(QStringLiteral("settingsRow.Timetable"));
    ASSERT_NE(row, nullptr);
    row->setFocus();
    // The row must already hold the focus before the watch begins, or its own arrival would be
    // recorded as a step.
    ASSERT_TRUE(waitUntil([&] { return row->hasFocus(); }));
    QList<QWidget*> passed;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        // A null widget means that nothing holds the focus for the moment; only widgets that
        // received it are recorded.
        if (now)
            passed << now;
    });
    QTest::keyClick(row, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return view->shownPage() == SettingsPage::timetable && !passed.isEmpty(); }));
    QObject::disconnect(watch);
    // Exactly one entry means the focus went straight from the row to the page's control. A stop
    // on the way, even one inside the screen, would make it two.
    EXPECT_EQ(passed.size(), 1);
    EXPECT_FALSE(passed.contains(sidebar));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(view->topLayer()->isAncestorOf(focus));
    EXPECT_EQ(focusWords(focus), QStringLiteral("Timetable page"));
}

// The search trims the query but the message quotes it as typed, with the leading blank. Three
// blanks match every page, yet the clear button stays because the field is not empty.
TEST(SettingsView, NoResultsShowsTheUntrimmedQueryAndClearingBringsRowsBack)
{
    Harness h;
    auto* search = h.inTop<SearchBar>("settingsSearch");
    search->setText(" zzz");
    EXPECT_TRUE(h.visibleRows().isEmpty());
    EXPECT_FALSE(h.inTop("settingsNoResults")->isHidden());
    EXPECT_EQ(h.inTop<QLabel>("settingsNoResultsTitle")->text(), QStringLiteral("No Results for \u201C zzz\u201D"));
    search->setText("   ");
    EXPECT_EQ(h.visibleRows().size(), 9);
    EXPECT_FALSE(search->clearButton()->isHidden());
}

// What a search found is read with the field the keyboard stays in: the number of pages it shows,
// or the empty result's title.
TEST(SettingsView, ASearchSaysWhatItFoundWithItsField)
{
    Harness h;
    auto* search = h.inTop<SearchBar>("settingsSearch");
    search->setText("dark");
    EXPECT_EQ(focusWords(search->field()), "1 page found");
    search->setText("e");
    const qsizetype shown = h.visibleRows().size();
    // Makes sure the plural wording is what gets tested. The number is counted from the rows, so a
    // change in the search words need not break the check.
    ASSERT_GT(shown, 1);
    EXPECT_EQ(focusWords(search->field()), QStringLiteral("%1 pages found").arg(shown));
    search->setText("zzz");
    EXPECT_EQ(focusWords(search->field()), QStringLiteral("No Results for \u201Czzz\u201D"));
}

TEST(SettingsView, ResetAsksFirstAndCancelChangesNothing)
{
    Harness h(false, {}, SettingsPage::timetable);
    int asked = 0;
    bool answer = false;
    // The confirmer stands in for the question to the user and reads answer by reference, so the
    // same one says no to the first click and yes to the second.
    h.view->setResetConfirmer([&](QWidget*) {
        ++asked;
        return answer;
    });
    QTest::mouseClick(h.inTop<QAbstractButton>("resetTimetableButton"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(h.resets, 0);
    EXPECT_EQ(h.page.value(), SettingsPage::timetable);
    answer = true;
    QTest::mouseClick(h.inTop<QAbstractButton>("resetTimetableButton"), Qt::LeftButton);
    EXPECT_EQ(h.resets, 1);
}

TEST(SettingsView, ChangelogTimelineMarkers)
{
    ChangelogView empty({}, {});
    // The build line is shown even with an empty list, so it is not taken from the entries passed
    // in.
    EXPECT_EQ(empty.findChild<QLabel*>("changelogBuild")->text(), QStringLiteral("BUILD 1 \u2022 COMMIT #65"));
    EXPECT_EQ(empty.findChildren<QWidget*>("changelogEntry").size(), 0);
    // A marker has a connector only when there is a next entry to lead to, so a single entry gets
    // the plain one.
    ChangelogView one({{7, "abcdef1", "Oct 1, 2026", "One", "Only"}}, {});
    EXPECT_EQ(one.findChildren<QWidget*>("marker").size(), 1);
    EXPECT_EQ(one.findChildren<QWidget*>("markerWithConnector").size(), 0);
    ChangelogView all;
    // Built without arguments, the view shows its own list. This count follows that list and
    // changes when an entry is added.
    EXPECT_EQ(all.findChildren<QWidget*>("markerWithConnector").size(), 38);
    EXPECT_EQ(all.findChild<QLabel*>("changelogVersion")->text(), "TamberPlan 1.0");
}

}  // namespace
