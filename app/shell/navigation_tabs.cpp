/*
 * Answers the navigation's questions from fixed tables: symbols, raw texts, header texts and the
 * grouping of pages into tabs and sections. The functions keep no state, so the caller remembers
 * such things as the last page used under a tab and passes them in. primaryTab leads from a page
 * to its tab, and pageOpenedBy leads from a tab back to a page. The sidebar's first section reuses
 * the schedule picker's list, so a page added there appears in both.
 */
#include "shell/navigation_tabs.h"

#include "catalog/raw_value.h"

QString rawValue(PrimaryNavigationTab tab)
{
    switch (tab) {
    case PrimaryNavigationTab::schedule: return QStringLiteral("Schedule");
    case PrimaryNavigationTab::tasks: return QStringLiteral("Tasks");
    case PrimaryNavigationTab::map: return QStringLiteral("Map");
    }
    // Reached only by a value outside the enum. The switch has no default case, so a compiler can
    // warn when a new tab is left out.
    return {};
}

std::optional<PrimaryNavigationTab> primaryNavigationTabFromRawValue(const QString& raw)
{
    // Uses rawValue as the text of each tab, so both directions share one table.
    return caseWithText(kAllPrimaryNavigationTabs, raw, [](PrimaryNavigationTab t) { return rawValue(t); });
}

QString icon(PrimaryNavigationTab tab)
{
    switch (tab) {
    case PrimaryNavigationTab::schedule: return QStringLiteral("calendar");
    case PrimaryNavigationTab::tasks: return QStringLiteral("checklist");
    case PrimaryNavigationTab::map: return QStringLiteral("map.fill");
    }
    return {};
}

QString icon(SchedulePage page)
{
    switch (page) {
    case SchedulePage::agenda: return QStringLiteral("list.bullet");
    case SchedulePage::week: return QStringLiteral("calendar");
    case SchedulePage::todos: return QStringLiteral("checkmark.circle");
    case SchedulePage::grades: return QStringLiteral("graduationcap.fill");
    case SchedulePage::map: return QStringLiteral("map.fill");
    case SchedulePage::month: return QStringLiteral("calendar.circle");
    }
    return {};
}

PrimaryNavigationTab primaryTab(SchedulePage page)
{
    if (isScheduleView(page))
        return PrimaryNavigationTab::schedule;
    if (isTaskView(page))
        return PrimaryNavigationTab::tasks;
    // The map is what remains: a page that neither test claims lands here, so a new page must be
    // covered by one of them to reach another tab.
    return PrimaryNavigationTab::map;
}

// The remembered pages are returned as given, so the caller must pass a schedule page and a task
// page. With week and grades remembered, the schedule tab opens week, the tasks tab opens grades
// and the map tab ignores both.
SchedulePage pageOpenedBy(PrimaryNavigationTab tab, SchedulePage lastSchedulePage, SchedulePage lastTasksPage)
{
    switch (tab) {
    case PrimaryNavigationTab::schedule: return lastSchedulePage;
    case PrimaryNavigationTab::tasks: return lastTasksPage;
    case PrimaryNavigationTab::map: return SchedulePage::map;
    }
    return SchedulePage::map;
}

QList<SchedulePage> schedulePickerPages()
{
    return {SchedulePage::agenda, SchedulePage::week, SchedulePage::month};
}

QList<SidebarSection> sidebarSections()
{
    return {{QStringLiteral("SCHEDULE"), schedulePickerPages()},
            {QStringLiteral("COURSEWORK"), schedulePageTaskViews()},
            {QStringLiteral("CAMPUS"), {SchedulePage::map}}};
}

PageHeaderTexts pageHeaderTexts(SchedulePage page)
{
    switch (page) {
    case SchedulePage::agenda:
    case SchedulePage::week: return {QStringLiteral("MY TIMETABLE"), QStringLiteral("A week at a glance")};
    case SchedulePage::month: return {QStringLiteral("MY TIMETABLE"), QStringLiteral("A month at a glance")};
    case SchedulePage::todos: return {QStringLiteral("MY TASKS"), QStringLiteral("Things to get done")};
    case SchedulePage::grades: return {QStringLiteral("MY GRADES"), QStringLiteral("Track the semester")};
    case SchedulePage::map: return {QStringLiteral("ORVANE CAMPUS"), QStringLiteral("Find your way around")};
    }
    return {};
}
