#pragma once
// The choices of a timetable being entered (manual entry, screenshot import) kept as one map from
// course key to the id of the chosen section, and the pure operations both screens apply to it.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "catalog/course.h"
#include "catalog/saved_schedule.h"

class ImportedTimetableSelection {
public:
    ImportedTimetableSelection() = delete;

    // The grouping key of summary(): meetings with the same start and end fall into one group.
    struct TimeGroup {
        int startMinutes = 0;
        int endMinutes = 0;
        friend bool operator==(const TimeGroup&, const TimeGroup&) = default;
    };

    // One choice per course of `courses` whose map entry names one of its own sections, sorted by
    // code (localized standard order, stable). Entries for unknown courses or sections are dropped.
    static QList<ScheduledCourseChoice> resolve(const QHash<QString, QString>& selectedOptionIDs,
                                                const QList<Course>& courses);
    // The keys of every course whose section overlaps another choice's on some weekday (strictly:
    // one class ending at the minute the next begins is no collision).
    static QSet<QString> conflictingCourseIDs(const QList<ScheduledCourseChoice>& choices);
    // For each course in a conflict, the codes of the courses it overlaps, in the choices' order.
    static QHash<QString, QStringList> conflictPartners(const QList<ScheduledCourseChoice>& choices);
    // "Mon/Wed/Fri 10 AM–10:50 AM  •  Tue 1 PM–2:15 PM": one group per start and end, weekdays
    // in number order, groups in plain text order.
    static QString summary(const CourseOption& option);
    // "01 · Lab A — Keller,Anna"; an empty instructor reads "Instructor TBA".
    static QString menuTitle(const CourseOption& option);
    static QString time(int minutes);
};

size_t qHash(const ImportedTimetableSelection::TimeGroup& group, size_t seed = 0);
