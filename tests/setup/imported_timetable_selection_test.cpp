// The selection model shared by manual entry and screenshot import.
#include <gtest/gtest.h>

#include "setup/imported_timetable_selection.h"
#include "setup_fixtures.h"

using namespace setupfixtures;

namespace {

// Writes each choice as course code, slash, section identifier, so one list comparison covers the
// course, the chosen section and the order.
QStringList codesOf(const QList<ScheduledCourseChoice>& choices)
{
    QStringList codes;
    for (const ScheduledCourseChoice& c : choices)
        codes.append(c.course.code + u'/' + c.option.id);
    return codes;
}

}  // namespace

// The map leads from a course's id to a section's id. Entries that fit no listed course, or name a
// section their course lacks, are dropped without affecting the rest. The course list decides how
// often a course comes back, so a single map entry can yield two choices.
TEST(ImportedTimetableSelection, ResolveKeepsKnownSectionsInCodeOrder)
{
    const Course math = course("MATH 027", "Linear Algebra", {option("M-01", {}), option("M-02", {})});
    const Course econ = course("ECON 001", "Introduction to Economics", {option("E-01", {})});
    const Course cpsc = course("CPSC 035", "Data Structures", {option("C-01", {})});
    // This pair tells number order from text order: compared as text without regard to case, "cpsc
    // 10" would come before "CPSC 9", because 1 sorts before 9.
    const Course nine = course("CPSC 9", "Nine", {option("N-01", {})});
    const Course ten = course("cpsc 10", "Ten", {option("T-01", {})});
    const QList<Course> courses{math, econ, cpsc, nine, ten};

    struct Case {
        const char* name;
        QHash<QString, QString> map;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty map", {}, {}},
        {"every course, code order",
         {{math.id(), "M-02"}, {econ.id(), "E-01"}, {cpsc.id(), "C-01"}},
         {"CPSC 035/C-01", "ECON 001/E-01", "MATH 027/M-02"}},
        {"unknown course ignored", {{"NOPE 001|Nothing", "X"}, {econ.id(), "E-01"}}, {"ECON 001/E-01"}},
        {"unknown section drops the course", {{math.id(), "E-01"}, {econ.id(), "E-01"}}, {"ECON 001/E-01"}},
        {"digits by value, case ignored", {{ten.id(), "T-01"}, {nine.id(), "N-01"}}, {"CPSC 9/N-01", "cpsc 10/T-01"}},
    };
    // In the unknown section case the id E-01 does exist, but in another course; a section is
    // looked up only among its own course's options.
    for (const Case& c : cases)
        EXPECT_EQ(codesOf(ImportedTimetableSelection::resolve(c.map, courses)), c.expected) << c.name;

    // A course listed twice comes back twice.
    EXPECT_EQ(codesOf(ImportedTimetableSelection::resolve({{econ.id(), "E-01"}}, {econ, econ})),
              (QStringList{"ECON 001/E-01", "ECON 001/E-01"}));
}

