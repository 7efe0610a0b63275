// The compiled-in offering and rating snapshot: their size and shape, the records other parts of
// the program name, and the rules every record keeps. Everything is read from the built tables,
// never from the source files.
#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>

#include "catalog/course_catalog.h"
#include "catalog/course_search_engine.h"
#include "platform/foundation/text.h"

namespace {

// Callers take begin and end from separate calls, so this hands out a reference to one list and
// not a copy.
const QList<Course>& all() { return CourseCatalog::courses(); }

// The key joins code and title, as in "CPSC 035|Data Structures and Algorithms", because a code
// alone can belong to two courses. The result points into the catalog's index and is null for an
// unknown pair, so tests assert it before they use it.
const Course* findCourse(const QString& code, const QString& title)
{
    const auto& byID = CourseCatalog::coursesByID();
    auto it = byID.constFind(code + u'|' + title);
    return it == byID.constEnd() ? nullptr : &*it;
}

// Returns copies in stored order: two for a repeated code, none for an unknown one.
QList<Course> coursesWithCode(const QString& code)
{
    QList<Course> out;
    for (const Course& c : all())
        if (c.code == code)
            out.append(c);
    return out;
}

// The parts an option id bundles: the section, then each component label.
QStringList partsOf(const Course& course, const CourseOption& option)
{
    // For "CPSC 035-01+Lab A" the eight characters of the code and the hyphen are skipped, and
    // "01+Lab A" splits into "01" and "Lab A". The section is first, so the number of components
    // is the size less one. This relies on the id starting with the course's own code, which
    // OptionAndMeetingConventions asserts.
    return option.id.mid(course.code.size() + 1).split(u'+');
}

// Leaves the location empty, so the result equals a catalog meeting only after withoutLocations
// has cleared that one as well.
CourseMeeting meeting(int weekday, int start, int end, const char* label)
{
    return CourseMeeting{weekday, start, end, QString::fromUtf8(label), {}};
}

// Meetings without their locations, which the worked records leave open.
QList<CourseMeeting> withoutLocations(QList<CourseMeeting> meetings)
{
    // The list is taken by value, so clearing the locations never touches the catalog.
    for (CourseMeeting& m : meetings)
        m.location.clear();
    return meetings;
}

template <typename K>
std::map<K, int> histogram(const QList<K>& values)
{
    // An ordered map keeps its keys ascending, which lets a test compare it with a braced list and
    // lets the ranking of lengths start from a known order.
    std::map<K, int> h;
    for (const K& v : values)
        ++h[v];
    return h;
}

}  // namespace

TEST(CatalogData, SubjectsCarryTheirNamesIconsAccentsAndCounts)
{
    struct Subject {
        const char* code;
        const char* name;
        const char* icon;
        CourseAccent accent;
        int courses;
        int options;
    };
    using A = CourseAccent;
    // The course counts in these rows add up to 439 and the option counts to 644, the totals that
    // SizeAndDistributions expects, so a changed row needs those numbers changed too. The accents
    // run through the same eight colours again and again in code order.
    const Subject subjects[] = {
        {"ANCH", "Ancient History", "book.closed.fill", A::coral, 1, 1},
        {"ANTH", "Anthropology", "book.closed.fill", A::blue, 7, 7},
        {"ARAB", "Arabic", "character.bubble.fill", A::green, 5, 5},
        {"ARTH", "Art History", "paintpalette.fill", A::plum, 8, 9},
        {"ARTT", "Studio Art", "paintpalette.fill", A::gold, 9, 11},
        {"ASAM", "Asian American Studies", "book.closed.fill", A::teal, 2, 2},
        {"ASLG", "American Sign Language", "character.bubble.fill", A::indigo, 2, 3},
        {"ASTR", "Astronomy", "atom", A::rose, 3, 6},
        {"BIOL", "Biology", "leaf.fill", A::coral, 11, 21},
        {"BLST", "Black Studies", "book.closed.fill", A::blue, 7, 7},
        {"CHEM", "Chemistry", "atom", A::green, 9, 31},
        {"CHIN", "Chinese", "character.bubble.fill", A::plum, 7, 11},
        {"CLST", "Classics", "book.closed.fill", A::gold, 3, 3},
        {"COGS", "Cognitive Science", "book.closed.fill", A::teal, 1, 1},
        {"CPSC", "Computer Science", "desktopcomputer", A::indigo, 12, 35},
        {"DANC", "Dance", "figure.dance", A::rose, 40, 55},
        {"ECON", "Economics", "chart.line.uptrend.xyaxis", A::coral, 15, 27},
        {"EDUC", "Educational Studies", "graduationcap.fill", A::blue, 10, 11},
        {"ENGL", "English Literature", "book.closed.fill", A::green, 27, 34},
        {"ENGR", "Engineering", "gearshape.2.fill", A::plum, 12, 25},
        {"ENVS", "Environmental Studies", "leaf.fill", A::gold, 19, 20},
        {"FMST", "Film and Media Studies", "film.fill", A::teal, 8, 8},
        {"FREN", "French and Francophone Studies", "character.bubble.fill", A::indigo, 9, 10},
        {"GLBL", "Global Studies", "book.closed.fill", A::rose, 4, 5},
        {"GMST", "German Studies", "character.bubble.fill", A::coral, 4, 4},
        {"GREK", "Greek", "character.bubble.fill", A::blue, 2, 2},
        {"GSST", "Gender and Sexuality Studies", "book.closed.fill", A::green, 2, 2},
        {"HIST", "History", "book.closed.fill", A::plum, 12, 12},
        {"JPNS", "Japanese", "character.bubble.fill", A::gold, 6, 9},
        {"LALS", "Latin American and Latino Studies", "book.closed.fill", A::teal, 2, 2},
        {"LATN", "Latin", "character.bubble.fill", A::indigo, 2, 2},
        {"LING", "Linguistics", "character.bubble.fill", A::rose, 13, 16},
        {"LITR", "Literature", "book.closed.fill", A::coral, 7, 7},
        {"MATH", "Mathematics", "function", A::blue, 14, 49},
        {"MUSI", "Music", "music.note", A::green, 20, 37},
        {"PEAC", "Peace and Conflict Studies", "book.closed.fill", A::plum, 5, 5},
        {"PHED", "Physical Education", "figure.run", A::gold, 27, 36},
        {"PHIL", "Philosophy", "book.closed.fill", A::teal, 12, 12},
        {"PHYS", "Physics", "atom", A::indigo, 9, 21},
        {"POLS", "Political Science", "building.columns.fill", A::rose, 14, 15},
        {"PSYC", "Psychology", "brain.head.profile.fill", A::coral, 14, 16},
        {"RELG", "Religion", "book.closed.fill", A::blue, 8, 8},
        {"RUSS", "Russian", "character.bubble.fill", A::green, 4, 4},
        {"SOAN", "Sociology and Anthropology", "book.closed.fill", A::plum, 4, 4},
        {"SOCI", "Sociology", "book.closed.fill", A::gold, 5, 5},
        {"SPAN", "Spanish", "character.bubble.fill", A::teal, 10, 13},
        {"STAT", "Statistics", "chart.bar.fill", A::indigo, 4, 6},
        {"THEA", "Theater", "theatermasks.fill", A::rose, 8, 9},
    };
    QMap<QString, QList<Course>> bySubject;
    for (const Course& c : all())
        bySubject[c.subjectCode].append(c);
    // The loop below looks only at subjects in the table. Requiring 48 groups for 48 rows also
    // catches a subject in the data that the table does not list.
    ASSERT_EQ(bySubject.size(), 48);
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.code);
        // value() gives an empty list for a missing subject, so the size check reports it. The
        // const reference keeps that temporary alive for the rest of the loop body.
        const QList<Course>& group = bySubject.value(QString::fromLatin1(s.code));
        EXPECT_EQ(group.size(), s.courses);
        int options = 0;
        for (const Course& c : group) {
            options += int(c.options.size());
            EXPECT_EQ(c.department, QString::fromUtf8(s.name));
            EXPECT_EQ(c.icon, QString::fromUtf8(s.icon));
            EXPECT_EQ(c.accent, s.accent);
        }
        EXPECT_EQ(options, s.options);
    }
}

