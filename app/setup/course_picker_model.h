#pragma once
// The course picker's rules, apart from its screen: which departments and courses a query keeps
// and in which order, which groups show open, and the two toggles. Pure functions of their inputs.
#include <QList>
#include <QSet>
#include <QString>

#include "catalog/course.h"
#include "catalog/course_search_engine.h"

namespace coursepicker {

// The departments with their search texts prepared once, so that filtering on each keystroke
// only compares texts. Filtering gives exactly what filteredDepartments() gives.
class DepartmentIndex {
public:
    explicit DepartmentIndex(QList<CourseDepartment> departments);
    const QList<CourseDepartment>& departments() const { return m_departments; }
    QList<CourseDepartment> filtered(const QString& searchText) const;

private:
    QList<CourseDepartment> m_departments;
    QList<CourseSearchEngine::PreparedText> m_departmentTexts;
    QList<QList<CourseSearchEngine::PreparedCourse>> m_courseTexts;
};

// Departments filtered and ordered for the typed `searchText`. A blank query keeps `departments`
// as given. Otherwise a department keeps every course when its own score is positive, else only
// its matching courses; a course ranks by the larger of its score and the department's, a
// department by the larger of its score and its best course's; both sorted higher first, ties
// by code (courses) or name (departments) in localized standard order, stably.
// (DepartmentIndex does the same with the texts prepared ahead.)
QList<CourseDepartment> filteredDepartments(const QList<CourseDepartment>& departments, const QString& searchText);

// A group shows open while anything is typed (even blanks), otherwise as the user left it.
bool isExpanded(const QString& searchText, const QSet<QString>& expandedDepartmentIDs, const QString& departmentCode);

// `selection` with the course's key added, or removed when it was there.
QSet<QString> toggled(QSet<QString> selection, const Course& course);
// `expanded` with the department's code added, or removed when it was there.
QSet<QString> toggledDepartment(QSet<QString> expanded, const CourseDepartment& department);

// The screen's texts that depend on numbers.
QString counterTitle(qsizetype selected);     // "1 course selected", "3 courses selected"
QString counterHint(qsizetype selected);      // what to do next
QString continueTitle(qsizetype selected);    // "Build my timetable" / "Choose at least one course"
QString areasText(qsizetype departments);     // "5 areas" (no singular)
QString courseCountText(qsizetype courses);   // "12 courses" (no singular)
QString rowSubtitle(const Course& course);    // "CPSC 035  •  2 section options"
QString rowAccessibleName(const Course& course);  // "CPSC 035, Data Structures and Algorithms"

// The college's own course-schedule page.
QString officialScheduleUrl();

}  // namespace coursepicker
