/*
 * Turns a map of chosen section ids into course choices, finds which of them overlap in time and
 * words a section's meetings for display. Data runs from resolve to conflictPartners, which
 * compares the resolved sections pair by pair; conflictingCourseIDs is just the key set of that
 * result. Nothing is stored between calls, so callers run the functions again after a selection
 * changes.
 */
#include "setup/imported_timetable_selection.h"

#include <QLocale>
#include <QMap>
#include <algorithm>

#include "catalog/time_label.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"

QList<ScheduledCourseChoice> ImportedTimetableSelection::resolve(const QHash<QString, QString>& selectedOptionIDs,
                                                                 const QList<Course>& courses)
{
    QList<ScheduledCourseChoice> choices;
    if (selectedOptionIDs.isEmpty())
        return choices;
    for (const Course& course : courses) {
        const auto entry = selectedOptionIDs.constFind(course.id());
        if (entry == selectedOptionIDs.constEnd())
            continue;
        // A course listed in the map can still fail here when the id is not one of its sections;
        // it is then left out, so a choice always carries a real section.
        const auto option = std::find_if(course.options.cbegin(), course.options.cend(),
                                         [&](const CourseOption& o) { return o.id == *entry; });
        if (option != course.options.cend())
            choices.append(ScheduledCourseChoice{course, *option});
    }
    platform::stableSortLocalized(choices, [](const ScheduledCourseChoice& c) { return c.course.code; });
    return choices;
}

namespace {

// Two spans on one weekday overlap when each starts before the other ends. 600–650 and 640–700
// collide (600 < 700 and 640 < 650); 600–650 and 650–700 do not, as 650 < 650 fails.
bool collide(const CourseOption& a, const CourseOption& b)
{
    for (const CourseMeeting& x : a.meetings)
        for (const CourseMeeting& y : b.meetings)
            if (x.weekday == y.weekday && x.startMinutes < y.endMinutes && y.startMinutes < x.endMinutes)
                return true;
    return false;
}

}  // namespace

QSet<QString> ImportedTimetableSelection::conflictingCourseIDs(const QList<ScheduledCourseChoice>& choices)
{
    QSet<QString> result;
    const QHash<QString, QStringList> partners = conflictPartners(choices);
    for (auto it = partners.cbegin(); it != partners.cend(); ++it)
        result.insert(it.key());
    return result;
}

QHash<QString, QStringList> ImportedTimetableSelection::conflictPartners(const QList<ScheduledCourseChoice>& choices)
{
    QHash<QString, QStringList> result;
    // Visits each pair in both orders, so both courses get the other's code. A key is created only
    // on a collision, which is why conflictingCourseIDs can rely on the keys alone.
    for (qsizetype i = 0; i < choices.size(); ++i)
        for (qsizetype j = 0; j < choices.size(); ++j)
            if (i != j && collide(choices[i].option, choices[j].option))
                result[choices[i].course.id()].append(choices[j].course.code);
    return result;
}

QString ImportedTimetableSelection::summary(const CourseOption& option)
{
    // Groups in order of first appearance; the texts are sorted afterwards anyway.
    QList<TimeGroup> order;
    QHash<TimeGroup, QList<int>> days;
    for (const CourseMeeting& m : option.meetings) {
        const TimeGroup key{m.startMinutes, m.endMinutes};
        if (!days.contains(key))
            order.append(key);
        days[key].append(m.weekday);
    }
    const QLocale locale;
    QStringList texts;
    for (const TimeGroup& group : order) {
        QList<int> weekdays = days.value(group);
        std::sort(weekdays.begin(), weekdays.end());
        QStringList names;
        for (int w : weekdays) {
            const std::optional<int> qtDay = platform::qtDayOfWeek(w);
            names.append(qtDay ? locale.dayName(*qtDay, QLocale::ShortFormat) : QStringLiteral("?"));
        }
        texts.append(names.join(u'/') + u' ' + time(group.startMinutes) + u'\u2013' + time(group.endMinutes));
    }
    // Sorting the finished texts is not calendar order: in English a "Fri" group comes before a
    // "Mon" group because F precedes M.
    std::sort(texts.begin(), texts.end());  // plain UTF-16 order, case-sensitive
    return texts.join(QStringLiteral("  \u2022  "));
}

QString ImportedTimetableSelection::menuTitle(const CourseOption& option)
{
    return option.sectionLabel + QStringLiteral(" \u2014 ")
           + (option.instructor.isEmpty() ? QStringLiteral("Instructor TBA") : option.instructor);
}

QString ImportedTimetableSelection::time(int minutes)
{
    return timeLabel(minutes);
}

// Hashes the same two fields that equality compares, as QHash needs for equal groups to meet in
// one entry.
size_t qHash(const ImportedTimetableSelection::TimeGroup& group, size_t seed)
{
    return qHashMulti(seed, group.startMinutes, group.endMinutes);
}
