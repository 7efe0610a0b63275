#pragma once
// The student's timetable: in memory a list of chosen sections, stored (setting "savedSchedule",
// and the sync document) as a list of course-key and section-id references.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "catalog/course.h"

namespace platform {
class UserDefaults;
}

// One course with the one section chosen for it.
struct ScheduledCourseChoice {
    Course course;
    CourseOption option;

    // The section key: code + "|" + title + "|" + section id.
    QString id() const;
};

struct SavedSchedule {
    struct ChoiceReference {
        QString courseID;  // Course::id(): code + "|" + title
        QString optionID;  // CourseOption::id

        friend bool operator==(const ChoiceReference&, const ChoiceReference&) = default;
    };

    QList<ChoiceReference> choices;

    // The stored text → references; nullopt for the empty text, text that is not JSON, a top
    // level that is not an object, and any missing or mistyped "choices"/"courseID"/"optionID".
    // Unknown keys are ignored. Never a partial result.
    static std::optional<SavedSchedule> decode(const QString& text);
    // {"choices":[{"courseID":…,"optionID":…},…]}, compact, in timetable order.
    static QString encode(const QList<ScheduledCourseChoice>& choices);
    // This value's own text (the same shape as `encode`).
    QString encoded() const;

    // All or nothing: nullopt when there are no references or when any course key or section id
    // is not in `coursesByID`. Duplicates stay, each resolved on its own.
    std::optional<QList<ScheduledCourseChoice>> resolvedChoices(
        const QHash<QString, Course>& coursesByID) const;
    // Against the embedded catalog.
    std::optional<QList<ScheduledCourseChoice>> resolvedChoices() const;

    // Whether a stored text holds a timetable that a write would destroy: it does not decode, or
    // it names a course or section that `coursesByID` does not hold.
    static bool isUnreadable(const QString& storedText, const QHash<QString, Course>& coursesByID);
    // Stores `choices` under `key`. A stored text that could not be read is kept first under
    // key + ".unreadable", so replacing it never loses it silently.
    static void store(platform::UserDefaults& defaults, const QString& key,
                      const QList<ScheduledCourseChoice>& choices,
                      const QHash<QString, Course>& coursesByID);
    // Against the embedded catalog.
    static void store(platform::UserDefaults& defaults, const QString& key,
                      const QList<ScheduledCourseChoice>& choices);
};
