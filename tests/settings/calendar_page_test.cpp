/*
 * Builds the calendar settings page on local bindings, clicks its switches and checks that the
 * stored value, the row's detail text and the weekend note follow. The fields stay with the test
 * after the page is built, so it can read what the page wrote and also write from outside. The
 * steps build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "kit/settings_kit.h"
#include "settings/views/calendar_page.h"
#include "settings/views/settings_view.h"

namespace {

using BoolBinding = platform::Binding<bool>;

TEST(CalendarPage, SwitchesStoreAtOnceAndOnlyTheirOwnDetailsFollow)
{
    SettingsViewFields f;
    f.includesWeekends = BoolBinding::local(true);
    f.includesWeekendsInAgenda = BoolBinding::local(true);
    f.showsWeekSummary = BoolBinding::local(true);
    f.displaysCurrentTimeIndicator = BoolBinding::local(true);
    f.trimsEmptyCalendarHours = BoolBinding::local(true);
    f.dimsInactiveHalfTermCourses = BoolBinding::local(true);
    std::unique_ptr<QWidget> page(makeCalendarPage(f));
    page->show();
    auto* week = page->findChild<ToggleRow*>("weekendsInWeekRow");
    auto* agenda = page->findChild<ToggleRow*>("weekendsInAgendaRow");
    auto* note = page->findChild<QWidget*>("weekendNote");
    EXPECT_EQ(week->detailLabel()->text(), "Show all 7 days");
    EXPECT_EQ(agenda->detailLabel()->text(), "Show all 7 day tabs");
    // isHidden() tells whether the note itself was hidden, without depending on its parents being
    // on screen.
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(page->findChildren<SettingsDivider*>().size(), 5);

    QTest::mouseClick(week->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.includesWeekends.value());
    EXPECT_EQ(week->detailLabel()->text(), "Show 5 weekdays");
    EXPECT_TRUE(note->isHidden());
    // The two weekend switches are separate settings: turning off the week's leaves the agenda's
    // on, and the note hides all the same.
    EXPECT_TRUE(f.includesWeekendsInAgenda.value());

    QTest::mouseClick(agenda->toggle(), Qt::LeftButton);
    EXPECT_EQ(agenda->detailLabel()->text(), "Show 5 weekday tabs");
    EXPECT_TRUE(note->isHidden());

    // A write made elsewhere (a reset, a sync) shows at once.
    f.includesWeekends.set(true);
    EXPECT_TRUE(week->toggle()->isChecked());
    // The note returns while the agenda switch is still off, so it follows the week switch alone.
    EXPECT_FALSE(note->isHidden());

    auto* summary = page->findChild<ToggleRow*>("weekSummaryRow");
    QTest::mouseClick(summary->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.showsWeekSummary.value());
    EXPECT_EQ(summary->detailLabel()->text(), "Display the date range, event count, and hours");
}

}  // namespace
