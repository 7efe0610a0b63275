#pragma once
// Free-text search over courses and subject groups: an integer relevance per course from its
// code, title, department, instructors and a fixed table of words per subject.
#include <QList>
#include <QString>

#include "catalog/course.h"

class CourseSearchEngine {
public:
    CourseSearchEngine() = delete;

    // The course's relevance for `query`; 0 means no match. A match on the subject alone ranks
    // 8 below the same tier on the course itself.
    static int score(const Course& course, const QString& query);
    // Courses scoring above 0, best first, equal scores by code (digit runs by value), at most
    // `limit` (not negative).
    static QList<Course> matchingCourses(const QList<Course>& courses, const QString& query, int limit);
    // The relevance of a subject group (code, name and the subject's words).
    static int departmentScore(const CourseDepartment& department, const QString& query);

    // Folded, lower-cased words of letters and digits separated by single blanks:
    // "Data Structures & Algorithms" → "data structures algorithms", "Économie" → "economie".
    static QString normalize(const QString& text);
    // The scoring tiers over already separated texts; public so the tiers can be checked alone.
    static int scoreText(const QString& code, const QString& primary, const QString& secondary,
                         const QString& query);
};
