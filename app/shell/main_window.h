#pragma once
// The planner's window: the menu bar with the planner commands and the adaptive root with the
// planner screen.
#include <QMainWindow>
#include <optional>

#include "shell/adaptive_planner_root.h"
#include "shell/planner_navigation.h"

class PlannerCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1180;
    static constexpr int kDefaultHeight = 820;
    static constexpr int kMinimumWidth = kMinimumWindowWidth;
    static constexpr int kMinimumHeight = kMinimumWindowHeight;

    // Over the standard store and the system clock, without services.
    explicit MainWindow(QWidget* parent = nullptr);
    explicit MainWindow(PlannerEnvironment environment, QWidget* parent = nullptr);

    AdaptivePlannerRoot* root() const { return m_root; }
    PlannerCommands* commands() const { return m_commands; }
    // The planner's actions while this window is the focused one; none otherwise.
    std::optional<PlannerActions> focusedActions() const;

private:
    AdaptivePlannerRoot* m_root;
    PlannerCommands* m_commands;
};
