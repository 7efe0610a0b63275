#pragma once
// Free-text search over courses and subject groups: an integer relevance per course from its
// code, title, department, instructors and a fixed table of words per subject.
#include <QList>
#include <QString>
#include <QStringList>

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

    // The same scores with the normalizing done ahead: a list searched on every keystroke
    // prepares its texts once and the query once per keystroke, then only compares.
    struct PreparedQuery {
        QString words;    // normalize(query)
        QString compact;  // without blanks
        QStringList wordList;
        QList<bool> mayMatchInside;  // per word: long enough to match inside a word
    };
    struct PreparedText {
        QString code, compactCode, primary, secondary;
        QStringList haystack;  // every word of the three
    };
    struct PreparedCourse {
        PreparedText subject;  // the subject's code, department name and words
        PreparedText course;   // the course's code, title, and department, instructors and words
    };
    static PreparedQuery prepareQuery(const QString& query);
    static PreparedText prepareText(const QString& code, const QString& primary, const QString& secondary);
    static PreparedCourse prepare(const Course& course);
    static PreparedText prepare(const CourseDepartment& department);
    // scoreText, score and departmentScore over prepared texts; equal to them for every input.
    static int scoreText(const PreparedText& text, const PreparedQuery& query);
    static int score(const PreparedCourse& course, const PreparedQuery& query);
};
