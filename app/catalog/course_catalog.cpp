#include "catalog/course_catalog.h"

#include "catalog/catalog_data.h"
#include "platform/foundation/text.h"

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

const QHash<QString, Course>& CourseCatalog::coursesByID()
{
    static const QHash<QString, Course> table = [] {
        IDIndex index = indexByID(courses());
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
    for (const Course& course : courses) {
        auto found = groupOfSubject.constFind(course.subjectCode);
        if (found == groupOfSubject.constEnd()) {
            found = groupOfSubject.insert(course.subjectCode, groups.size());
            groups.append(CourseDepartment{course.subjectCode, course.department, {}});
        }
        groups[*found].courses.append(course);
    }
    for (CourseDepartment& group : groups)
        platform::stableSortLocalized(group.courses, [](const Course& c) { return c.code; });
    platform::stableSortLocalized(groups, [](const CourseDepartment& d) { return d.name; });
    return groups;
}

CourseCatalog::IDIndex CourseCatalog::indexByID(const QList<Course>& courses)
{
    IDIndex index;
    index.byID.reserve(courses.size());
    for (const Course& course : courses) {
        const QString key = course.id();
        if (index.byID.contains(key)) {
            if (!index.duplicateIDs.contains(key))
                index.duplicateIDs.append(key);
            continue;
        }
        index.byID.insert(key, course);
    }
    return index;
}
