// The export card, the ranking page and the ranking and blocked-time controls, driven offscreen.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "builder/views/algorithm_explanation_view.h"
#include "builder/views/preferred_time_window_editor.h"
#include "builder/views/ranking_explanation_cards.h"
#include "builder/views/ranking_weight_slider.h"
#include "builder/views/schedule_export_view.h"
#include "builder/views/schedule_pdf_builder.h"
#include "kit/themed_widgets.h"
#include "builder/views/time_exclusion_row.h"
#include "catalog/app_theme.h"
#include "pdf_fixtures.h"
#include "platform/defaults/user_defaults.h"

namespace {

// Looks the label up at any depth under `root`. A label that isn't there gives the text "<missing
// name>" instead of a null dereference, so the comparison fails and names the label it wanted.
QString labelText(const QWidget* root, const QString& objectName)
{
    const auto* label = root->findChild<QLabel*>(objectName);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(objectName);
}

// Only the preferred window and its weight are set, 480 to 720 being 8 AM to 12 PM. The balance
// and professor weights keep the struct's defaults, and the shares checked below depend on those
// too.
AlgorithmExplanationFields defaultFields()
{
    AlgorithmExplanationFields f;
    f.preferredTimeName = QStringLiteral("Morning");
    f.timeWeight = 50;
    f.preferredTimeStartMinutes = 480;
    f.preferredTimeEndMinutes = 720;
    return f;
}

// Sets the time on the field inside the picker, as typing would, so the edit travels through the
// owner's clamp and its write closure. Qt signals a change only when the time differs from the one
// shown, so a test has to pick a new time.
void pick(CaptionedTimePicker* picker, int h, int m)
{
    picker->field()->setTime(QTime(h, m));
}

}  // namespace

