// The kit's compact date control: the app's date text, Monday weeks, and what a pick reports.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/date_picker.h"

TEST(CompactDatePicker, WritesTheDayAsTheAppDoes)
{
    EXPECT_EQ(CompactDatePicker::dateText(QDate(2026, 12, 14)), "Dec 14, 2026");
    EXPECT_EQ(CompactDatePicker::dateText(QDate(2026, 12, 14), QLocale(QLocale::German, QLocale::Germany)), "14. Dez. 2026");
    EXPECT_EQ(CompactDatePicker::dateText(QDate()), "");
}

TEST(CompactDatePicker, CalendarStartsOnMondayAndReportsOnlyPicks)
{
    CompactDatePicker picker(QStringLiteral("Due"));
    QSignalSpy picked(&picker, &CompactDatePicker::picked);
    picker.setDate(QDate(2026, 12, 14));
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(picker.accessibleName(), "Due");
    EXPECT_EQ(picker.accessibleDescription(), "Dec 14, 2026");
    picker.show();

    // Return opens the calendar on the shown day; a week there begins on Monday.
    picker.setFocus();
    QTest::keyClick(&picker, Qt::Key_Return);
    ASSERT_TRUE(picker.calendar());
    EXPECT_EQ(picker.calendar()->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(picker.calendar()->selectedDate(), QDate(2026, 12, 14));

    // Picking the shown day closes the calendar and reports nothing; another day is reported once.
    picker.pick(QDate(2026, 12, 14));
    QApplication::processEvents();
    EXPECT_FALSE(picker.calendar());
    EXPECT_EQ(picked.count(), 0);
    picker.openCalendar();
    ASSERT_TRUE(picker.calendar());
    emit picker.calendar()->activated(QDate(2027, 1, 4));
    QApplication::processEvents();
    EXPECT_FALSE(picker.calendar());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toDate(), QDate(2027, 1, 4));
    EXPECT_EQ(picker.date(), QDate(2027, 1, 4));
    EXPECT_EQ(picker.accessibleDescription(), "Jan 4, 2027");
}

// The calendar's cells read as bare day numbers: the day the arrows reach is said in full.
TEST(CompactDatePicker, ArrowsInTheCalendarSayTheDayInFull)
{
    CompactDatePicker picker(QStringLiteral("Due"));
    picker.setDate(QDate(2026, 12, 14));
    picker.show();
    picker.openCalendar();
    ASSERT_TRUE(picker.calendar());
    const auto said = [&] {
        auto* status = picker.calendar()->window()->findChild<QLabel*>(QStringLiteral("kitAnnouncement"));
        return status ? status->text() : QString();
    };
    EXPECT_EQ(said(), "Monday, December 14, 2026");
    auto* grid = picker.calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_TRUE(grid);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(picker.calendar()->selectedDate(), QDate(2026, 12, 15));
    EXPECT_EQ(said(), "Tuesday, December 15, 2026");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(said(), "Tuesday, December 22, 2026");
}
