#pragma once
// What the planner's navigation shows of each page: symbols, the compact bar's three tabs, the
// pickers' page lists, the sidebar's sections and the page headers.
#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "shell/schedule_page.h"

enum class PrimaryNavigationTab { schedule, tasks, map };

inline constexpr std::array<PrimaryNavigationTab, 3> kAllPrimaryNavigationTabs = {
    PrimaryNavigationTab::schedule, PrimaryNavigationTab::tasks, PrimaryNavigationTab::map};

// "Schedule", "Tasks", "Map".
QString rawValue(PrimaryNavigationTab tab);
std::optional<PrimaryNavigationTab> primaryNavigationTabFromRawValue(const QString& raw);
QString icon(PrimaryNavigationTab tab);

// The page's symbol name ("list.bullet", "calendar", …).
QString icon(SchedulePage page);
// The tab a page belongs to: schedule pages, task pages, the map.
PrimaryNavigationTab primaryTab(SchedulePage page);
// The page a tab opens: the last schedule page, the last task page, or the map.
SchedulePage pageOpenedBy(PrimaryNavigationTab tab, SchedulePage lastSchedulePage, SchedulePage lastTasksPage);

// The schedule picker's pages: agenda, week, month.
QList<SchedulePage> schedulePickerPages();

// The sidebar's three sections with their pages, month third.
struct SidebarSection {
    QString title;
    QList<SchedulePage> pages;
};
QList<SidebarSection> sidebarSections();

// The header of a page: kicker and title.
struct PageHeaderTexts {
    QString kicker;
    QString title;
};
PageHeaderTexts pageHeaderTexts(SchedulePage page);