// Two meetings conflict when they share a weekday and at least one minute. Ending at the minute
// the other starts is allowed.
TEST(ImportedTimetableSelection, ConflictsAreStrictOverlapsOnOneWeekday)
{
    const auto choice = [](const Course& c) { return ScheduledCourseChoice{c, c.options.first()}; };
    // Runs from 600 to 675, that is 10:00 to 11:15. The next two start at 675, which only touches
    // it, and at 674, which overlaps by one minute.
    const Course a = oneMeetingCourse("AAAA 001", 2, 600, 675);
    const Course touching = oneMeetingCourse("BBBB 001", 2, 675, 750);
    const Course overlapping = oneMeetingCourse("CCCC 001", 2, 674, 750);
    const Course otherDay = oneMeetingCourse("DDDD 001", 3, 600, 675);
    const Course middle = oneMeetingCourse("EEEE 001", 4, 600, 675);
    // Lies wholly inside the first course's time, but ends at 650, before the overlapping course
    // starts at 674, so those two do not conflict with each other.
    const Course third = oneMeetingCourse("FFFF 001", 2, 640, 650);

    EXPECT_TRUE(ImportedTimetableSelection::conflictingCourseIDs({choice(a), choice(touching)}).isEmpty());
    EXPECT_EQ(ImportedTimetableSelection::conflictingCourseIDs({choice(a), choice(overlapping)}),
              (QSet<QString>{a.id(), overlapping.id()}));
    EXPECT_TRUE(ImportedTimetableSelection::conflictingCourseIDs({choice(a), choice(otherDay)}).isEmpty());
    EXPECT_TRUE(ImportedTimetableSelection::conflictingCourseIDs({choice(a)}).isEmpty());
    // The conflicting courses are first and last in the list, with a harmless one between them;
    // comparing neighbours only would miss the pair.
    EXPECT_EQ(ImportedTimetableSelection::conflictingCourseIDs({choice(a), choice(middle), choice(third)}),
              (QSet<QString>{a.id(), third.id()}));

    // Each course in a conflict with the codes of those it overlaps, in the choices' order.
    const QHash<QString, QStringList> partners =
        ImportedTimetableSelection::conflictPartners({choice(a), choice(overlapping), choice(middle), choice(third)});
    EXPECT_EQ(partners.value(a.id()), (QStringList{overlapping.code, third.code}));
    EXPECT_EQ(partners.value(overlapping.id()), QStringList{a.code});
    EXPECT_EQ(partners.value(third.id()), QStringList{a.code});
    // A course without a conflict has no entry at all, rather than an entry with an empty list.
    EXPECT_FALSE(partners.contains(middle.id()));
}

TEST(ImportedTimetableSelection, SummaryAndMenuTitle)
{
    struct Case {
        const char* name;
        QList<CourseMeeting> meetings;
        const char* expected;
    };
    // Meetings with the same start and end form one group, with its days joined by slashes in
    // weekday order. The finished groups are then sorted as text, which puts "Fri" before "Mon".
    // Whole hours lose their minutes: 780 is 13 * 60 and reads 1 PM, while 855 reads 2:15 PM. Day
    // numbers outside the week show as "?" but keep their numeric place.
    const Case cases[] = {
        {"groups by time, sorted as text",
         {meeting(2, 600, 650), meeting(3, 780, 855), meeting(4, 600, 650), meeting(6, 600, 650)},
         "Mon/Wed/Fri 10 AM\u201310:50 AM  \u2022  Tue 1 PM\u20132:15 PM"},
        {"text order, not week order", {meeting(2, 600, 650), meeting(6, 540, 590)},
         "Fri 9 AM\u20139:50 AM  \u2022  Mon 10 AM\u201310:50 AM"},
        {"weekday 0 first", {meeting(2, 600, 650), meeting(0, 600, 650)}, "?/Mon 10 AM\u201310:50 AM"},
        {"weekday 8 last", {meeting(8, 600, 650), meeting(2, 600, 650)}, "Mon/? 10 AM\u201310:50 AM"},
        {"a day twice is listed twice", {meeting(2, 600, 650), meeting(2, 600, 650)}, "Mon/Mon 10 AM\u201310:50 AM"},
        {"no meetings", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportedTimetableSelection::summary(option("X", c.meetings)), QString::fromUtf8(c.expected)) << c.name;

    // Only a truly empty instructor becomes "Instructor TBA". Two blanks are kept as they are,
    // unlike on the course detail page, where a blank name turns into "Staff".
    CourseOption o = option("X", {}, "", "01 \u00B7 Lab A");
    EXPECT_EQ(ImportedTimetableSelection::menuTitle(o), QString::fromUtf8("01 \u00B7 Lab A \u2014 Instructor TBA"));
    o.instructor = "  ";
    EXPECT_EQ(ImportedTimetableSelection::menuTitle(o), QString::fromUtf8("01 \u00B7 Lab A \u2014   "));
    o.instructor = "Keller,Anna";
    EXPECT_EQ(ImportedTimetableSelection::menuTitle(o), QString::fromUtf8("01 \u00B7 Lab A \u2014 Keller,Anna"));
}
