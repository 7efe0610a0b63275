/*
 * Builds candidates by hand, without running the solver, so tests know each score and meeting in
 * advance. The helpers nest: meetings go into a course, courses into a candidate, and
 * manyCandidates() repeats one candidate with falling scores. Ratings and fits are fixed values
 * that tests repeat in their expected texts, so changing one here changes those too.
 */
#pragma once
// Small timetables for the options screens: courses with one section each, placed on the
// week of Monday 14 September 2026 (first half-term).
#include <QList>
#include <QString>

#include "builder/schedule_solver.h"
#include "catalog/schedule_event.h"
#include "support/fixtures.h"

namespace viewfixtures {

inline QDateTime weekStart()
{
    // Any moment of the week would do; Wednesday 16 September at noon leads back to Monday the
    // 14th.
    return mondayStartingWeek(testsupport::nyTime(2026, 9, 16, 12));
}

inline Course course(const QString& code, const QString& title, CourseAccent accent, QList<CourseMeeting> meetings,
                     const QString& section = QStringLiteral("LEC 01"))
{
    Course c;
    // The part before the first space: "CS 035" gives "CS".
    c.subjectCode = code.section(u' ', 0, 0);
    c.code = code;
    c.title = title;
    c.department = c.subjectCode;
    c.accent = accent;
    CourseOption option;
    // Built from the section alone, so courses left at the default section share the id "LEC
    // 01-id".
    option.id = section + QStringLiteral("-id");
    option.sectionLabel = section;
    option.instructor = QStringLiteral("Ada Lovelace");
    option.meetings = std::move(meetings);
    c.options = {option};
    return c;
}

// Weekday 2 is Monday and times are minutes after midnight: 540 to 590 is 9:00 to 9:50.
inline CourseMeeting meeting(int weekday, int start, int end)
{
    return CourseMeeting{weekday, start, end, QStringLiteral("LEC 01"), QStringLiteral("Room 101")};
}

inline TimetableCandidate candidate(const QList<Course>& courses, double rankingScore = 0.8)
{
    TimetableCandidate c;
    QStringList keys;
    for (const Course& course : courses) {
        // Takes the first section, so each course must have at least one.
        ScheduledCourseChoice choice{course, course.options.first()};
        c.choices.append(choice);
        keys << choice.id();
    }
    c.id = keys.join(QStringLiteral("||"));
    // The events are made from the choices, so the loop above has to fill those first.
    c.events = makeScheduleEvents(c.choices, weekStart());
    c.distributionScore = 0.75;
    c.averageProfessorRating = 4.0;
    c.ratedProfessorCount = 1;
    c.timePreferenceScore = 0.5;
    c.rankingScore = rankingScore;
    return c;
}

// Two courses on Monday/Wednesday and Tuesday/Thursday mornings.
inline TimetableCandidate twoCourseCandidate(double rankingScore = 0.8)
{
    return candidate({course(QStringLiteral("CS 035"), QStringLiteral("Data Structures"), CourseAccent::blue,
                             {meeting(2, 540, 590), meeting(4, 540, 590)}),
                      course(QStringLiteral("MATH 027"), QStringLiteral("Linear Algebra"), CourseAccent::green,
                             {meeting(3, 630, 705), meeting(5, 630, 705)}, QStringLiteral("LEC 02"))},
                     rankingScore);
}

// `count` distinct candidates, best first.
inline QList<TimetableCandidate> manyCandidates(int count)
{
    QList<TimetableCandidate> out;
    for (int i = 0; i < count; ++i) {
        // The score falls by 0.001 a step: the first candidate has 1.0 and the 200th 0.801. Beyond
        // 1001 candidates it would turn negative.
        TimetableCandidate c = twoCourseCandidate(1.0 - i / 1000.0);
        // All candidates hold the same courses and would share one id; the suffix tells them
        // apart.
        c.id += QStringLiteral("#%1").arg(i);
        out.append(c);
    }
    return out;
}

}  // namespace viewfixtures