// Drives one view through three answers from the save dialog: a usable path, a cancel and a path
// in a folder that doesn't exist. `answer` is captured by reference, so changing it between clicks
// is enough and the view is never rebuilt.
TEST(ScheduleExportView, SavesThePdfWhereTheUserChooses)
{
    QTemporaryDir dir;
    const SchedulePDFExport item{SchedulePDFBuilder::data(pdffixtures::sevenCourses())};
    ScheduleExportView view(item);
    QString offered;
    QString answer = dir.filePath("chosen.pdf");
    // Takes the place of the file dialog, which would wait for a person. It also records the
    // suggested path, so the default file name can be checked.
    view.setSaveLocationChooser([&](QWidget*, const QString& suggested) {
        offered = suggested;
        return answer;
    });
    auto* button = view.findChild<QAbstractButton*>("exportPDFButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleDescription(), "Opens the share sheet with a PDF copy of your timetable");

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(offered.endsWith("/TamberPlan-Schedule.pdf")) << qPrintable(offered);
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file must hold the export's bytes exactly, with nothing added or converted on the
    // way to disk.
    EXPECT_EQ(saved.readAll(), item.data);

    // Cancelling writes nothing; a place that cannot be written gets an alert, not silence.
    answer.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    // The one file is chosen.pdf from the first click; a cancelled save that still wrote somewhere
    // in the folder would make it two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    // Opening a file for writing doesn't create its parent folder, so this path fails on each
    // platform without any change of permissions.
    answer = dir.filePath("no-such-folder/out.pdf");
    QTest::mouseClick(button, Qt::LeftButton);
    // The alert is looked up after the click has returned, so it has to be a child of the view
    // that opens without blocking. One that ran its own modal loop would leave the test stuck
    // inside `mouseClick`.
    auto* alert = view.findChild<QMessageBox*>("exportFailedAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().startsWith("The PDF could not be saved")) << qPrintable(alert->text());
    alert->close();
}

TEST(AlgorithmExplanationView, BackAndStepOrder)
{
    int backs = 0;
    AlgorithmExplanationFields fields = defaultFields();
    fields.onBack = [&] { ++backs; };
    AlgorithmExplanationView view(fields);
    // The page is given a size, shown and allowed to handle its events first, because the child
    // positions compared below exist only once the layout has run.
    view.resize(420, 900);
    view.show();
    QApplication::processEvents();

    auto* back = view.findChild<QAbstractButton*>("backButton");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->accessibleName(), "Back to settings");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(backs, 1);

    // Steps 1–4, the formula card (5), then step 6, down the page.
    int lastY = -1;
    for (const char* name : {"currentSetupFrame", "stepCard1", "stepCard2", "stepCard3", "stepCard4", "formulaFrame",
                             "stepCard6", "footnote"}) {
        auto* w = view.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        // `y()` is relative to a widget's parent, so the order means something only while these
        // frames share one. `lastY` starts at -1 so that a first frame at 0 still passes.
        EXPECT_GT(w->y(), lastY) << name;
        lastY = w->y();
    }
}

// Checks one view with two sets of fields, first with a named window and all weights in play, then
// with everything off, to show that `setFields` replaces what the card says.
TEST(AlgorithmExplanationView, CurrentSetupFollowsTheFields)
{
    AlgorithmExplanationView view(defaultFields());
    auto* timeRow = view.findChild<WeightSummaryRow*>("timeRow");
    ASSERT_NE(timeRow, nullptr);
    EXPECT_EQ(labelText(timeRow, "weightTitle"), "Morning preference");
    EXPECT_EQ(labelText(timeRow, "weightDetail"), QStringLiteral("Morning, 8 AM\u201312 PM"));
    // The time weight of 50 is a third of a total of 150, so this also requires the two default
    // weights to add up to 100.
    EXPECT_EQ(labelText(timeRow, "weightShare"), "33.3%");
    EXPECT_EQ(view.findChild<CapsuleBadge*>("rankingBadge")->text(), "ON");
    EXPECT_EQ(view.findChild<QLabel*>("zeroWeightsNote"), nullptr);

    // Fresh fields carry no preferred time name, so time is left out of the total. Setting the
    // other two weights to zero is then enough to bring up the note about zero weights.
    AlgorithmExplanationFields zero;
    zero.rankingEnabled = false;
    zero.balanceWeight = 0;
    zero.professorWeight = 0;
    zero.lowRatingThreshold = 3;
    zero.penalizesLowRatedProfessors = true;
    view.setFields(zero);
    // No events are processed between `setFields` and this count. An old card that was only
    // scheduled for deletion would still be a child of the view and be counted as a second one.
    EXPECT_EQ(view.findChildren<CurrentSetupCard*>().size(), 1);
    EXPECT_EQ(view.findChild<CapsuleBadge*>("rankingBadge")->text(), "OFF");
    EXPECT_NE(view.findChild<QLabel*>("zeroWeightsNote"), nullptr);
    EXPECT_EQ(labelText(&view, "thresholdText"), "Low-rating threshold: below 3.0 / 5");
    EXPECT_EQ(labelText(&view, "switchesText"), QStringLiteral("Strong penalty on \u2022 Course highlights off"));
    // The row is looked up again rather than reached through `timeRow`, since new fields may have
    // replaced the widget that pointer refers to.
    EXPECT_EQ(labelText(view.findChild<WeightSummaryRow*>("timeRow"), "weightTitle"), "Time preference");
}

// The slider keeps no weight of its own as far as the test is concerned: it reads through one
// closure and writes through the other. `writes` records each write in order, so unwanted ones
// show up as well as missing ones.
TEST(RankingWeightSlider, ShowsAndWritesSteps)
{
    // With 5 per step, 62.5 lies between steps 12 and 13, where the control can't stand. Snapping
    // to a step while being built would change the stored weight, which the empty `writes` below
    // rules out.
    double weight = 62.5;
    QList<double> writes;
    RankingWeightSlider slider("Five-day balance", "Prefer an even course spread", "chart.bar.fill",
                               [&] { return weight; }, [&](double v) { writes << v; weight = v; }, true);
    EXPECT_EQ(labelText(&slider, "weightValue"), "63%");
    auto* control = slider.findChild<QSlider*>("weightSlider");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->accessibleName(), "Five-day balance");
    EXPECT_TRUE(writes.isEmpty()); // showing a stored value writes nothing

    // The weight changes behind the slider's back here, so it has to be told to read it again.
    weight = 60;
    slider.refresh();
    // A screen reader hears the weight, not the slider's step number, and hears it once: as the
    // value, not again as a description.
    EXPECT_TRUE(control->accessibleDescription().isEmpty());
    // Queries the interface a screen reader would use, because the widget's own properties don't
    // show how its value is spoken.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Five-day balance");
    EXPECT_EQ(spoken->text(QAccessible::Value), "60 percent emphasis");
    ASSERT_NE(spoken->valueInterface(), nullptr);
    // The accessible value is in weight units: step 12 of 20 is reported as 60 of 100.
    EXPECT_EQ(spoken->valueInterface()->currentValue().toDouble(), 60);
    EXPECT_EQ(spoken->valueInterface()->maximumValue().toDouble(), 100);
    // Keyboard-style actions go through the slider's own stepping. From 60, two single steps write
    // 65 and then 70, one write each.
    control->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    control->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(writes, (QList<double>{65, 70}));
    EXPECT_EQ(labelText(&slider, "weightValue"), "70%");
    control->triggerAction(QAbstractSlider::SliderToMaximum);
    // One more step at the top must not push the weight past 100.
    control->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(writes.last(), 100);

    RankingWeightSlider off("Professor rating", "", "star.fill", [] { return 40.0; }, [](double) {}, false);
    EXPECT_FALSE(off.findChild<QSlider*>("weightSlider")->isEnabled());
}

