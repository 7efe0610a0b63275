/*
 * Maps the planner's pages to their text names and back, and sorts them into schedule and task
 * groups.
 */
#include "shell/schedule_page.h"

#include <QHashFunctions>

#include "catalog/raw_value.h"

QString rawValue(SchedulePage page)
{
    switch (page) {
    case SchedulePage::agenda: return QStringLiteral("Agenda");
    case SchedulePage::week: return QStringLiteral("Week");
    case SchedulePage::todos: return QStringLiteral("To-do");
    case SchedulePage::grades: return QStringLiteral("Grades");
    case SchedulePage::map: return QStringLiteral("Map");
    case SchedulePage::month: return QStringLiteral("Month");
    }
    // Reached only by a number outside the enum, which gets an empty string.
    return {};
}

std::optional<SchedulePage> schedulePageFromRawValue(const QString& raw)
{
    // Compares through rawValue(), so the spellings stay in one switch and both directions agree.
    return caseWithText(kAllSchedulePages, raw, [](SchedulePage p) { return rawValue(p); });
}

bool isScheduleView(SchedulePage page)
{
    return page == SchedulePage::agenda || page == SchedulePage::week || page == SchedulePage::month;
}

bool isTaskView(SchedulePage page)
{
    return page == SchedulePage::todos || page == SchedulePage::grades;
}

QList<SchedulePage> schedulePageTaskViews()
{
    return {SchedulePage::todos, SchedulePage::grades};
}

size_t qHash(SchedulePage page, size_t seed)
{
    // The leading :: picks Qt's integer overload.
    return ::qHash(int(page), seed);
}