TEST(CatalogData, SizeAndDistributions)
{
    QSet<QString> optionIDs, keys, codes;
    QList<int> optionsPerCourse, meetingsPerOption, componentsPerOption;
    int meetings = 0, componentCourses = 0, unsuffixedCodes = 0;
    for (const Course& c : all()) {
        keys.insert(c.id());
        // Counts each distinct code once, so this has to run before the code is added to the set
        // below. "CPSC 035" counts; "PHED 011B" ends in a letter and does not.
        if (!codes.contains(c.code) && !c.code.contains(QRegularExpression(QStringLiteral("[A-Z]$"))))
            ++unsuffixedCodes;
        codes.insert(c.code);
        optionsPerCourse.append(int(c.options.size()));
        int withComponents = 0;
        for (const CourseOption& o : c.options) {
            optionIDs.insert(o.id);
            meetings += int(o.meetings.size());
            meetingsPerOption.append(int(o.meetings.size()));
            // The first part is the section, so "01+Lab A" has one component and a plain "01" has
            // none.
            const int components = int(partsOf(c, o).size()) - 1;
            componentsPerOption.append(components);
            withComponents += components > 0;
        }
        // A course either bundles components into every choice or into none.
        EXPECT_TRUE(withComponents == 0 || withComponents == c.options.size()) << qPrintable(c.code);
        componentCourses += withComponents > 0;
    }
    // Several totals check one another. As many keys as courses means that no id repeats, and 435
    // codes are four fewer because four codes occur twice.
    EXPECT_EQ(all().size(), 439);
    EXPECT_EQ(optionIDs.size(), 644);
    EXPECT_EQ(meetings, 1494);
    EXPECT_EQ(keys.size(), 439);
    EXPECT_EQ(codes.size(), 435);
    EXPECT_EQ(unsuffixedCodes, 302);
    EXPECT_EQ(componentCourses, 68);
    // The counts of each histogram must agree with the totals: 349 × 1 + 60 × 2 and so on up to 1
    // × 23 gives 644 options. That equals the number of distinct option ids, so no two options
    // share one. In the same way the next histogram adds up to 1494 meetings.
    EXPECT_EQ(histogram(optionsPerCourse),
              (std::map<int, int>{{1, 349}, {2, 60}, {3, 3}, {4, 15}, {5, 4}, {6, 3}, {7, 1}, {8, 1}, {12, 1}, {18, 1}, {23, 1}}));
    EXPECT_EQ(histogram(meetingsPerOption), (std::map<int, int>{{1, 149}, {2, 274}, {3, 130}, {4, 49}, {5, 41}, {6, 1}}));
    EXPECT_EQ(histogram(componentsPerOption), (std::map<int, int>{{0, 464}, {1, 170}, {2, 10}}));

    // Exactly four codes repeat, each under two titles.
    QMap<QString, int> perCode;
    for (const Course& c : all())
        ++perCode[c.code];
    QStringList repeated;
    // QMap iterates in key order, so the repeated codes come out sorted and can be compared with a
    // fixed list.
    for (auto it = perCode.cbegin(); it != perCode.cend(); ++it)
        if (it.value() > 1) {
            EXPECT_EQ(it.value(), 2);
            repeated.append(it.key());
        }
    EXPECT_EQ(repeated, (QStringList{"EDUC 001C", "PHED 002B", "PHED 011A", "PHED 011B"}));
}