// `start` and `end` are the whole store: the editor reads and writes them through closures, so
// each pick is checked both in the stored minutes and in what the picker then shows.
TEST(PreferredTimeWindowEditor, PicksAreClampedAgainstTheOtherEnd)
{
    qint64 start = 480, end = 720;
    PreferredTimeWindowEditor editor("Morning window", [&] { return start; }, [&](qint64 v) { start = v; },
                                     [&] { return end; }, [&](qint64 v) { end = v; }, true);
    EXPECT_EQ(labelText(&editor, "windowTitle"), "MORNING WINDOW");
    // 11:45 AM is minute 705, but a window ending at 720 must keep 30 minutes, so the start is
    // pulled back to 690.
    pick(editor.startPicker(), 11, 45);
    EXPECT_EQ(start, 690);
    EXPECT_EQ(editor.startPicker()->time(), QTime(11, 30)); // the clamped value is shown
    // Midnight picked as an end means the end of the day, so minute 0 is stored as 1440. `QTime`
    // has no 24:00, so the picker goes on showing 0:00.
    pick(editor.endPicker(), 0, 0);
    EXPECT_EQ(end, 1440);
    EXPECT_EQ(editor.endPicker()->time(), QTime(0, 0));

    PreferredTimeWindowEditor disabled("Afternoon window", [] { return qint64(720); }, [](qint64) {},
                                       [] { return qint64(1020); }, [](qint64) {}, false);
    EXPECT_FALSE(disabled.startPicker()->field()->isEnabled());
}

