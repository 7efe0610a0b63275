#pragma once
// The menu bar's planner commands: "TamberPlan Settings…" (Ctrl+,) and the "Planner" menu with
// the six pages (Ctrl+1 … Ctrl+6, in the pages' declared order) and the week or month steps
// (Ctrl+Left, Ctrl+Right). They reach the planner only through the actions its window publishes;
// with no planner window focused every item is disabled. A focused text field keeps Ctrl+arrows
// for moving by words (it claims them before the menu sees them).
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include "shell/planner_navigation.h"

class QAction;
class QMenu;
class QMenuBar;

class PlannerCommands : public QObject {
    Q_OBJECT
public:
    using FocusedActions = std::function<std::optional<PlannerActions>()>;
    // Adds the commands to `menuBar`; `focused` answers the actions of the focused planner window,
    // asked again whenever the menu is refreshed and when an item is chosen.
    PlannerCommands(QMenuBar* menuBar, FocusedActions focused, QObject* parent = nullptr);

    // Re-reads the focused actions: titles and enabled states follow them.
    void refresh();

    QAction* settingsAction() const { return m_settings; }
    QAction* pageAction(SchedulePage page) const;
    QAction* previousAction() const { return m_previous; }
    QAction* nextAction() const { return m_next; }
    QMenu* plannerMenu() const { return m_plannerMenu; }

private:
    FocusedActions m_focused;
    QAction* m_settings = nullptr;
    QList<std::pair<SchedulePage, QAction*>> m_pages;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QMenu* m_plannerMenu = nullptr;
};