TEST(CatalogData, CodesTitlesAndStoredOrder)
{
    // Four capitals, a space, three digits and up to two letters, so "DANC 051BP" passes. The
    // subject check below relies on the first four characters being the subject.
    static const QRegularExpression code(QStringLiteral("^[A-Z]{4} [0-9]{3}[A-Z]{0,2}$"));
    QStringList halfTermTitles;
    for (const Course& c : all()) {
        SCOPED_TRACE(qPrintable(c.id()));
        EXPECT_TRUE(code.match(c.code).hasMatch());
        EXPECT_EQ(c.subjectCode, c.code.left(4));
        EXPECT_GE(c.title.size(), 4);
        EXPECT_LE(c.title.size(), 90);
        if (c.fallHalfTerm())
            halfTermTitles.append(c.code + u' ' + c.title);
    }
    // The half-term courses are physical education, tagged at the end with varied spacing.
    EXPECT_EQ(halfTermTitles.size(), 26);
    // The pattern is applied to code and title together, so a half-term course of another subject
    // fails at "PHED". Before "Fall" it allows an optional space, hyphen and space, which covers
    // "Tennis- Fall I", "Training-Fall II" and "Aid - Fall II" alike.
    static const QRegularExpression tag(QStringLiteral("^PHED .*\\S\\s?-?\\s?Fall II?$"));
    for (const QString& t : halfTermTitles)
        EXPECT_TRUE(tag.match(t).hasMatch()) << qPrintable(t);
    for (const char* t : {"Intro to Tennis- Fall I", "Fitness Training-Fall II", "Wilderness First Aid - Fall II"})
        EXPECT_TRUE(std::any_of(all().begin(), all().end(),
                                [&](const Course& c) { return c.title == QString::fromUtf8(t); }))
            << t;

    // Stored order: department name, code, title, in plain character order.
    for (qsizetype i = 1; i < all().size(); ++i) {
        // std::tie compares department first, then code, then title. The comparison is strict, so
        // two records that agree in all three fail as well as two in the wrong order.
        const Course& a = all()[i - 1];
        const Course& b = all()[i];
        EXPECT_TRUE(std::tie(a.department, a.code, a.title) < std::tie(b.department, b.code, b.title))
            << qPrintable(a.id()) << " / " << qPrintable(b.id());
    }
}

TEST(CatalogData, OptionAndMeetingConventions)
{
    static const QRegularExpression section(QStringLiteral("^(0[1-6]|10|20|[A-F]|01W)$"));
    static const QRegularExpression component(QStringLiteral(
        "^(Lab ([A-FMRTW]|MA|MB|WA|WB)|Problem [A-EX]|Seminar B|Drill [AB]|Language [AB]|Attachment [AH])$"));
    // One component's people: family,given pairs, one to three of them, no blanks at the commas.
    static const QRegularExpression people(QStringLiteral("^[^,/ ][^,/]*[^,/ ](,[^,/ ][^,/]*[^,/ ]){1,5}$"));
    static const QRegularExpression room(QStringLiteral(
        "^[A-Z][A-Za-z' .-]*[a-z] ([0-9]{3}(/[0-9]{3})?|[A-Z][A-Z ]*[A-Z])$"));

    int emptyInstructors = 0, tba = 0, offCampus = 0, sunday = 0, saturday = 0, splitLabs = 0, seminar = 0,
        attachment = 0, severalRooms = 0, pairedRooms = 0;
    // The minimums start far above any minute of a day and the maximums at zero, so the first
    // meeting replaces them.
    int minStart = 10000, maxStart = 0, minEnd = 10000, maxEnd = 0;
    QList<int> offGridStarts;
    QList<int> lengths;
    for (const Course& c : all()) {
        QStringList ids;
        for (const CourseOption& o : c.options) {
            SCOPED_TRACE(qPrintable(o.id));
            ids.append(o.id);
            // Stops the test at once, because partsOf cuts the id by length and would return
            // nonsense for an id with another prefix.
            ASSERT_TRUE(o.id.startsWith(c.code + u'-'));
            const QStringList parts = partsOf(c, o);
            EXPECT_TRUE(section.match(parts.first()).hasMatch());
            for (qsizetype i = 1; i < parts.size(); ++i)
                EXPECT_TRUE(component.match(parts[i]).hasMatch()) << qPrintable(parts[i]);
            EXPECT_EQ(o.sectionLabel, parts.join(QStringLiteral(" \u00B7 ")));

            if (o.instructor.isEmpty()) {
                ++emptyInstructors;
            } else {
                const QStringList groups = o.instructor.split(QStringLiteral(" / "));
                // Groups belong to parts by position, the first to the section and the next to its
                // component. classParts relies on this when it assigns people to parts.
                EXPECT_EQ(groups.size(), parts.size());
                for (const QString& g : groups) {
                    EXPECT_TRUE(people.match(g).hasMatch()) << qPrintable(g);
                    // Each person is a "family,given" pair, so one person has one comma, two have
                    // three and three have five. An even count, which the pattern alone would
                    // accept, means half a name.
                    EXPECT_EQ(g.count(u',') % 2, 1) << qPrintable(g);
                }
            }

            // Collects the labels that really have meetings. Comparing them with the parts
            // afterwards shows that no part of the option is left without a meeting.
            QSet<QString> labelsMet;
            QMap<std::tuple<int, int, int>, int> sameTimes;
            for (qsizetype i = 0; i < o.meetings.size(); ++i) {
                const CourseMeeting& m = o.meetings[i];
                if (i > 0) {
                    const CourseMeeting& p = o.meetings[i - 1];
                    // Meetings are ordered by weekday and then by start. Equal neighbours are
                    // allowed, because a seminar can meet at the very time of its section.
                    EXPECT_LE(std::tie(p.weekday, p.startMinutes), std::tie(m.weekday, m.startMinutes));
                }
                EXPECT_TRUE(parts.contains(m.sectionLabel)) << qPrintable(m.sectionLabel);
                labelsMet.insert(m.sectionLabel);
                EXPECT_LT(m.startMinutes, m.endMinutes);
                minStart = std::min(minStart, m.startMinutes);
                maxStart = std::max(maxStart, m.startMinutes);
                minEnd = std::min(minEnd, m.endMinutes);
                maxEnd = std::max(maxEnd, m.endMinutes);
                lengths.append(m.endMinutes - m.startMinutes);
                sunday += m.weekday == 1;
                saturday += m.weekday == 7;
                if (m.weekday != 1 && m.weekday != 7) {
                    EXPECT_TRUE(m.weekday >= 2 && m.weekday <= 6);
                }
                // Starts normally fall on multiples of five minutes. The exceptions are collected
                // and counted below: 24 in all, of which 23 start at 871 and one at 741.
                if (m.startMinutes % 5 != 0) {
                    offGridStarts.append(m.startMinutes);
                    // A long lab continues one minute after its first half, under the same label.
                    if (m.startMinutes == 871) {
                        // A second half needs a first one before it, and the next line reads the
                        // meeting at i − 1. The pair is 13:15 to 14:30 (795 to 870) and 14:31 to
                        // 16:30 (871 to 990).
                        ASSERT_GT(i, 0);
                        const CourseMeeting& p = o.meetings[i - 1];
                        EXPECT_EQ(std::make_tuple(p.weekday, p.startMinutes, p.endMinutes),
                                  std::make_tuple(m.weekday, 795, 870));
                        EXPECT_EQ(p.sectionLabel, m.sectionLabel);
                        EXPECT_EQ(m.endMinutes, 990);
                        ++splitLabs;
                    }
                }
                tba += m.location == u"TBA";
                offCampus += m.location == u"Off Campus";
                severalRooms += m.location.contains(u',');
                pairedRooms += m.location.contains(u'/');
                if (m.location != u"TBA" && m.location != u"Off Campus") {
                    // A comma separates several rooms, and each is checked alone. A slash joins
                    // two numbers in one entry, and the pattern accepts that as a single room.
                    for (const QString& r : m.location.split(u','))
                        EXPECT_TRUE(room.match(r).hasMatch()) << qPrintable(m.location);
                }
                // Counts meetings of this option with the same weekday, start and end. A count
                // above one means two parts meet together, which the check after the loop allows
                // only for the two named kinds.
                ++sameTimes[{m.weekday, m.startMinutes, m.endMinutes}];
            }
            EXPECT_EQ(labelsMet, QSet<QString>(parts.begin(), parts.end()));
            // Identical section and component meetings only where the component is a seminar or
            // an attachment that meets with the section.
            if (std::any_of(sameTimes.cbegin(), sameTimes.cend(), [](int n) { return n > 1; })) {
                if (o.sectionLabel == u"A \u00B7 Seminar B")
                    ++seminar;
                else if (parts.size() == 2 && parts[1].startsWith(u"Attachment"))
                    ++attachment;
                else
                    ADD_FAILURE() << "identical meetings";
            }
        }
        // Ids within a course are sorted, so the worked records below can address an option by its
        // index.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << qPrintable(c.code);
    }
    EXPECT_EQ(emptyInstructors, 1);
    EXPECT_EQ(tba, 26);
    EXPECT_EQ(offCampus, 5);
    EXPECT_GT(severalRooms, 0);
    EXPECT_GT(pairedRooms, 0);
    EXPECT_EQ(sunday, 2);
    EXPECT_EQ(saturday, 2);
    // In clock times, starts lie between 08:00 and 20:00 and ends between 09:15 and 23:00.
    EXPECT_EQ(std::make_tuple(minStart, maxStart, minEnd, maxEnd), std::make_tuple(480, 1200, 555, 1380));
    EXPECT_EQ(offGridStarts.size(), 24);
    EXPECT_EQ(splitLabs, 23);
    EXPECT_TRUE(offGridStarts.contains(741));
    EXPECT_EQ(seminar, 20);
    EXPECT_EQ(attachment, 3);

    std::map<int, int> byLength = histogram(lengths);
    std::vector<std::pair<int, int>> ranked(byLength.begin(), byLength.end());
    // The pairs arrive ordered by length, and the stable sort changes that only where the counts
    // differ, so among equally common lengths the shorter comes first. The five commonest
    // therefore have one fixed order.
    std::stable_sort(ranked.begin(), ranked.end(), [](auto a, auto b) { return a.second > b.second; });
    std::vector<int> commonest;
    for (int i = 0; i < 5; ++i)
        commonest.push_back(ranked[i].first);
    EXPECT_EQ(commonest, (std::vector<int>{75, 50, 165, 90, 180}));
    // This is the one start off the five-minute grid that is not a split lab: a single meeting
    // from 12:21 to 12:59.
    int oddMeeting = 0;
    for (const Course& c : all())
        for (const CourseOption& o : c.options)
            for (const CourseMeeting& m : o.meetings)
                oddMeeting += m.startMinutes == 741 && m.endMinutes == 779;
    EXPECT_EQ(oddMeeting, 1);
}