// Each edit hands back a complete `TimeExclusion`. The test changes days, end and start in turn
// and checks that the parts not being edited, including the id, come through unchanged.
TEST(TimeExclusionRow, EditsReplaceTheWholeBlockedTime)
{
    TimeExclusion stored;
    stored.label = QStringLiteral("Practice");
    stored.weekdays = {2};
    // The last minute of the day is the tightest valid range: 1440 is the only end later than this
    // start.
    stored.startMinutes = 1439;
    stored.endMinutes = 1440;
    const QUuid id = stored.id;
    int writes = 0, deletes = 0;
    // The row reads `stored` through a closure and the writer replaces it whole, so every edit has
    // to build on the value left by the one before.
    TimeExclusionRow row([&] { return stored; }, [&](const TimeExclusion& e) { stored = e; ++writes; },
                         [&] { ++deletes; }, TimeExclusionRow::mondayFirstWeekdays());

    QStringList labels;
    for (WeekdayChip* chip : row.chips())
        labels << chip->text();
    // The row starts on Monday, which is weekday number 2, so the order of the chips differs from
    // the order of the numbers.
    EXPECT_EQ(labels, (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_EQ(row.chips().last()->accessibleName(), "Sunday");

    // The last remaining weekday stays; another one is added.
    QTest::mouseClick(row.findChild<WeekdayChip*>("weekdayChip2"), Qt::LeftButton);
    EXPECT_EQ(writes, 0);
    // A click flips a checkable button by itself. When the row refuses the change it must also
    // check the chip again, or the screen would disagree with the stored days.
    EXPECT_TRUE(row.findChild<WeekdayChip*>("weekdayChip2")->isChecked());
    QTest::mouseClick(row.findChild<WeekdayChip*>("weekdayChip3"), Qt::LeftButton);
    EXPECT_EQ(stored.weekdays, (QSet<int>{2, 3}));

    // From 11:59 PM an end of 11:50 PM would equal the start; it becomes the end of the day.
    pick(row.endPicker(), 23, 50);
    EXPECT_EQ(stored.endMinutes, 1440);
    EXPECT_TRUE(stored.isValid());
    // 7:45 AM is 7 * 60 + 45 = 465, far enough before the end at 1440 to be stored as picked.
    pick(row.startPicker(), 7, 45);
    EXPECT_EQ(stored.startMinutes, 465);
    pick(row.endPicker(), 12, 0);
    EXPECT_EQ(stored.endMinutes, 720);
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.label, QStringLiteral("Practice"));
    EXPECT_EQ(stored.weekdays, (QSet<int>{2, 3}));

    QTest::mouseClick(row.findChild<QAbstractButton*>("deleteButton"), Qt::LeftButton);
    // The row only reports the request through its callback and stays in place, since removing the
    // entry is up to its owner. That is why the button can still be found on the next line.
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(row.findChild<QAbstractButton*>("deleteButton")->accessibleName(), "Delete blocked time");
}

// Uses a label much wider than the row to show that its length costs height and not width.
TEST(TimeExclusionRow, LongLabelWrapsInsteadOfWideningTheRow)
{
    TimeExclusion stored;
    stored.label = QStringLiteral("Orchestra rehearsal and sectionals at the music building");
    stored.weekdays = {2, 4};
    stored.startMinutes = 1080;
    stored.endMinutes = 1260;
    TimeExclusionRow row([&] { return stored; }, [](const TimeExclusion&) {}, [] {},
                         TimeExclusionRow::mondayFirstWeekdays());
    // An unwrapped label would demand its full text width as a minimum and force the row wider
    // than 300.
    EXPECT_LE(row.minimumSizeHint().width(), 300);
    // `heightForWidth` returns -1 where a widget's height doesn't depend on its width, so the size
    // hint stands in for it then.
    row.resize(300, row.heightForWidth(300) > 0 ? row.heightForWidth(300) : row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    auto* title = row.findChild<QLabel*>("exclusionTitle");
    ASSERT_NE(title, nullptr);
    // The full text must remain, so cutting the label short doesn't count as making it fit.
    EXPECT_EQ(title->text(), stored.label);
    EXPECT_LE(title->geometry().right(), row.findChild<QAbstractButton*>("deleteButton")->geometry().left());
}

// One label and one chip live through the switch of mode, so they must pick up the new colours
// themselves. The setting is shared by the whole process, so it is set explicitly at the start and
// removed at the end.
TEST(ThemedWidgets, FollowDarkModeWithoutRebuilding)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.set("appDarkMode", false);
    // The label gets the palette function and not a colour, which lets it ask again for the ink of
    // the current mode.
    ThemedLabel label("How ranking works", roundedTextFont(18, platform::FontWeight::Bold), &AppPalette::ink);
    WeekdayChip chip({"M", 2});
    chip.setChecked(true);
    chip.resize(40, 30);
    // Kept as a value because `AppPalette::ink()` answers for the mode in force at the time of the
    // call.
    const QColor lightInk = AppPalette::ink();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), lightInk);
    // The pixel lies near the left edge at half the chip's height, so it samples the fill and not
    // the letter.
    EXPECT_EQ(chip.grab().toImage().pixel(4, 15), lightInk.rgb()); // a selected chip is ink in light mode

    defaults.set("appDarkMode", true);
    // Without a difference between the two inks, the label check that follows would pass even if
    // nothing had been updated.
    EXPECT_NE(AppPalette::ink(), lightInk);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), AppPalette::ink());
    EXPECT_EQ(chip.grab().toImage().pixel(4, 15), AppPalette::accent().rgb()); // and accent in dark mode
    defaults.remove("appDarkMode");
}

