#pragma once
// The application: installs the delegate at launch, holds the one sync coordinator (made when the
// window's content is first built), opens the planner's window at 1180 × 820, and tells the
// coordinator and the planner whenever the application becomes active or stops being active.
#include <QObject>
#include <QPointer>
#include <memory>

#include "shell/adaptive_planner_root.h"

class QApplication;
class MainWindow;
class PlannerSyncCoordinator;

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
    // Installs the delegate; builds nothing else yet.
    explicit TamberCourseOptimizerApp(QApplication& application, PlannerEnvironment environment = {});
    ~TamberCourseOptimizerApp() override;

    // Builds and shows the window; the coordinator is made here, on the first build.
    MainWindow* openWindow();
    int exec();

    PlannerSyncCoordinator* syncIfMade() const { return m_sync.get(); }
    PlannerSyncCoordinator& sync();
    AppDelegate& delegate() { return m_delegate; }

    // The scene phase of an application state of the platform.
    static ScenePhase phase(Qt::ApplicationState state);

private:
    void onPhase(ScenePhase phase);

    QApplication& m_application;
    PlannerEnvironment m_environment;
    AppDelegate m_delegate;
    std::unique_ptr<PlannerSyncCoordinator> m_sync;
    QPointer<MainWindow> m_window;
};