TEST(CatalogData, WorkedRecords)
{
    const Course* asl = findCourse("ASLG 001", "American Sign Language I");
    ASSERT_TRUE(asl);
    ASSERT_EQ(asl->options.size(), 2);
    EXPECT_EQ(asl->options[0].id, u"ASLG 001-01");
    // Weekdays 3 and 5 are Tuesday and Thursday, and 595 to 670 is 09:55 to 11:10.
    EXPECT_EQ(withoutLocations(asl->options[0].meetings),
              (QList<CourseMeeting>{meeting(3, 595, 670, "01"), meeting(5, 595, 670, "01")}));
    EXPECT_EQ(asl->options[1].id, u"ASLG 001-02");
    EXPECT_EQ(withoutLocations(asl->options[1].meetings),
              (QList<CourseMeeting>{meeting(3, 680, 755, "02"), meeting(5, 680, 755, "02")}));

    const Course* cs = findCourse("CPSC 035", "Data Structures and Algorithms");
    ASSERT_TRUE(cs);
    ASSERT_EQ(cs->options.size(), 2);
    EXPECT_EQ(cs->options[0].id, u"CPSC 035-01+Lab A");
    EXPECT_EQ(cs->options[0].sectionLabel, u"01 \u00B7 Lab A");
    // Every option carries its complete set of meetings. The lecture is repeated in both choices,
    // and only the Friday lab differs, 14:00 to 15:30 or 15:45 to 17:15.
    EXPECT_EQ(withoutLocations(cs->options[0].meetings),
              (QList<CourseMeeting>{meeting(3, 595, 670, "01"), meeting(5, 595, 670, "01"),
                                    meeting(6, 840, 930, "Lab A")}));
    EXPECT_EQ(cs->options[1].id, u"CPSC 035-01+Lab B");
    EXPECT_EQ(withoutLocations(cs->options[1].meetings),
              (QList<CourseMeeting>{meeting(3, 595, 670, "01"), meeting(5, 595, 670, "01"),
                                    meeting(6, 945, 1035, "Lab B")}));

    const Course* chem = findCourse("CHEM 010", "Foundations of Chemical Principles");
    ASSERT_TRUE(chem);
    // Three sections times six labs gives 18 choices. The nested loops list all labs of section 01
    // first, which is also the sorted order of the ids.
    QStringList expectedIDs;
    for (const char* s : {"01", "02", "03"})
        for (const char* lab : {"A", "B", "C", "D", "E", "F"})
            expectedIDs.append(QStringLiteral("CHEM 010-%1+Lab %2").arg(QLatin1String(s), QLatin1String(lab)));
    QStringList ids;
    for (const CourseOption& o : chem->options)
        ids.append(o.id);
    EXPECT_EQ(ids, expectedIDs);
    // Sorting by weekday puts the Monday lab between the lectures of Monday and Wednesday. The lab
    // takes two entries with one label, since it is stored in two halves.
    EXPECT_EQ(withoutLocations(chem->options[0].meetings),
              (QList<CourseMeeting>{meeting(2, 510, 560, "01"), meeting(2, 795, 870, "Lab A"),
                                    meeting(2, 871, 990, "Lab A"), meeting(4, 510, 560, "01"),
                                    meeting(6, 510, 560, "01")}));

    const Course* macro = findCourse("ECON 102", "Advanced Macroeconomics");
    ASSERT_TRUE(macro);
    ASSERT_EQ(macro->options.size(), 1);
    EXPECT_EQ(macro->options[0].id, u"ECON 102-A+Seminar B");
    EXPECT_EQ(macro->options[0].sectionLabel, u"A \u00B7 Seminar B");
    // Section and seminar keep separate meetings at the same time, told apart only by their
    // labels.
    EXPECT_EQ(withoutLocations(macro->options[0].meetings),
              (QList<CourseMeeting>{meeting(3, 795, 1035, "A"), meeting(3, 795, 1035, "Seminar B")}));

    const Course* aid = findCourse("PHED 035A", "Wilderness First Aid - Fall I");
    ASSERT_TRUE(aid);
    ASSERT_EQ(aid->options.size(), 1);
    ASSERT_EQ(aid->options[0].meetings.size(), 1);
    // One Saturday meeting from 08:00 to 16:00, which is among the two Saturday meetings counted
    // above.
    EXPECT_EQ(std::make_tuple(aid->options[0].meetings[0].weekday, aid->options[0].meetings[0].startMinutes,
                              aid->options[0].meetings[0].endMinutes),
              std::make_tuple(7, 480, 960));
}

