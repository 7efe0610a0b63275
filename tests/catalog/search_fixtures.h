#pragma once
// What the search tests on the small hand-made catalog and on the real catalog have in common.
#include <QList>
#include <QString>

#include "catalog/course.h"

namespace searchfixtures {

struct ScoreCase {
    const char* query;
    const char* code;
    int score;
};

// Scores of named courses whose codes, titles and departments are the same in the small test
// catalog and in the real one, so both must give exactly these.
inline const QList<ScoreCase>& namedCourseScores()
{
    static const QList<ScoreCase> cases = {
        {"CPSC 035", "CPSC 035", 120},
        {"cpsc 035", "CPSC 035", 120},
        {"cpsc035", "CPSC 035", 120},
        {"Cpsc-035", "CPSC 035", 120},
        {"data structures", "CPSC 035", 90},
        {"DATA STRUCTURES", "CPSC 035", 90},
        {"data  structures!", "CPSC 035", 90},
        {"algorithms", "CPSC 035", 82},
        {"economics", "ECON 001", 92},  // department name equal, on the subject: 100 − 8
        {"econ 1", "ECON 001", 0},
        {"econ 1", "ECON 102", 105},
        {"intro economics", "ECON 001", 62},
        {"ructures algo", "CPSC 035", 62},
        {"ruc algo", "CPSC 035", 0},  // a three-character word must start a word
    };
    return cases;
}

// The course with `code`, or null.
inline const Course* courseWithCode(const QList<Course>& courses, const QString& code)
{
    for (const Course& c : courses) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

}  // namespace searchfixtures
