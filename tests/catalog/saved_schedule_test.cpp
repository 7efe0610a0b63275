/*
 * Covers the way of a timetable from stored text to events on a calendar. Stored references are
 * decoded from JSON, resolved against a catalog into courses with their chosen sections, and then
 * placed in a week that starts on Monday. Decoding and resolving are both all or nothing, and
 * storing sets aside an old text that fails either step. The event tests fix the wall-clock time
 * in New York, including the weeks when the clocks change. All of them draw on one small catalog
 * built below.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "catalog/saved_schedule.h"
#include "catalog/schedule_event.h"
#include "platform/defaults/user_defaults.h"
#include "support/fixtures.h"

using testsupport::nyTime;

namespace {

// Weekdays count from 1 for Sunday to 7 for Saturday, and times are minutes after midnight:
// meeting(2, 540, 615) is Monday 9:00 to 10:15.
CourseMeeting meeting(int weekday, int start, int end)
{
    return CourseMeeting{weekday, start, end, QStringLiteral("01"), QStringLiteral("Science Center 101")};
}

// Two small courses; one shares its code with another title.
QHash<QString, Course> fixtureCatalog()
{
    // The first section meets Monday and Wednesday at 9:00 and Thursday from 13:30 (810) to 16:30
    // (990). Its identifier has a plus sign and spaces, which must pass through the stored text
    // unchanged.
    const Course cs{QStringLiteral("CPSC"), QStringLiteral("CPSC 035"), QStringLiteral("Data Structures and Algorithms"),
                    QStringLiteral("Computer Science"), QStringLiteral("cpu"), CourseAccent::blue,
                    {CourseOption{QStringLiteral("CPSC 035-01+Lab A"), QStringLiteral("01 · Lab A"), QStringLiteral("Doe,Jane"),
                                  {meeting(2, 540, 615), meeting(4, 540, 615), meeting(5, 810, 990)}},
                     CourseOption{QStringLiteral("CPSC 035-02"), QStringLiteral("02"), QString(), {meeting(3, 600, 675)}}}};
    // Sunday is listed before Saturday, though it comes later in a week that starts on Monday; the
    // event tests use this to tell list order from calendar order.
    const Course econ{QStringLiteral("ECON"), QStringLiteral("ECON 001"), QStringLiteral("Introduction to Economics"),
                      QStringLiteral("Economics"), QStringLiteral("chart"), CourseAccent::gold,
                      {CourseOption{QStringLiteral("ECON 001-01"), QStringLiteral("01"), QStringLiteral("Roe,Ann"),
                                    {meeting(1, 600, 660), meeting(7, 60, 120)}}}};
    // The slash in the title exercises the JSON escaping, and the empty meeting list a choice that
    // yields no events.
    const Course econOther{QStringLiteral("ECON"), QStringLiteral("ECON 001"), QStringLiteral("Economics/Finance Lab"),
                           QStringLiteral("Economics"), QStringLiteral("chart"), CourseAccent::teal,
                           {CourseOption{QStringLiteral("ECON 001-L1"), QStringLiteral("L1"), QString(), {}}}};
    // Keyed by identifier, because both economics courses have the code ECON 001 and would collide
    // under it.
    return {{cs.id(), cs}, {econ.id(), econ}, {econOther.id(), econOther}};
}

// The key must match a fixture course exactly: value() gives an empty course for an unknown one,
// and at() then has no section to return. The choice holds its own copies, so the temporary
// catalog may go away.
ScheduledCourseChoice choice(const QString& courseID, int optionIndex)
{
    const Course course = fixtureCatalog().value(courseID);
    return {course, course.options.at(optionIndex)};
}

}  // namespace

// One malformed reference rejects the whole text, even after a good one. Unknown keys, a different
// key order and extra whitespace are accepted, and an empty list is a valid timetable with no
// choices.
TEST(SavedScheduleTest, DecodeAcceptsOnlyTheWholeShape)
{
    const struct {
        const char* text;
        int references;  // −1: does not decode
    } cases[] = {
        {"", -1},
        {"not json", -1},
        {"[]", -1},
        {"{}", -1},
        {R"({"choices":{}})", -1},
        {R"({"choices":[{"courseID":"A|B"}]})", -1},
        {R"({"choices":[{"courseID":"A|B","optionID":7}]})", -1},
        {R"({"choices":[{"courseID":"A|B","optionID":"A-01"},{"courseID":"C|D"}]})", -1},
        {R"({"choices":[1]})", -1},
        {R"({"choices":[]})", 0},
        {R"({"choices":[{"optionID":"A-01","extra":[1,2],"courseID":"A|B"}],"version":3})", 1},
        {" {\n \"choices\" : [ { \"courseID\" : \"A|B\" , \"optionID\" : \"A-01\" } ] }\n", 1},
    };
    for (const auto& c : cases) {
        const auto decoded = SavedSchedule::decode(QString::fromUtf8(c.text));
        // Mapping failure to −1 keeps it apart from an empty list, which decodes with 0
        // references.
        EXPECT_EQ(decoded ? int(decoded->choices.size()) : -1, c.references) << c.text;
    }
}

// References resolve only if each course key exists exactly as written and the section belongs to
// that very course. An empty list gives nullopt instead of an empty result, although it decodes.
// Duplicates are not merged, so a result always has as many choices as there were references.
TEST(SavedScheduleTest, ResolveIsAllOrNothing)
{
    const auto catalog = fixtureCatalog();
    const QString cs = QStringLiteral("CPSC 035|Data Structures and Algorithms");
    const QString econ = QStringLiteral("ECON 001|Introduction to Economics");
    using Ref = SavedSchedule::ChoiceReference;
    const struct {
        const char* name;
        QList<Ref> refs;
        int resolved;  // −1: nullopt
    } cases[] = {
        {"empty", {}, -1},
        {"valid", {{cs, QStringLiteral("CPSC 035-02")}, {econ, QStringLiteral("ECON 001-01")}}, 2},
        {"second section gone", {{cs, QStringLiteral("CPSC 035-02")}, {econ, QStringLiteral("ECON 001-09")}}, -1},
        {"course gone", {{QStringLiteral("CPSC 099|Gone"), QStringLiteral("CPSC 099-01")}}, -1},
        {"section of another course", {{econ, QStringLiteral("CPSC 035-02")}}, -1},
        {"key is not trimmed", {{cs + u' ', QStringLiteral("CPSC 035-02")}}, -1},
        {"duplicates stay", {{cs, QStringLiteral("CPSC 035-02")}, {cs, QStringLiteral("CPSC 035-02")}}, 2},
    };
    for (const auto& c : cases) {
        // Built straight from references, without going through JSON, so a failure here lies in
        // the resolving.
        const auto resolved = SavedSchedule{c.refs}.resolvedChoices(catalog);
        EXPECT_EQ(resolved ? int(resolved->size()) : -1, c.resolved) << c.name;
    }
}

TEST(SavedScheduleTest, EncodeWritesTheSharedShapeAndReadsBack)
{
    const QList<ScheduledCourseChoice> choices = {
        choice(QStringLiteral("ECON 001|Economics/Finance Lab"), 0),
        choice(QStringLiteral("CPSC 035|Data Structures and Algorithms"), 0),
    };
    const QString text = SavedSchedule::encode(choices);
    // The literal text is compared because its shape is shared: no whitespace, courseID before
    // optionID, choices in the given order and each slash written as \/.
    EXPECT_EQ(text, QStringLiteral(R"({"choices":[{"courseID":"ECON 001|Economics\/Finance Lab","optionID":"ECON 001-L1"},)"
                                   R"({"courseID":"CPSC 035|Data Structures and Algorithms","optionID":"CPSC 035-01+Lab A"}]})"));
    // This text decodes again, but to a timetable that does not resolve.
    EXPECT_EQ(SavedSchedule::encode({}), QStringLiteral(R"({"choices":[]})"));

    const auto resolved = SavedSchedule::decode(text)->resolvedChoices(fixtureCatalog());
    ASSERT_TRUE(resolved.has_value());
    ASSERT_EQ(resolved->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((*resolved)[i].course, choices[i].course);
        EXPECT_EQ((*resolved)[i].option, choices[i].option);
        EXPECT_EQ((*resolved)[i].id(), choices[i].id());
    }
    // The course identifier, a bar and the section identifier; two sections of one course
    // therefore differ.
    EXPECT_EQ(choices[1].id(), QStringLiteral("CPSC 035|Data Structures and Algorithms|CPSC 035-01+Lab A"));
}

// Storing always writes the new timetable. The old text is copied to the unreadable key first when
// it fails to decode or to resolve against the given catalog, so a timetable from another catalog
// is not lost.
TEST(SavedScheduleTest, StoreKeepsAnUnreadableTimetable)
{
    testsupport::TempDefaults temp;
    auto& store = temp.store();
    const QString key = QStringLiteral("savedSchedule");
    const auto catalog = fixtureCatalog();
    const QList<ScheduledCourseChoice> choices = {choice(QStringLiteral("CPSC 035|Data Structures and Algorithms"), 1)};

    // A readable timetable is simply replaced.
    store.set(key, SavedSchedule::encode({choice(QStringLiteral("ECON 001|Introduction to Economics"), 0)}));
    SavedSchedule::store(store, key, choices, catalog);
    EXPECT_EQ(store.string(key), SavedSchedule::encode(choices));
    // The replaced text was readable, so no copy is made. This has to be checked before the loop
    // below fills that key.
    EXPECT_FALSE(store.contains(platform::UserDefaults::unreadableKey(key)));

    // Text that does not decode, or names sections this catalog lacks, is kept before the write.
    for (const QString& old : {QStringLiteral("{\"choices\":[{\"courseID\":1}]}"),
                               QStringLiteral(R"({"choices":[{"courseID":"X|Y","optionID":"X-01"}]})")}) {
        store.set(key, old);
        SavedSchedule::store(store, key, choices, catalog);
        EXPECT_EQ(store.string(key), SavedSchedule::encode(choices));
        // The old text is kept character for character. In the second round the key still holds
        // the first round's text, so the check also shows that a newer unreadable text takes its
        // place.
        EXPECT_EQ(store.string(platform::UserDefaults::unreadableKey(key)), old);
    }
}

// Sunday closes the week, so it goes back six days: September 20 belongs to the week of September
// 14. The step has to be made in dates, not elapsed hours: going back 6 days and 12 hours from
// noon on November 1 would land at 01:00 on October 26, because the clocks changed in between.
TEST(ScheduleEventTest, MondayStartingWeek)
{
    const struct {
        QDateTime at;
        QDateTime monday;
    } cases[] = {
        {nyTime(2026, 9, 16, 14, 30), nyTime(2026, 9, 14)},  // Wednesday
        {nyTime(2026, 9, 20, 23, 0), nyTime(2026, 9, 14)},   // Sunday ends the week
        {nyTime(2026, 9, 14, 23, 59), nyTime(2026, 9, 14)},  // Monday late
        {nyTime(2026, 9, 14, 0, 0), nyTime(2026, 9, 14)},
        {nyTime(2026, 9, 19, 8, 0), nyTime(2026, 9, 14)},    // Saturday
        {nyTime(2026, 11, 1, 12, 0), nyTime(2026, 10, 26)},  // the Sunday clocks go back
        {nyTime(2026, 11, 4, 9, 0), nyTime(2026, 11, 2)},    // the week after
        {nyTime(2027, 3, 14, 3, 30), nyTime(2027, 3, 8)},    // the Sunday clocks go forward
    };
    for (const auto& c : cases) {
        const QDateTime monday = mondayStartingWeek(c.at, testsupport::newYork());
        EXPECT_EQ(monday, c.monday) << c.at.toString(Qt::ISODate).toStdString();
        // Comparing two QDateTime values compares instants, so the local midnight is checked
        // separately.
        EXPECT_EQ(monday.toTimeZone(testsupport::newYork()).time(), QTime(0, 0));
    }
    // The day is that of the zone asked for: 02:00 UTC on a Tuesday is still Monday in New York.
    const QDateTime utc(QDate(2026, 9, 15), QTime(2, 0), QTimeZone::utc());
    // The instant is 22:00 on September 14 in New York.
    EXPECT_EQ(mondayStartingWeek(utc, testsupport::newYork()), nyTime(2026, 9, 14));
    // In UTC it is Tuesday the 15th. The Monday has the same date, but its midnight is that of
    // UTC, four hours before New York's.
    EXPECT_EQ(mondayStartingWeek(utc, QTimeZone::utc()), QDateTime(QDate(2026, 9, 14), QTime(0, 0), QTimeZone::utc()));
}

// Events follow the order of the choices and of the meetings within each, not the calendar. The
// day offsets from Monday fit (weekday + 5) % 7: Monday 2 gives 0, Thursday 5 gives 3, Saturday 7
// gives 5 and Sunday 1 gives 6.
TEST(ScheduleEventTest, MeetingsLandOnTheirDaysInOrder)
{
    const QList<ScheduledCourseChoice> choices = {
        choice(QStringLiteral("CPSC 035|Data Structures and Algorithms"), 0),
        choice(QStringLiteral("ECON 001|Economics/Finance Lab"), 0),  // no meetings
        choice(QStringLiteral("ECON 001|Introduction to Economics"), 0),
    };
    const QDateTime monday = nyTime(2026, 9, 14);
    const auto events = makeScheduleEvents(choices, monday, testsupport::newYork());
    // Three meetings, none for the lab and two more; a choice without meetings adds no
    // placeholder.
    ASSERT_EQ(events.size(), 5);
    // The last two are Sunday the 20th and then Saturday the 19th, as the course lists them.
    const QDateTime expected[] = {nyTime(2026, 9, 14, 9, 0), nyTime(2026, 9, 16, 9, 0), nyTime(2026, 9, 17, 13, 30),
                                  nyTime(2026, 9, 20, 10, 0), nyTime(2026, 9, 19, 1, 0)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(events[i].start, expected[i]) << i;
    EXPECT_EQ(events[0].durationMinutes, 75);
    EXPECT_EQ(events[0].end(), nyTime(2026, 9, 14, 10, 15));
    EXPECT_EQ(events[3].course.title, QStringLiteral("Introduction to Economics"));
    EXPECT_EQ(events[3].meeting.weekday, 1);  // Sunday is the last day of the week

    const auto again = makeScheduleEvents(choices, monday, testsupport::newYork());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(again[i].start, events[i].start);
        // Identifiers are new at each call, so they cannot be used to recognise an event after the
        // list is rebuilt.
        EXPECT_NE(again[i].id, events[i].id);
    }
    EXPECT_TRUE(makeScheduleEvents({}, monday, testsupport::newYork()).isEmpty());
}

// Bad values are placed as they come, not dropped or corrected, so the number of events still
// equals the number of meetings. The section here is not among the course's own; only the section
// in the choice supplies the meetings.
TEST(ScheduleEventTest, OutOfRangeWeekdaysAndReversedTimes)
{
    Course course = fixtureCatalog().value(QStringLiteral("CPSC 035|Data Structures and Algorithms"));
    CourseOption option{QStringLiteral("X-01"), QStringLiteral("01"), QString(),
                        {meeting(0, 600, 660), meeting(7, 600, 660), meeting(8, 600, 660), meeting(-1, 600, 660),
                         meeting(-6, 600, 660), meeting(2, 700, 640)}};
    const auto events = makeScheduleEvents({{course, option}}, nyTime(2026, 9, 14), testsupport::newYork());
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(events[0].start.date(), QDate(2026, 9, 19));  // 0 → Saturday
    EXPECT_EQ(events[1].start.date(), QDate(2026, 9, 19));  // 7 → Saturday
    EXPECT_EQ(events[2].start.date(), QDate(2026, 9, 20));  // 8 → Sunday
    EXPECT_EQ(events[3].start.date(), QDate(2026, 9, 18));  // −1 → Friday
    // The remainder keeps the sign in C++: (−6 + 5) % 7 is −1, which steps back from Monday
    // instead of wrapping to Sunday.
    EXPECT_EQ(events[4].start.date(), QDate(2026, 9, 13));  // −6 → the day before Monday
    // 640 − 700, with the sign kept.
    EXPECT_EQ(events[5].durationMinutes, -60);
}

TEST(ScheduleEventTest, DaylightSavingDayKeepsTheWallClockTime)
{
    // The week of Sunday 2026-11-01, when New York's clocks go back an hour at 02:00. Midnight
    // plus elapsed minutes would show the Sunday 10:00 class at 09:00.
    const Course econ = fixtureCatalog().value(QStringLiteral("ECON 001|Introduction to Economics"));
    const auto events = makeScheduleEvents({{econ, econ.options[0]}}, nyTime(2026, 10, 26), testsupport::newYork());
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].start, nyTime(2026, 11, 1, 10, 0));
    EXPECT_EQ(events[0].start.toTimeZone(testsupport::newYork()).time(), QTime(10, 0));
    // The end lies 60 minutes after the start, both past the change, so the clock shows a full
    // hour.
    EXPECT_EQ(events[0].end().toTimeZone(testsupport::newYork()).time(), QTime(11, 0));

    // Spring forward: a class inside the skipped hour moves to the first minute that exists.
    Course night = econ;
    // 150 minutes is 02:30, which does not exist on March 14, 2027, when the clocks jump from
    // 02:00 to 03:00. The start becomes 03:00, not 03:30.
    CourseOption early{QStringLiteral("N-01"), QStringLiteral("01"), QString(), {meeting(1, 150, 210), meeting(1, 600, 660)}};
    const auto spring = makeScheduleEvents({{night, early}}, nyTime(2027, 3, 8), testsupport::newYork());
    ASSERT_EQ(spring.size(), 2);
    EXPECT_EQ(spring[0].start.toTimeZone(testsupport::newYork()).time(), QTime(3, 0));
    // A later class on the same day keeps its time, so the shift does not carry over.
    EXPECT_EQ(spring[1].start.toTimeZone(testsupport::newYork()).time(), QTime(10, 0));
}

// Sections that meet at the same weekday and start share one placed time; each meeting still gets
// its own event, identifier and duration, in choice order.
TEST(ScheduleEventTest, MeetingsAtTheSameTimeEachGetTheirOwnEvent)
{
    Course course = fixtureCatalog().value(QStringLiteral("CPSC 035|Data Structures and Algorithms"));
    // The lecture and the lab use the same two slots in opposite order, so taking a placed time by
    // position instead of by weekday and start would swap the days.
    const CourseOption lecture{QStringLiteral("L-01"), QStringLiteral("01"), QString(),
                               {meeting(1, 600, 660), meeting(3, 540, 600)}};
    const CourseOption lab{QStringLiteral("B-01"), QStringLiteral("01"), QString(),
                           {meeting(3, 540, 700), meeting(1, 600, 630)}};
    // The week of the November change: Sunday 10:00 stays 10:00 on the clock.
    const auto events = makeScheduleEvents({{course, lecture}, {course, lab}}, nyTime(2026, 10, 26),
                                           testsupport::newYork());
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].start, nyTime(2026, 11, 1, 10, 0));
    EXPECT_EQ(events[1].start, nyTime(2026, 10, 27, 9, 0));
    EXPECT_EQ(events[2].start, events[1].start);
    EXPECT_EQ(events[3].start, events[0].start);
    // The third event shares the lecture's Tuesday 9:00 but has to carry the lab's own section.
    EXPECT_EQ(events[2].option.id, QStringLiteral("B-01"));
    // 700 − 540, against 60 for the lecture in the same slot: the start may be shared, the length
    // may not.
    EXPECT_EQ(events[2].durationMinutes, 160);
    EXPECT_EQ(events[3].durationMinutes, 30);
    const QSet<QUuid> ids = {events[0].id, events[1].id, events[2].id, events[3].id};
    // The set drops repeats, so four entries mean four different identifiers.
    EXPECT_EQ(ids.size(), 4);
}
