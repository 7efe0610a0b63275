#pragma once
// The application: installs the delegate at launch, holds the one sync coordinator (made when the
// window's content is first built), opens the planner's window at 1180 × 820, and tells the
// coordinator and the planner whenever the application becomes active or stops being active.
//
// Started through exec(), the application paints its first frame before it starts the coordinator
// (which writes the settings and its sync document), before the planner's first appearance (the
// home-screen widget's snapshot, the reminder refreshes) and before telling either the phase: all
// of that is held in order and runs right after the first frame (see StartupWork).
#include <QObject>
#include <QPointer>
#include <memory>

#include "shell/adaptive_planner_root.h"
#include "shell/startup_work.h"

class QApplication;
class MainWindow;
class PlannerReminderServices;
class PlannerSyncCoordinator;
class PlannerSyncLink;
class WindowActivation;

enum class ScenePhase;

// The application's delegate. Foreground notifications are shown as a banner with their sound,
// never in the list and without a badge, whatever they are.
class AppDelegate {
public:
    struct PresentationOptions {
        bool banner = false;
        bool sound = false;
        bool list = false;
        bool badge = false;
        friend bool operator==(const PresentationOptions&, const PresentationOptions&) = default;
    };
    // Launch: takes over the foreground presentation of notifications; always succeeds.
    bool didFinishLaunching();
    // The answer for a notification that arrives while the application is in front.
    static PresentationOptions willPresentNotification();
};

class TamberCourseOptimizerApp : public QObject {
    Q_OBJECT
public:
    // Names the application's desktop entry and installs the delegate; builds nothing else yet. Without a store of its own in `environment`
    // the application uses the standard store and this machine's notification service.
    explicit TamberCourseOptimizerApp(QApplication& application, PlannerEnvironment environment = {});
    ~TamberCourseOptimizerApp() override;

    // Builds and shows the window, and (with the start's work) gives it the application's icon and
    // the keyboard; the coordinator is made here, on the first build (while the start's work is
    // held, when that work first needs it).
    MainWindow* openWindow();
    // Holds the start's work until the window's first frame, opens the window and runs the loop.
    int exec();
    StartupWork& startupWork() { return m_startup; }
    // Once the first frame is painted, the window comes to the front at every request on the session
    // bus under `busName` (a later start of the planner on the same settings sends one).
    void answerActivations(const QString& busName);

    PlannerSyncCoordinator* syncIfMade() const { return m_sync.get(); }
    PlannerSyncCoordinator& sync();
    AppDelegate& delegate() { return m_delegate; }

    // The scene phase of an application state of the platform.
    static ScenePhase phase(Qt::ApplicationState state);

private:
    void onPhase(ScenePhase phase);

    QApplication& m_application;
    PlannerEnvironment m_environment;
    StartupWork m_startup;
    AppDelegate m_delegate;
    std::unique_ptr<PlannerSyncCoordinator> m_sync;
    std::unique_ptr<PlannerReminderServices> m_reminders;
    std::unique_ptr<PlannerSyncLink> m_syncLink;  // the planner's link to a coordinator made later
    std::unique_ptr<WindowActivation> m_activation;
    QPointer<MainWindow> m_window;
};
