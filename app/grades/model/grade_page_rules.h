#pragma once
// The pure rules behind the Grades page and its course screens: each course's short name,
// symbol and code, the course the page opens on, CS35's target and shortfall, and the fill of
// a progress bar.
#include <QString>

#include "grades/model/cs35_gradebook.h"
#include "grades/model/cs35_grading_catalog.h"
#include "grades/model/grade_enums.h"

QString gradeCourseShortName(SupportedGradeCourse course); // "CS35", "Math 27", "Econ 1", "Phil 1T"
QString gradeCourseSymbolName(SupportedGradeCourse course);
QString gradeCourseCode(SupportedGradeCourse course); // "CPSC 035", "MATH 027", "ECON 001", "PHIL 001T"

// Whether the student's current course selection holds each tracked course.
struct GradeCourseFlags {
    bool hasCS35InSchedule = false;
    bool hasMath27InSchedule = false;
    bool hasEcon001InSchedule = false;
    bool hasPhilosophy001TInSchedule = false;

    bool holds(SupportedGradeCourse course) const;
    // The flags of a selection given by course codes (compared exactly, case and spacing too).
    static GradeCourseFlags fromCourseCodes(const QStringList& codes);
    friend bool operator==(const GradeCourseFlags&, const GradeCourseFlags&) = default;
};

// The first tracked course in course order that the selection holds; CS35 when none.
SupportedGradeCourse initialGradeCourse(const GradeCourseFlags& flags);

// The threshold row whose letter is the record's target, else the table's "A" values.
CS35GradeThreshold cs35TargetRow(const CS35Gradebook& book);

// What the record still lacks for its target row; all zero exactly when it meets the row.
struct CS35Shortfall {
    int qq = 0;
    int star = 0;
    double lab = 0; // percentage points
    bool isMet() const { return qq == 0 && star == 0 && lab <= 0; }
    friend bool operator==(const CS35Shortfall&, const CS35Shortfall&) = default;
};
CS35Shortfall cs35Shortfall(const CS35Gradebook& book);

// value ÷ max(target, 1), at most 1; a negative value gives an empty bar.
double targetProgressFraction(double value, double target);
