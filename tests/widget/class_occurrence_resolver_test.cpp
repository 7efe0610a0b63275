// Dated classes of the coming eight days and the status the widget shows at a moment.
#include <gtest/gtest.h>

#include "widget/class_occurrence_resolver.h"
#include "widget_fixtures.h"

using namespace tamberwidget;
using namespace widgettest;
using Kind = WidgetStatus::Kind;

namespace {

// Runs the meetings through real JSON text and the real decoder, so the cases see what a stored
// snapshot would give. The optional is dereferenced unchecked, so the meetings must be ones the
// decoder accepts. The course count is passed separately so that a case can make it disagree with
// the meetings.
WidgetScheduleSnapshot snapshotOf(const QJsonArray& meetings, int courseCount = 1)
{
    return *decodeWidgetSnapshot(QJsonDocument(snapshotJson(meetings, courseCount)).toJson());
}

// Weekday 1 is Sunday and 2 is Monday; start and end are minutes after midnight, so 540 is 09:00.
// They are 64 bits wide so that a case can pass a value no int holds. The default range covers the
// dates used below, which leaves only the cases with their own range to test its edges.
QJsonObject weekly(const QString& code, int weekday, qint64 start, qint64 end, const QDateTime& from = ny(2026, 1, 1),
                   const QDateTime& to = ny(2027, 12, 31))
{
    return meetingJson(code, code + " title", "Room", weekday, start, end, from, to, "blue");
}

}  // namespace

TEST(WidgetStatus, FollowsTheRulesInOrder)
{
    // 09:00 is minute 540, so a class 540–600 starts at this very moment and a class 480–540 ends
    // at it.
    const QDateTime mon9 = ny(2026, 12, 7, 9);  // a Monday
    struct Case {
        const char* name;
        WidgetScheduleSnapshot snapshot;
        QDateTime now;
        Kind kind;
        QString code;
        QDateTime start;
    };
    // A start counts as in class and an end does not: 480–540 at 09:00 is already over and gives
    // 14 December 08:00. The active range goes by calendar day, not by instant: a range ending on
    // 7 December at 00:00 still allows that day's 15:00 class, while one starting on 8 December at
    // noon excludes it. A course count of 0 gives NoSchedule even when meetings are present.
    const Case cases[] = {
        {"no timetable, meetings present", snapshotOf({weekly("A 1", 2, 600, 660)}, 0), mon9, Kind::NoSchedule, {}, {}},
        {"empty snapshot", WidgetScheduleSnapshot::empty(), mon9, Kind::NoSchedule, {}, {}},
        {"no timed classes", snapshotOf({}, 3), mon9, Kind::NoTimedClasses, {}, {}},
        {"at the start", snapshotOf({weekly("A 1", 2, 540, 600)}), mon9, Kind::InClass, "A 1", mon9},
        {"at the end: next week's", snapshotOf({weekly("A 1", 2, 480, 540)}), mon9, Kind::UpNext, "A 1",
         ny(2026, 12, 14, 8)},
        {"at the end, term over", snapshotOf({weekly("A 1", 2, 480, 540, ny(2026, 1, 1), ny(2026, 12, 7))}), mon9,
         Kind::NoUpcomingClasses, {}, {}},
        {"Monday 23:00 → next Monday", snapshotOf({weekly("A 1", 2, 540, 600)}), ny(2026, 12, 7, 23), Kind::UpNext,
         "A 1", ny(2026, 12, 14, 9)},
        {"Tuesday 08:00 → coming Monday", snapshotOf({weekly("A 1", 2, 540, 600)}), ny(2026, 12, 8, 8), Kind::UpNext,
         "A 1", ny(2026, 12, 14, 9)},
        {"active end today at midnight", snapshotOf({weekly("A 1", 2, 900, 960, ny(2026, 1, 1), ny(2026, 12, 7))}),
         mon9, Kind::UpNext, "A 1", ny(2026, 12, 7, 15)},
        {"active from tomorrow: not today", snapshotOf({weekly("A 1", 2, 900, 960, ny(2026, 12, 8, 12), ny(2026, 12, 13))}), mon9,
         Kind::NoUpcomingClasses, {}, {}},
        {"term more than a week ahead", snapshotOf({weekly("A 1", 2, 900, 960, ny(2026, 12, 16), ny(2027, 1, 1))}),
         mon9, Kind::NoUpcomingClasses, {}, {}},
        {"weekday 0 and 8", snapshotOf({weekly("A 1", 0, 600, 660), weekly("B 1", 8, 600, 660)}), mon9,
         Kind::NoUpcomingClasses, {}, {}},
        {"end before start: never in class, still next", snapshotOf({weekly("A 1", 2, 540, 500)}), mon9,
         Kind::UpNext, "A 1", ny(2026, 12, 14, 9)},
        {"wild minutes yield nothing", snapshotOf({weekly("A 1", 2, -9000000000000LL, 600)}), mon9,
         Kind::NoUpcomingClasses, {}, {}},
        {"equal starts: E before m", snapshotOf({weekly("MATH 1", 2, 540, 600), weekly("econ 1", 2, 540, 600)}), mon9,
         Kind::InClass, "econ 1", mon9},
        {"equal starts: 9 before 10", snapshotOf({weekly("CS 10", 2, 540, 600), weekly("CS 9", 2, 540, 600)}), mon9,
         Kind::InClass, "CS 9", mon9},
        {"earlier start wins", snapshotOf({weekly("B 1", 2, 500, 620), weekly("A 1", 2, 520, 620)}), mon9,
         Kind::InClass, "B 1", ny(2026, 12, 7, 8, 20)},
    };
    for (const Case& c : cases) {
        // The moment is passed in, so no case depends on the real clock.
        const WidgetStatus s = ClassOccurrenceResolver::status(c.snapshot, c.now);
        EXPECT_EQ(s.kind, c.kind) << c.name;
        // Only these two kinds carry an occurrence; the other kinds must leave it empty.
        if (c.kind == Kind::InClass || c.kind == Kind::UpNext) {
            // This has to be an assertion that stops the test, because the next lines dereference
            // the occurrence.
            ASSERT_TRUE(s.occurrence) << c.name;
            EXPECT_EQ(s.occurrence->meeting.courseCode, c.code) << c.name;
            EXPECT_EQ(s.occurrence->start, c.start) << c.name;
        } else {
            EXPECT_FALSE(s.occurrence) << c.name;
        }
    }
}

