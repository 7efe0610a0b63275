#pragma once
// The term's course offering, carried inside the program. Each table is built once, on first use
// from any thread, and only read afterwards.
#include "catalog/course.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class CourseCatalog
{
public:
    CourseCatalog() = delete;

    // Every course in stored order: department name, then code, then title.
    static const QList<Course>& courses();
    // The courses grouped by subject, in display order of the department names.
    static const QList<CourseDepartment>& departments();
    // The courses keyed by their course key (code + "|" + title).
    static const QHash<QString, Course>& coursesByID();

    // A fresh build of the course table from the compiled-in rows: what courses() does once.
    static QList<Course> buildCourses();

    // The grouping behind departments(), for any course list: groups in order of first
    // appearance, each group stably sorted by code, then the groups stably sorted by name.
    static QList<CourseDepartment> groupIntoDepartments(const QList<Course>& courses);

    struct IDIndex {
        QHash<QString, Course> byID;
        // Keys that more than one course carries. The first course with such a key stays in
        // `byID`; a later one never overwrites it.
        QStringList duplicateIDs;
    };
    static IDIndex indexByID(const QList<Course>& courses);
    // The same for a list that buildCourses() made, with the keys the compiled-in rows carry
    // (no key is assembled at run time). What coursesByID() does once.
    static IDIndex indexBuiltCourses(const QList<Course>& builtCourses);
};
