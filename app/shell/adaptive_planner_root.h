#pragma once
// The root of the planner's window: measures the content area and hands that size down to every
// screen (the planner layout), hosts the one planner screen, and keeps the window's minimum size.
#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <memory>

#include "kit/planner_layout.h"
#include "shell/planner_services.h"

namespace platform {
class Clock;
class UserDefaults;
}
class ContentView;
class PlannerController;
class PlannerSyncCoordinator;
class PlannerSyncLink;
class StartupWork;

// What the planner is built over: the store, the clock, the services and the coordinator.
struct PlannerEnvironment {
    platform::UserDefaults* store = nullptr;
    const platform::Clock* clock = nullptr;
    PlannerServices services;
    PlannerSyncCoordinator* sync = nullptr;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The window's minimum content size; set again on every configuration, never removed.
inline constexpr int kMinimumWindowWidth = 640;
inline constexpr int kMinimumWindowHeight = 520;
// Applies the minimum size to `window` (nothing is written when it is already set). True when
// something was written.
bool configureWindow(QWidget* window);

class AdaptivePlannerRoot : public QWidget {
    Q_OBJECT
public:
    explicit AdaptivePlannerRoot(PlannerEnvironment environment, QWidget* parent = nullptr);
    // Built for the size it is expected to open at, so that the first screen is arranged for it
    // at once; opening at another size arranges it again, as any resize does.
    AdaptivePlannerRoot(PlannerEnvironment environment, PlannerLayout expected, QWidget* parent = nullptr);
    ~AdaptivePlannerRoot() override;

    PlannerController& planner() const { return *m_planner; }
    ContentView* contentView() const { return m_content; }
    PlannerLayout layout() const { return m_layout; }
    // The start's held work, set before the window is shown: the planner's first appearance
    // waits in it until the first frame. Without it, the planner appears at once.
    void setStartupWork(StartupWork* startup);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<PlannerSyncLink> m_syncLink;  // outlives the planner that watches through it
    std::unique_ptr<PlannerController> m_planner;
    ContentView* m_content;
    PlannerLayout m_layout;
    bool m_appeared = false;
    QPointer<StartupWork> m_startup;
};