// Renders every screen to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_builder_export --gtest_filter='*Screenshots*'
TEST(ExportAndRankingScreenshots, LightDarkNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    // The skip returns before the dark mode setting is touched, so an ordinary run leaves nothing
    // to restore.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    qint64 start = 480, end = 720;
    double weight = 60;
    TimeExclusion sleep = TimeExclusion::defaultSleepPeriods().first();
    TimeExclusion unnamed;
    // With no label at all, the row falls back to its general title, which is worth seeing next to
    // a named one.
    unnamed.label.reset();
    unnamed.weekdays = {2, 4, 6};
    unnamed.startMinutes = 720;
    unnamed.endMinutes = 780;
    TimeExclusion longLabel = unnamed;
    longLabel.label = QStringLiteral("Orchestra rehearsal and sectionals at the music building");

    // Two modes at two widths with two pictures each give eight files, such as
    // ranking-page-dark-340.png.
    for (const bool dark : {false, true}) {
        // The mode has to be set before the widgets are built, because the card colour below is
        // read once into a palette and wouldn't follow a later change.
        defaults.set("appDarkMode", dark);
        const QString mode = dark ? "dark" : "light";
        for (const int width : {760, 340}) {
            const QString suffix = QStringLiteral("%1-%2").arg(mode).arg(width);
            AlgorithmExplanationView page(defaultFields());
            page.resize(width, 2200);
            page.grab().save(folder + "/ranking-page-" + suffix + ".png");

            // Adding the widgets to the layout makes them children of `controls`, which deletes
            // them at the end of each pass. Their closures refer to variables declared outside the
            // loops, so those outlive them.
            QWidget controls;
            controls.setAutoFillBackground(true);
            QPalette pal = controls.palette();
            pal.setColor(QPalette::Window, AppPalette::card());
            controls.setPalette(pal);
            auto* layout = new QVBoxLayout(&controls);
            layout->setContentsMargins(16, 16, 16, 16);
            layout->setSpacing(14);
            layout->addWidget(new ScheduleExportView(SchedulePDFExport{}));
            // The write closures here and below drop their values, so each picture starts from the
            // same data.
            layout->addWidget(new RankingWeightSlider("Time preference", "Prefer more class time in this window",
                                                      "sunrise.fill", [&] { return weight; }, [](double) {}, true));
            layout->addWidget(new PreferredTimeWindowEditor("Morning window", [&] { return start; }, [](qint64) {},
                                                            [&] { return end; }, [](qint64) {}, true));
            layout->addWidget(new TimeExclusionRow([&] { return sleep; }, [](const TimeExclusion&) {}, [] {},
                                                   TimeExclusionRow::mondayFirstWeekdays()));
            layout->addWidget(new TimeExclusionRow([&] { return unnamed; }, [](const TimeExclusion&) {}, [] {},
                                                   TimeExclusionRow::mondayFirstWeekdays()));
            layout->addWidget(new TimeExclusionRow([&] { return longLabel; }, [](const TimeExclusion&) {}, [] {},
                                                   TimeExclusionRow::mondayFirstWeekdays()));
            controls.resize(width, controls.sizeHint().height());
            controls.grab().save(folder + "/controls-" + suffix + ".png");
        }
    }
    defaults.remove("appDarkMode");
}

// Uses a wide window, where stretched fields or an off-centre title would show most clearly.
TEST(RankingScreensLayout, TitleCentredAndTimePickersCompactBesideACentredArrow)
{
    AlgorithmExplanationView page(AlgorithmExplanationFields{});
    page.resize(1180, 820);
    page.show();
    QApplication::processEvents();
    auto* title = page.findChild<QLabel*>("pageTitle");
    ASSERT_NE(title, nullptr);
    // The title's position is relative to its own parent, so its centre is mapped to the page
    // before comparing. A pixel of tolerance covers the rounding of integer centres.
    const QPoint centre = title->mapTo(&page, title->rect().center());
    EXPECT_NEAR(centre.x(), page.width() / 2, 1);

    PreferredTimeWindowEditor editor("Morning window", [] { return qint64(480); }, [](qint64) {},
                                     [] { return qint64(720); }, [](qint64) {}, true);
    editor.resize(1180, 200);
    editor.show();
    QApplication::processEvents();
    QWidget* from = editor.startPicker()->field();
    QWidget* arrow = editor.findChild<QWidget*>("rangeArrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_LT(from->width(), 200);  // compact, not stretched over the row
    EXPECT_LT(editor.startPicker()->mapTo(&editor, QPoint(0, 0)).x(), 40);  // at the leading edge
    // The field and the arrow may have different parents, so both centres are mapped to the editor
    // before their heights are compared.
    const int fieldCentre = from->mapTo(&editor, from->rect().center()).y();
    const int arrowCentre = arrow->mapTo(&editor, arrow->rect().center()).y();
    EXPECT_NEAR(arrowCentre, fieldCentre, 1);
}