namespace {

// One class part as the week sees it: a course's section or component with its meeting times,
// listed once however many options bundle it.
struct ClassPart {
    // Points into the list given to classParts, so that list must outlive the parts. Null marks an
    // entry that the map has just created.
    const Course* course;
    QString label;
    QList<std::tuple<int, int, int>> times;
    QSet<QString> people;  // family,given; unnamed staff left out
    QSet<QString> rooms;
};

QList<ClassPart> classParts(const QList<Course>& courses)
{
    // Course id, label and times together identify a part. The two options of CPSC 035 repeat the
    // lecture, so they yield three parts: "01", "Lab A" and "Lab B". Without this merging a
    // lecture would be compared, and its clashes reported, once for each lab.
    QMap<std::tuple<QString, QString, QList<std::tuple<int, int, int>>>, ClassPart> parts;
    for (const Course& c : courses)
        for (const CourseOption& o : c.options) {
            const QStringList labels = partsOf(c, o);
            // Splitting an empty text gives one empty group, which would look like a valid group
            // for an option with one part. An empty list makes the size check below fail instead,
            // and the part keeps no people.
            const QStringList groups = o.instructor.isEmpty() ? QStringList() : o.instructor.split(QStringLiteral(" / "));
            for (qsizetype li = 0; li < labels.size(); ++li) {
                ClassPart part{&c, labels[li], {}, {}, {}};
                for (const CourseMeeting& m : o.meetings) {
                    if (m.sectionLabel != labels[li])
                        continue;
                    part.times.append({m.weekday, m.startMinutes, m.endMinutes});
                    // These two texts name no particular room, so two classes that carry them must
                    // not count as sharing one.
                    if (m.location != u"TBA" && m.location != u"Off Campus")
                        for (const QString& r : m.location.split(u','))
                            part.rooms.insert(r);
                }
                // People can be assigned by position only when there is exactly one group for each
                // label; otherwise the part is left without people.
                if (groups.size() == labels.size()) {
                    const QStringList names = groups[li].split(u',');
                    // Names come in pairs, family then given, so the loop takes two at a time and
                    // ignores a single leftover. The family name "Staff" stands for nobody in
                    // particular and is skipped.
                    for (qsizetype i = 0; i + 1 < names.size(); i += 2)
                        if (names[i] != u"Staff")
                            part.people.insert(names[i] + u',' + names[i + 1]);
                }
                // operator[] creates an empty part for a new key, recognised by its null course
                // and filled from this option. When another option repeats the part, the entry
                // stays and only gains the people and rooms named there.
                ClassPart& kept = parts[{c.id(), part.label, part.times}];
                if (!kept.course)
                    kept = part;
                kept.people += part.people;
                kept.rooms += part.rooms;
            }
        }
    // The values come out in key order, by course id, label and times, which gives the clash lists
    // below a fixed order.
    return parts.values();
}

// Whether two parts ever meet at the same moment: same weekday, strictly overlapping minutes, in
// half-terms that share days (a course of the first half-term never meets one of the second).
bool meetTogether(const ClassPart& a, const ClassPart& b)
{
    // Only two different half-terms rule a meeting out. A course without a half-term runs
    // alongside both, so it is still compared with either.
    const auto ha = a.course->fallHalfTerm(), hb = b.course->fallHalfTerm();
    if (ha && hb && *ha != *hb)
        return false;
    // Both comparisons are strict. 600 to 700 and 690 to 720 overlap, while a class that ends at
    // 750 and one that starts at 750 do not.
    for (const auto& [da, sa, ea] : a.times)
        for (const auto& [db, sb, eb] : b.times)
            if (da == db && sa < eb && sb < ea)
                return true;
    return false;
}

QString clash(const ClassPart& a, const ClassPart& b, const QSet<QString>& shared)
{
    // A QSet has no fixed order, so the names are sorted to give the same message on every run.
    QStringList names = shared.values();
    names.sort();
    return a.course->code + u' ' + a.label + QStringLiteral(" and ") + b.course->code + u' ' + b.label
           + QStringLiteral(": ") + names.join(u' ');
}

// Somebody teaching two courses at once. A course's own parts (a lecture and its labs, one class
// listed under two section numbers) may share their teacher.
QStringList teachingClashes(const QList<Course>& courses)
{
    const QList<ClassPart> parts = classParts(courses);
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); ++i)
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            const ClassPart &a = parts[i], &b = parts[j];
            // The whole course is exempt, not just equal times, so a lecturer may be listed in an
            // overlapping lab of the same course. Since j starts after i, each pair is reported
            // once.
            if (a.course->id() != b.course->id() && a.people.intersects(b.people) && meetTogether(a, b))
                out.append(clash(a, b, a.people & b.people));
        }
    return out;
}

