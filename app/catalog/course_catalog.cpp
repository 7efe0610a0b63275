#include "catalog/course_catalog.h"

#include "catalog/catalog_data.h"
#include "platform/foundation/text.h"

#include <algorithm>

QList<Course> CourseCatalog::buildCourses()
{
    using namespace catalogdata;
    QList<Course> courses;
    courses.reserve(kCourseCount);
    for (const CourseRow& row : kCourses) {
        Course course;
        course.subjectCode = text(row.subjectCode);
        course.code = text(row.code);
        course.title = text(row.title);
        course.department = text(row.department);
        course.icon = text(row.icon);
        course.accent = row.accent;
        course.options.reserve(row.optionCount);
        for (int o = row.firstOption; o < row.firstOption + row.optionCount; ++o) {
            const OptionRow& optionRow = kOptions[o];
            CourseOption option;
            option.id = text(optionRow.id);
            option.sectionLabel = text(optionRow.sectionLabel);
            option.instructor = text(optionRow.instructor);
            option.meetings.reserve(optionRow.meetingCount);
            for (int m = optionRow.firstMeeting; m < optionRow.firstMeeting + optionRow.meetingCount; ++m) {
                const MeetingRow& meetingRow = kMeetings[m];
                option.meetings.append(CourseMeeting{meetingRow.weekday, meetingRow.startMinutes,
                                                     meetingRow.endMinutes, text(meetingRow.sectionLabel),
                                                     text(meetingRow.location)});
            }
            course.options.append(std::move(option));
        }
        courses.append(std::move(course));
    }
    return courses;
}

const QList<Course>& CourseCatalog::courses()
{
    static const QList<Course> table = buildCourses();
    return table;
}

const QList<CourseDepartment>& CourseCatalog::departments()
{
    static const QList<CourseDepartment> table = groupIntoDepartments(courses());
    return table;
}

namespace {

template <typename KeyFn>
CourseCatalog::IDIndex indexWithKeys(const QList<Course>& courses, KeyFn keyOf)
{
    CourseCatalog::IDIndex index;
    index.byID.reserve(courses.size());
    const Course unset;
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const Course& course = courses[i];
        const QString key = keyOf(i, course);
        // One hash lookup per course: a fresh slot holds a default course until it is filled.
        Course& slot = index.byID[key];
        if (slot == unset) {
            slot = course;
        } else if (!index.duplicateIDs.contains(key)) {
            index.duplicateIDs.append(key);
        }
    }
    return index;
}

}  // namespace

const QHash<QString, Course>& CourseCatalog::coursesByID()
{
    static const QHash<QString, Course> table = [] {
        IDIndex index = indexBuiltCourses(courses());
        // The shipped data has unique keys (the data test guards it); a duplicate would make one
        // course unreachable by key, so it must never pass a debug run.
        Q_ASSERT_X(index.duplicateIDs.isEmpty(), "CourseCatalog::coursesByID", "duplicate course key");
        return index.byID;
    }();
    return table;
}

QList<CourseDepartment> CourseCatalog::groupIntoDepartments(const QList<Course>& courses)
{
    QList<CourseDepartment> groups;
    QHash<QString, qsizetype> groupOfSubject;
    qsizetype current = -1;
    for (const Course& course : courses) {
        // Courses of one subject mostly follow each other, so the last group is tried first.
        if (current < 0 || groups[current].code != course.subjectCode) {
            auto found = groupOfSubject.constFind(course.subjectCode);
            if (found == groupOfSubject.constEnd()) {
                found = groupOfSubject.insert(course.subjectCode, groups.size());
                groups.append(CourseDepartment{course.subjectCode, course.department, {}});
            }
            current = *found;
        }
        groups[current].courses.append(course);
    }
    // A stable sort leaves an ordered list as it is, so an ordered list (the shipped catalog's
    // groups and names always are) costs one pass of comparisons instead of a full sort.
    const auto sortStably = [](auto& list, auto key) {
        const auto less = [&](const auto& a, const auto& b) {
            return platform::localizedStandardCompare(key(a), key(b)) < 0;
        };
        if (!std::is_sorted(list.cbegin(), list.cend(), less))
            std::stable_sort(list.begin(), list.end(), less);
    };
    for (CourseDepartment& group : groups)
        sortStably(group.courses, [](const Course& c) -> const QString& { return c.code; });
    sortStably(groups, [](const CourseDepartment& d) -> const QString& { return d.name; });
    return groups;
}

CourseCatalog::IDIndex CourseCatalog::indexBuiltCourses(const QList<Course>& courses)
{
    Q_ASSERT(courses.size() == catalogdata::kCourseCount);
    // The rows carry each course's key ready-made; the courses are the rows in the same order.
    return indexWithKeys(courses, [](qsizetype i, const Course&) {
        return catalogdata::text(catalogdata::kCourses[i].key);
    });
}

CourseCatalog::IDIndex CourseCatalog::indexByID(const QList<Course>& courses)
{
    return indexWithKeys(courses, [](qsizetype, const Course& course) { return course.id(); });
}
