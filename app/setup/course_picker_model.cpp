/*
 * Turns typed text, sets of keys and counts into what the picker screen shows, without touching a
 * widget. DepartmentIndex prepares the search texts once; filtered() then scores departments and
 * courses against the query, drops what does not match and sorts the rest. The toggles take a set
 * by value and return the changed copy, so the caller has to store the result. The text functions
 * turn counts and courses into translated wording.
 */
#include "setup/course_picker_model.h"

#include <QCoreApplication>
#include <algorithm>

#include "catalog/course_search_engine.h"
#include "platform/foundation/text.h"

namespace coursepicker {

namespace {

// The free functions here have no tr() of their own; this one looks their texts up under the
// CoursePickerView context.
QString tr(const char* text)
{
    return QCoreApplication::translate("CoursePickerView", text);
}

// Carries an item with its score through sorting; the score is dropped when the result is built.
template <typename T>
struct Ranked {
    T value;
    int rank = 0;
};

}  // namespace

// Fills two lists that run parallel to m_departments: m_courseTexts[d][c] belongs to
// m_departments[d].courses[c]. filtered() relies on matching positions, so an entry must never be
// added, skipped or reordered in one list alone.
DepartmentIndex::DepartmentIndex(QList<CourseDepartment> departments) : m_departments(std::move(departments))
{
    m_departmentTexts.reserve(m_departments.size());
    m_courseTexts.reserve(m_departments.size());
    for (const CourseDepartment& department : std::as_const(m_departments)) {
        m_departmentTexts.append(CourseSearchEngine::prepare(department));
        QList<CourseSearchEngine::PreparedCourse> courses;
        courses.reserve(department.courses.size());
        for (const Course& course : department.courses)
            courses.append(CourseSearchEngine::prepare(course));
        m_courseTexts.append(std::move(courses));
    }
}

QList<CourseDepartment> filteredDepartments(const QList<CourseDepartment>& departments, const QString& searchText)
{
    // Returns early so that a blank query does not prepare every text just to hand the list back.
    if (searchText.trimmed().isEmpty())
        return departments;
    return DepartmentIndex(departments).filtered(searchText);
}

QList<CourseDepartment> DepartmentIndex::filtered(const QString& searchText) const
{
    const QString query = searchText.trimmed();
    if (query.isEmpty())
        return m_departments;
    const CourseSearchEngine::PreparedQuery prepared = CourseSearchEngine::prepareQuery(query);

    QList<Ranked<CourseDepartment>> kept;
    for (qsizetype d = 0; d < m_departments.size(); ++d) {
        const CourseDepartment& department = m_departments[d];
        const int departmentScore = CourseSearchEngine::scoreText(m_departmentTexts[d], prepared);
        QList<Ranked<Course>> courses;
        for (qsizetype c = 0; c < department.courses.size(); ++c) {
            const int score = CourseSearchEngine::score(m_courseTexts[d][c], prepared);
            // With a department score of 5 and course scores 0 and 8, both courses stay, ranked 5
            // and 8. With a department score of 0 the first course drops out.
            if (score > 0 || departmentScore > 0)
                courses.append({department.courses[c], std::max(departmentScore, score)});
        }
        // This also drops a department that matches by itself but has no courses.
        if (courses.isEmpty())
            continue;
        std::stable_sort(courses.begin(), courses.end(), [](const Ranked<Course>& a, const Ranked<Course>& b) {
            if (a.rank != b.rank)
                return a.rank > b.rank;
            return platform::localizedStandardCompare(a.value.code, b.value.code) < 0;
        });
        CourseDepartment filtered{department.code, department.name, {}};
        filtered.courses.reserve(courses.size());
        for (const Ranked<Course>& c : courses)
            filtered.courses.append(c.value);
        // first() is the best course only because the sort has already run. In the example above
        // the department ranks max(5, 8) = 8.
        kept.append({std::move(filtered), std::max(departmentScore, courses.first().rank)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Ranked<CourseDepartment>& a, const Ranked<CourseDepartment>& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        return platform::localizedStandardCompare(a.value.name, b.value.name) < 0;
    });
    QList<CourseDepartment> result;
    result.reserve(kept.size());
    for (Ranked<CourseDepartment>& d : kept)
        result.append(std::move(d.value));
    return result;
}

// The text is deliberately taken untrimmed, unlike in filtered(): a single space opens every group
// while the list itself stays complete.
bool isExpanded(const QString& searchText, const QSet<QString>& expandedDepartmentIDs, const QString& departmentCode)
{
    return !searchText.isEmpty() || expandedDepartmentIDs.contains(departmentCode);
}

QSet<QString> toggled(QSet<QString> selection, const Course& course)
{
    const QString key = course.id();
    // remove() reports whether the key was there, so one lookup decides between taking out and
    // adding.
    if (!selection.remove(key))
        selection.insert(key);
    return selection;
}

QSet<QString> toggledDepartment(QSet<QString> expanded, const CourseDepartment& department)
{
    if (!expanded.remove(department.code))
        expanded.insert(department.code);
    return expanded;
}

QString counterTitle(qsizetype selected)
{
    // Only exactly 1 takes the singular; zero reads "0 courses selected".
    return (selected == 1 ? tr("%1 course selected") : tr("%1 courses selected")).arg(selected);
}

QString counterHint(qsizetype selected)
{
    return selected == 0 ? tr("Select at least one to continue") : tr("Add or remove as many as you like");
}

QString continueTitle(qsizetype selected)
{
    return selected == 0 ? tr("Choose at least one course") : tr("Build my timetable");
}

QString areasText(qsizetype departments)
{
    return tr("%1 areas").arg(departments);
}

QString courseCountText(qsizetype courses)
{
    return tr("%1 courses").arg(courses);
}

QString rowSubtitle(const Course& course)
{
    const qsizetype n = course.options.size();
    // The count fills %2 and also picks the word for %3, so one option reads "1 section option".
    return tr("%1  \u2022  %2 %3").arg(course.code).arg(n).arg(n == 1 ? tr("section option") : tr("section options"));
}

QString rowAccessibleName(const Course& course)
{
    return tr("%1, %2").arg(course.code, course.title);
}

QString officialScheduleUrl()
{
    return QStringLiteral("https://www.orvane.edu/course-schedule/");
}

}  // namespace coursepicker