// Somebody named on the sections of two different courses that meet at once. A section choice
// shows all its people together ("Lecturer / Lab instructor") beside every one of its meetings,
// so across courses everyone named on a choice counts as being at each of its meetings.
QStringList namedOnTwoCoursesAtOnce(const QList<Course>& courses)
{
    struct Choice {
        const Course* course;
        const CourseOption* option;
        QSet<QString> people;
    };
    QList<Choice> choices;
    for (const Course& c : courses)
        for (const CourseOption& o : c.options) {
            Choice choice{&c, &o, {}};
            // The separator between groups becomes a comma, so all the people of the choice form
            // one flat run of pairs: "Lowell,Mina / Lowell,Mina" gives the same pair twice, and
            // the set keeps it once. replace() edits in place, hence the copy of the instructor
            // text.
            const QStringList names = QString(o.instructor).replace(QStringLiteral(" / "), QStringLiteral(",")).split(u',');
            for (qsizetype i = 0; i + 1 < names.size(); i += 2)
                if (names[i] != u"Staff")
                    choice.people.insert(names[i] + u',' + names[i + 1]);
            choices.append(choice);
        }
    QStringList out;
    for (qsizetype i = 0; i < choices.size(); ++i)
        for (qsizetype j = i + 1; j < choices.size(); ++j) {
            const Choice &a = choices[i], &b = choices[j];
            // Two choices of one course normally share their lecturer and lecture times, so they
            // are left out. Choices without a common name need no look at their meetings.
            if (a.course->id() == b.course->id() || !a.people.intersects(b.people))
                continue;
            const auto ha = a.course->fallHalfTerm(), hb = b.course->fallHalfTerm();
            if (ha && hb && *ha != *hb)
                continue;
            // Every meeting of one choice is compared with every meeting of the other, whichever
            // part it belongs to. This makes the rule stricter than teachingClashes, which looks
            // only at the part a person is assigned to.
            bool together = false;
            for (const CourseMeeting& x : a.option->meetings)
                for (const CourseMeeting& y : b.option->meetings)
                    together = together || (x.weekday == y.weekday && x.startMinutes < y.endMinutes
                                            && y.startMinutes < x.endMinutes);
            if (!together)
                continue;
            QStringList names = (a.people & b.people).values();
            names.sort();
            out.append(a.option->id + QStringLiteral(" and ") + b.option->id + QStringLiteral(": ") + names.join(u' '));
        }
    return out;
}

// A room hosting two classes at once; one class listed under two section numbers (the same
// course at the same times) is one class.
QStringList roomClashes(const QList<Course>& courses)
{
    const QList<ClassPart> parts = classParts(courses);
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); ++i)
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            const ClassPart &a = parts[i], &b = parts[j];
            if (!a.rooms.intersects(b.rooms) || !meetTogether(a, b))
                continue;
            // The exemption is narrower than the one for teachers: the course must be the same and
            // so must the full list of times. Two parts of one course that overlap only partly in
            // the same room are still a clash.
            if (a.course->id() == b.course->id() && a.times == b.times)
                continue;
            out.append(clash(a, b, a.rooms & b.rooms));
        }
    return out;
}

}  // namespace

TEST(CatalogData, NobodyTeachesTwoClassesAtOnce)
{
    // Comparing with an empty list, and not just asking whether it is empty, makes a failure print
    // every clash with its courses and names.
    EXPECT_EQ(teachingClashes(all()), QStringList());
}

TEST(CatalogData, NobodyIsNamedOnTwoCoursesMeetingAtOnce)
{
    EXPECT_EQ(namedOnTwoCoursesAtOnce(all()), QStringList());
}

TEST(CatalogData, NoRoomHostsTwoClassesAtOnce)
{
    EXPECT_EQ(roomClashes(all()), QStringList());
}

// The two rules on a small offering where each case is known.
TEST(CatalogData, DoubleBookingRulesOnAFixture)
{
    // Fills only the fields that the rules read; the subject is the first four characters of the
    // code.
    const auto course = [](const char* code, const char* title, QList<CourseOption> options) {
        Course c;
        c.code = QString::fromUtf8(code);
        c.subjectCode = c.code.left(4);
        c.title = QString::fromUtf8(title);
        c.options = std::move(options);
        return c;
    };
    const auto at = [](int weekday, int start, int end, const char* label, const char* room) {
        return CourseMeeting{weekday, start, end, QString::fromUtf8(label), QString::fromUtf8(room)};
    };
    const QList<Course> offering{
        // A lecture and its lab taught by one person at once: allowed.
        course("CHEM 001", "Lecture With Lab",
               {CourseOption{"CHEM 001-01+Lab A", "01 \u00B7 Lab A", "Lowell,Mina / Lowell,Mina",
                             {at(2, 600, 700, "01", "Hall 101"), at(2, 650, 750, "Lab A", "Lab 201")}}}),
        // Another course by the same person overlapping the lecture: a clash; in the lab's room
        // at the same time: a second clash.
        course("CHEM 002", "Second Course",
               {CourseOption{"CHEM 002-01", "01", "Lowell,Mina", {at(2, 690, 720, "01", "Lab 201")}}}),
        // Two half-terms in one room at one time: never together.
        course("PHED 001A", "Swimming - Fall I",
               {CourseOption{"PHED 001A-01", "01", "Voss,Reuben", {at(3, 600, 650, "01", "POOL")}}}),
        course("PHED 001B", "Swimming - Fall II",
               {CourseOption{"PHED 001B-01", "01", "Voss,Reuben", {at(3, 600, 650, "01", "POOL")}}}),
        // Ending when the other begins is no clash; unnamed staff are nobody in particular.
        course("CHEM 003", "Back To Back",
               {CourseOption{"CHEM 003-01", "01", "Lowell,Mina", {at(2, 750, 800, "01", "Lab 201")}}}),
        course("CHEM 004", "Staffed", {CourseOption{"CHEM 004-01", "01", "Staff,Chemistry", {at(2, 600, 700, "01", "TBA")}}}),
        course("CHEM 005", "Staffed Too", {CourseOption{"CHEM 005-01", "01", "Staff,Chemistry", {at(2, 600, 700, "01", "TBA")}}}),
    };
    // The second course meets from 690 to 720, which overlaps both the lecture (600 to 700) and
    // the lab (650 to 750), so the same person gives two clashes. The third course starts at 750,
    // just as the lab ends, and gives none.
    EXPECT_EQ(teachingClashes(offering), (QStringList{"CHEM 001 01 and CHEM 002 01: Lowell,Mina",
                                                      "CHEM 001 Lab A and CHEM 002 01: Lowell,Mina"}));
    // Only the lab shares its room with the second course; the lecture is in another one. The two
    // swimming classes share room, time and teacher but belong to different half-terms.
    EXPECT_EQ(roomClashes(offering), QStringList{"CHEM 001 Lab A and CHEM 002 01: Lab 201"});
    // Both overlaps above belong to the same pair of choices, so here they make a single entry
    // that names the option ids.
    EXPECT_EQ(namedOnTwoCoursesAtOnce(offering), (QStringList{"CHEM 001-01+Lab A and CHEM 002-01: Lowell,Mina"}));

    // The lecturer of one course teaching another course's lab: never in two places, but named on
    // that course's choice beside its lecture, which meets at the same time as their own.
    const QList<Course> named{
        course("BIOL 001", "Cells",
               {CourseOption{"BIOL 001-01+Lab B", "01 \u00B7 Lab B", "Ortega,Teodor / Mallory,Harriet",
                             {at(2, 570, 620, "01", "Hall 142"), at(3, 810, 990, "Lab B", "Lab 307")}}}),
        course("BIOL 010", "Genetics",
               {CourseOption{"BIOL 010-01+Lab T", "01 \u00B7 Lab T", "Mallory,Harriet / Ortega,Teodor",
                             {at(3, 595, 670, "01", "Hall 142"), at(3, 810, 990, "Lab T", "Lab 237")}}}),
    };
    // Part by part nobody is in two places. Ortega has a Monday lecture and the Tuesday Lab T,
    // Mallory the Tuesday lecture at 595 and Lab B at 810. The two labs do meet together, from 810
    // to 990, but under different teachers.
    EXPECT_EQ(teachingClashes(named), QStringList());
    // Taken as whole choices, both name both people, and the labs overlap, so the pair is reported
    // once with the two names in sorted order.
    EXPECT_EQ(namedOnTwoCoursesAtOnce(named),
              (QStringList{"BIOL 001-01+Lab B and BIOL 010-01+Lab T: Mallory,Harriet Ortega,Teodor"}));
}

