// The agenda's entries: identity and start minute.
#include <gtest/gtest.h>

#include "calendar/model/agenda_calendar_entry.h"
#include "calendar_fixtures.h"

using namespace calfixtures;

// Class and task get the same UUID on purpose, so only the prefix can keep their ids apart. The
// UUID part is upper case and has no braces.
TEST(AgendaCalendarEntry, IdentityKeepsClassesAndTasksApart)
{
    const QUuid shared = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    ScheduleEvent e = event(course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms")), nyTime(2026, 9, 14, 9, 5), 50);
    e.id = shared;
    TodoItem t = task(QStringLiteral("Essay"), nyTime(2026, 9, 14), 600, 660);
    t.id = shared;
    EXPECT_EQ(AgendaCalendarEntry::classMeeting(e).id(), QStringLiteral("class-0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(AgendaCalendarEntry::task(t).id(), QStringLiteral("task-0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

TEST(AgendaCalendarEntry, StartMinutesOnTheLocalClock)
{
    const ScheduleEvent e = event(course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms")), nyTime(2026, 9, 14, 9, 5), 50);
    const AgendaCalendarEntry entry = AgendaCalendarEntry::classMeeting(e);
    // 9:05 is 9 * 60 + 5 = 545. Halifax clocks show 10:05 at that instant, which gives 605.
    EXPECT_EQ(entry.startMinutes(), 545);
    // The same stored instant seen from one hour further east.
    EXPECT_EQ(entry.startMinutes(QTimeZone(QByteArrayLiteral("America/Halifax"))), 605);
    EXPECT_EQ(AgendaCalendarEntry::task(task(QStringLiteral("t"), nyTime(2026, 9, 14), 600, 660)).startMinutes(), 600);
    // A task made without times counts as starting at minute 0, while the one above keeps its own
    // start of 600.
    EXPECT_EQ(AgendaCalendarEntry::task(task(QStringLiteral("t"), nyTime(2026, 9, 14))).startMinutes(), 0);
}