TEST(WidgetOccurrences, KeepTheWallClockOnDaylightSavingDays)
{
    // 2026-11-01 (clocks go back) and 2026-03-08 (clocks go forward) are Sundays in New York.
    const auto snapshot = snapshotOf({weekly("A 1", 1, 600, 660)});
    // Counting 600 minutes from midnight would miss 10:00 on both days: it gives 09:00 on 1
    // November, which has 25 hours, and 11:00 on 8 March, which has 23.
    for (const QDateTime& day : {ny(2026, 11, 1), ny(2026, 3, 8)}) {
        // A span of one day covers just the given date, so the weekly class appears once.
        const auto list = ClassOccurrenceResolver::occurrences(snapshot, day, 1);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].start, ny(day.date().year(), day.date().month(), day.date().day(), 10));
        EXPECT_EQ(list[0].end, ny(day.date().year(), day.date().month(), day.date().day(), 11));
    }
}

TEST(WidgetOccurrences, CoverEightDaysInOrder)
{
    // The span is Saturday 5 to Saturday 12 December, so each weekday of the fixture week falls in
    // it once.
    const auto list = ClassOccurrenceResolver::occurrences(fixtureWeek(), ny(2026, 12, 5, 12), 8);  // Saturday
    // Mon 7 … Fri 11 (term end): CPSC ×3, MATH ×2, ECON ×1; PHED's half is over.
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0].meeting.courseCode, "CPSC 035");
    EXPECT_EQ(list[0].start, ny(2026, 12, 7, 10));
    for (int i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1].start, list[i].start);
    // The order is CPSC on Monday, MATH on Tuesday, then CPSC at 10:00 and ECON at 13:30 on
    // Wednesday, which puts ECON at index 3.
    EXPECT_EQ(list[3].meeting.courseCode, "ECON 001");
}