TEST(CatalogData, DepartmentsGroupEveryCourseOnceInDisplayOrder)
{
    const QList<CourseDepartment>& departments = CourseCatalog::departments();
    ASSERT_EQ(departments.size(), 48);
    EXPECT_EQ(std::make_pair(departments.first().code, departments.first().name),
              std::make_pair(QStringLiteral("ASLG"), QStringLiteral("American Sign Language")));
    EXPECT_EQ(std::make_pair(departments.last().code, departments.last().name),
              std::make_pair(QStringLiteral("THEA"), QStringLiteral("Theater")));

    // Grouping then sorting gives back the stored order exactly: department names as stored, codes
    // in order within each, the two records of a repeated code in their stored order.
    QList<Course> flattened;
    for (const CourseDepartment& d : departments) {
        for (const Course& c : d.courses)
            EXPECT_EQ(c.subjectCode, d.code);
        flattened += d.courses;
    }
    // Equality with the full list shows at once that no course is lost, doubled or moved by the
    // grouping.
    EXPECT_EQ(flattened, all());
    // The stored order is by plain characters, while this comparison follows the locale. The
    // department names have to satisfy both, and the strict test also rules out two equal names.
    for (qsizetype i = 1; i < departments.size(); ++i)
        EXPECT_LT(platform::localizedStandardCompare(departments[i - 1].name, departments[i].name), 0);

    const auto codesOf = [&](const QString& subject) {
        QStringList codes;
        for (const CourseDepartment& d : departments)
            if (d.code == subject)
                for (const Course& c : d.courses)
                    codes.append(c.code);
        // A repeated code appears once for each of its records, which the positions tested below
        // rely on.
        return codes;
    };
    const QStringList anth = codesOf("ANTH");
    EXPECT_LT(anth.indexOf("ANTH 002D"), anth.indexOf("ANTH 020J"));
    const QStringList phed = codesOf("PHED");
    // "PHED 011A" has two records, so the first "PHED 011B" stands two places after the first of
    // them and not one.
    EXPECT_EQ(phed.indexOf("PHED 011A") + 2, phed.indexOf("PHED 011B"));
}

TEST(CatalogData, CoursesByIDResolvesEveryKeyAndOnlyFullKeys)
{
    const auto& byID = CourseCatalog::coursesByID();
    EXPECT_EQ(byID.size(), 439);
    // Looking up every course by its own id must return that very record. With equal sizes, the
    // index then holds nothing else.
    for (const Course& c : all())
        EXPECT_EQ(byID.value(c.id()), c);
    // A bare code is never a key, not even "CPSC 035", which belongs to a single course.
    for (const char* code : {"EDUC 001C", "PHED 002B", "PHED 011A", "PHED 011B", "CPSC 035"})
        EXPECT_FALSE(byID.contains(QString::fromLatin1(code))) << code;
    for (const char* code : {"EDUC 001C", "PHED 002B", "PHED 011A", "PHED 011B"}) {
        const QList<Course> pair = coursesWithCode(QString::fromLatin1(code));
        ASSERT_EQ(pair.size(), 2);
        EXPECT_NE(pair[0].id(), pair[1].id());
        EXPECT_TRUE(byID.contains(pair[0].id()) && byID.contains(pair[1].id()));
    }
    EXPECT_EQ(byID.value("CPSC 035|Data Structures and Algorithms").options.size(), 2);
}

TEST(CatalogData, IndexByIDKeepsTheFirstOfADuplicateKeyAndReportsIt)
{
    Course first;
    first.code = "TEST 001";
    first.title = "Same";
    first.options = {CourseOption{"TEST 001-01", "01", "", {}}};
    // The copy keeps code and title, so it has the same key, and differs only in its option. That
    // difference shows below which of the two records was kept.
    Course second = first;
    second.options = {CourseOption{"TEST 001-02", "02", "", {}}};
    Course other = first;
    other.title = "Other";

    // Three records give two keys. The second record meets a key already taken, so it is dropped
    // from the index and its id is reported, while the third has another title and gets its own
    // entry.
    const CourseCatalog::IDIndex index = CourseCatalog::indexByID({first, second, other});
    EXPECT_EQ(index.byID.size(), 2);
    EXPECT_EQ(index.byID.value("TEST 001|Same"), first);
    EXPECT_EQ(index.duplicateIDs, QStringList{"TEST 001|Same"});
    EXPECT_TRUE(CourseCatalog::indexByID(all()).duplicateIDs.isEmpty());
}

