#pragma once
// The planner's six pages, in the order of the page picker, the sidebar and the menu commands.
#include <QList>
#include <QString>
#include <array>
#include <optional>

enum class SchedulePage { agenda, week, todos, grades, map, month };

inline constexpr std::array<SchedulePage, 6> kAllSchedulePages = {
    SchedulePage::agenda, SchedulePage::week,  SchedulePage::todos,
    SchedulePage::grades, SchedulePage::map,   SchedulePage::month};

// "Agenda", "Week", "To-do", "Grades", "Map", "Month": the stored and shown name.
QString rawValue(SchedulePage page);
std::optional<SchedulePage> schedulePageFromRawValue(const QString& raw);
// Agenda, week and month: the pages of the schedule tab.
bool isScheduleView(SchedulePage page);
// To-do and grades: the pages of the tasks tab (the map is neither).
bool isTaskView(SchedulePage page);
// The pages of the task picker, in order.
QList<SchedulePage> schedulePageTaskViews();
size_t qHash(SchedulePage page, size_t seed = 0);
