/*
 * Gives month items their identity, date, minute and title, and groups them by local day.
 * monthEntriesByDay makes the timetable's events afresh for each grid week, adds open tasks, and
 * sorts each day by minute and then identity. The colour and dimming decisions are separate
 * functions that read one entry at a time.
 */
#include "calendar/model/month_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calendar/model/calendar_texts.h"
#include "catalog/app_theme.h"
#include "platform/foundation/dates.h"

// The shortest decimal text that reads back as the same double; a whole number keeps ".0".
static QString shortestDouble(double value)
{
    // to_chars without a precision writes the shortest text that round-trips, independent of the
    // locale. 3 becomes "3.0", while "1e+20" is left alone because it already has an exponent.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QLatin1StringView(".0");
    return text;
}

QString MonthEntry::id() const
{
    if (const ScheduleEvent* e = event()) {
        const QChar bar = u'|';
        return QStringLiteral("class|") + e->course.code + bar + e->course.title + bar + e->option.id + bar
               + shortestDouble(platform::referenceSeconds(e->start)) + bar + e->meeting.sectionLabel + bar
               + e->meeting.location;
    }
    return QStringLiteral("task|") + todo()->id.toString(QUuid::WithoutBraces).toUpper();
}

QDateTime MonthEntry::day() const
{
    if (const ScheduleEvent* e = event())
        return e->start;
    // A task without a due date yields an invalid QDateTime, which monthEntriesByDay drops.
    return todo()->dueDate.value_or(QDateTime());
}

int MonthEntry::minutes() const
{
    if (const ScheduleEvent* e = event())
        return e->meeting.startMinutes;
    // The time block is checked before startMinutes is dereferenced; −1 lies below every real
    // minute, so untimed tasks sort first.
    return todo()->hasValidTimeBlock() ? *todo()->startMinutes : -1;
}

QString MonthEntry::shortTitle(const QTimeZone& zone) const
{
    if (const ScheduleEvent* e = event())
        return e->course.code + u' ' + calendarClockTime(e->start, zone);
    return todo()->title;
}

QHash<QDate, QList<MonthEntry>> monthEntriesByDay(const MonthScheduleData& data, const MonthlyCalendar& grid,
                                                  const QTimeZone& zone)
{
    // Holds the sort keys beside the entry, so that identity strings are built once per entry and
    // not in each comparison.
    struct Keyed {
        MonthEntry entry;
        QString id;
        int minutes;
    };
    QHash<QDate, QList<Keyed>> grouped;
    const auto add = [&](MonthEntry entry) {
        const QDateTime day = entry.day();
        if (!day.isValid())
            return;
        // Both keys must be read before the entry is moved into the list below.
        QString id = entry.id();
        const int minutes = entry.minutes();
        // The key is the date on the wall clock of `zone`, so an instant near midnight can land on
        // different days in different zones.
        grouped[day.toTimeZone(zone).date()].append({std::move(entry), std::move(id), minutes});
    };
    // The timetable repeats in every grid week, the neighbouring months' days included.
    for (const QDateTime& monday : grid.weekStarts())
        for (ScheduleEvent& event : makeScheduleEvents(data.choices, monday, zone))
            add(MonthEntry::classMeeting(std::move(event)));
    // Tasks are added once, not per week, since a due date is a single day.
    for (const TodoItem& item : data.todoItems)
        if (!item.isCompleted && item.dueDate)
            add(MonthEntry::task(item));

    QHash<QDate, QList<MonthEntry>> out;
    out.reserve(grouped.size());
    for (auto it = grouped.begin(); it != grouped.end(); ++it) {
        QList<Keyed>& list = it.value();
        // Untimed tasks (−1) first; at one minute "class|" sorts before "task|".
        std::stable_sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
            if (a.minutes != b.minutes)
                return a.minutes < b.minutes;
            // Equal minutes fall back to the identity text, which makes the order independent of
            // the order in which choices and tasks arrive; entries with equal identities keep
            // their insertion order.
            return a.id < b.id;
        });
        QList<MonthEntry>& day = out[it.key()];
        day.reserve(list.size());
        for (Keyed& k : list)
            day.append(std::move(k.entry));
    }
    return out;
}

const Course* courseWithID(const QList<Course>& courses, const std::optional<QString>& courseID)
{
    if (!courseID)
        return nullptr;
    // The result points into `courses`, so it is valid only while that list lives unchanged. The
    // first match wins.
    for (const Course& course : courses)
        if (course.id() == *courseID)
            return &course;
    return nullptr;
}

QColor monthEntryAccent(const MonthEntry& entry, const QList<Course>& courses)
{
    if (const ScheduleEvent* e = entry.event())
        return courseAccentColor(e->course.accent);
    if (const Course* course = courseWithID(courses, entry.todo()->courseID))
        return courseAccentColor(course->accent);
    return AppPalette::accent();
}

bool monthEntryIsInactive(const MonthEntry& entry, bool dimsInactiveHalfTermCourses, const QTimeZone& zone)
{
    // Tasks and courses without a half term are never inactive.
    const ScheduleEvent* e = entry.event();
    if (!e || !dimsInactiveHalfTermCourses)
        return false;
    const std::optional<FallHalfTerm> half = e->course.fallHalfTerm();
    return half && !fallHalfTermContains(*half, e->start, zone);
}