// The courses that other parts of the program name by code and title: the grade trackers, the
// screenshot import, reminders and the widget.
TEST(CatalogData, NamedCoursesExistAsNamed)
{
    const std::pair<const char*, const char*> named[] = {
        {"CPSC 035", "Data Structures and Algorithms"},
        {"MATH 027", "Linear Algebra"},
        {"ECON 001", "Introduction to Economics"},
        {"PHIL 001T", "Morality, Freedom, and the Self"},
        {"ECON 102", "Advanced Macroeconomics"},
        {"ASLG 001", "American Sign Language I"},
        {"CHEM 010", "Foundations of Chemical Principles"},
        {"PHED 035A", "Wilderness First Aid - Fall I"},
    };
    // A title must match in every character, since findCourse looks up the joined key; a changed
    // comma in "Morality, Freedom, and the Self" would already fail here.
    for (const auto& [code, title] : named)
        EXPECT_TRUE(findCourse(QString::fromUtf8(code), QString::fromUtf8(title))) << code;
    for (const char* code : {"ANTH 002D", "ANTH 020J", "DANC 051BP", "EDUC 001C", "PHED 002B", "PHED 011A",
                             "PHED 011B", "SPAN 002B"})
        EXPECT_FALSE(coursesWithCode(QString::fromLatin1(code)).isEmpty()) << code;

    // The grade trackers test codes by exact equality and name one course each.
    for (const char* code : {"CPSC 035", "MATH 027", "ECON 001", "PHIL 001T"})
        EXPECT_EQ(coursesWithCode(QString::fromLatin1(code)).size(), 1) << code;
    // The linear-algebra tracker follows sections 03 and 04.
    QStringList mathSections;
    // value(0) gives an empty course if the code is missing, so the section check fails with a
    // message and nothing is read out of range.
    for (const CourseOption& o : coursesWithCode("MATH 027").value(0).options)
        mathSections.append(o.sectionLabel);
    EXPECT_TRUE(mathSections.contains("03") && mathSections.contains("04"));

    // A screenshot that reads "CPCS 035" must find exactly one course by number: no other course
    // reads as number 035 (O, I and L count as digits there).
    const auto screenNumber = [](QString number) {
        number = number.toUpper();
        QString out;
        for (QChar ch : number)
            if (ch.isLetterOrNumber())
                out += ch == u'O' ? u'0' : (ch == u'I' || ch == u'L') ? u'1' : ch;
        return out;
    };
    QStringList numbered035;
    // The text after the subject still begins with a space, which screenNumber drops.
    for (const Course& c : all())
        if (screenNumber(c.code.mid(c.subjectCode.size())) == u"035")
            numbered035.append(c.code);
    EXPECT_EQ(numbered035, QStringList{"CPSC 035"});
}

// Search results that depend on the data itself: titles, instructors and codes must not make
// another tier match.
TEST(CatalogData, SearchResultsThatDependOnTheData)
{
    const Course* econ1 = findCourse("ECON 001", "Introduction to Economics");
    const Course* econ102 = findCourse("ECON 102", "Advanced Macroeconomics");
    const Course* cs35 = findCourse("CPSC 035", "Data Structures and Algorithms");
    ASSERT_TRUE(econ1 && econ102 && cs35);
    struct Case {
        const Course* course;
        const char* query;
        int score;
    };
    // The scores are exact because they follow from the stored codes and titles. "econ 1" is the
    // beginning of "ECON 102" but not of "ECON 001", hence 105 and 0. Case, hyphens, double spaces
    // and the exclamation mark make no difference.
    const Case cases[] = {
        {econ1, "econ 1", 0},          {econ102, "econ 1", 105},      {econ1, "intro economics", 62},
        {econ1, "economics", 92},      {cs35, "cpsc035", 120},        {cs35, "Cpsc-035", 120},
        {cs35, "data structures", 90}, {cs35, "DATA  STRUCTURES!", 90}, {cs35, "algorithms", 82},
        {cs35, "ructures algo", 62},   {cs35, "ruc algo", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CourseSearchEngine::score(*c.course, QString::fromUtf8(c.query)), c.score)
            << qPrintable(c.course->code) << " / " << c.query;

    QList<Course> computerScience;
    for (const Course& c : all())
        if (c.subjectCode == u"CPSC") {
            computerScience.append(c);
            // Every computer science course must score the same 76 here. A title or instructor
            // that matched the word in a stronger way would lift one course above the others and
            // show up as a failure.
            EXPECT_EQ(CourseSearchEngine::score(c, "programming"), 76) << qPrintable(c.code);
            EXPECT_EQ(CourseSearchEngine::score(c, "cpsc"), 112) << qPrintable(c.code);
            if (c.code.startsWith(u"CPSC 03")) {
                EXPECT_EQ(CourseSearchEngine::score(c, "cpsc 03"), 105) << qPrintable(c.code);
            }
        }
    // All the courses tie at 112 for this query, so the equal lists show that ties keep the stored
    // order and that no course of another subject matches. The limit of 40 is above the twelve
    // courses and cuts nothing.
    EXPECT_EQ(CourseSearchEngine::matchingCourses(all(), "cpsc", 40), computerScience);

    // Indexed by subject code for the three lookups below; a missing code would give an empty
    // department.
    QHash<QString, CourseDepartment> departments;
    for (const CourseDepartment& d : CourseCatalog::departments())
        departments.insert(d.code, d);
    // The department named "Statistics" scores 100, while Mathematics is also found by that word,
    // at 76. "theatre" differs from the stored name "Theater" and still reaches 76.
    EXPECT_EQ(CourseSearchEngine::departmentScore(departments.value("STAT"), "statistics"), 100);
    EXPECT_EQ(CourseSearchEngine::departmentScore(departments.value("MATH"), "statistics"), 76);
    EXPECT_EQ(CourseSearchEngine::departmentScore(departments.value("THEA"), "theatre"), 76);
}
