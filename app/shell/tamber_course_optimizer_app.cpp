#include "shell/tamber_course_optimizer_app.h"

#include <QApplication>

#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"

#include "shell/app_identity.h"
#include "shell/backing_store_warmup.h"
#include "shell/main_window.h"
#include "shell/planner_texts.h"
#include "shell/planner_controller.h"
#include "shell/planner_reminder_services.h"
#include "shell/planner_sync_coordinator.h"
#include "shell/start_leftovers.h"
#include "shell/window_activation.h"
#include "sync/views/sync_environment.h"

bool AppDelegate::didFinishLaunching()
{
    // The notification layer asks willPresentNotification() for every notification that arrives
    // while the application is in front. Scroll views need no launch settings on the desktop:
    // touches reach content at once there already.
    return true;
}

AppDelegate::PresentationOptions AppDelegate::willPresentNotification()
{
    return {.banner = true, .sound = true, .list = false, .badge = false};
}

TamberCourseOptimizerApp::TamberCourseOptimizerApp(QApplication& application, PlannerEnvironment environment)
    : m_application(application), m_environment(std::move(environment))
{
    applyDesktopEntryName();
    m_delegate.didFinishLaunching();
}

TamberCourseOptimizerApp::~TamberCourseOptimizerApp()
{
    // Nothing of the start is lost, however soon the application ends.
    m_startup.release();
    // The window's planner uses the services: it goes first.
    delete m_window;
}

PlannerSyncCoordinator& TamberCourseOptimizerApp::sync()
{
    if (!m_sync) {
        m_sync = std::make_unique<PlannerSyncCoordinator>(
            m_environment.store ? *m_environment.store : platform::UserDefaults::standard());
        // Made after the window (on its first need): the screens find it on the root from now on.
        if (m_window)
            setPlannerSyncEnvironment(m_window->root(), m_sync.get());
    }
    return *m_sync;
}

ScenePhase TamberCourseOptimizerApp::phase(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ScenePhase::active;
    case Qt::ApplicationInactive: return ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: return ScenePhase::background;
    }
    return ScenePhase::inactive;
}

void TamberCourseOptimizerApp::onPhase(ScenePhase p)
{
    m_startup.run([this, p] {
        sync().setActive(p == ScenePhase::active);
        if (m_window)
            m_window->root()->planner().setScenePhase(p);
    });
}

MainWindow* TamberCourseOptimizerApp::openWindow()
{
    if (m_window)
        return m_window;
    PlannerEnvironment environment = m_environment;
    // The coordinator comes first, before the planner's first appearance; while the start holds
    // its work, that is after the first frame.
    m_startup.run([this] { sync(); });
    if (m_sync)
        environment.sync = m_sync.get();
    if (!environment.store && !environment.services.classReminders) {
        // The real reminders and widget feed; they outlive the window (made before, freed after).
        // While the start holds its work, the session bus is reached after the first frame.
        m_reminders = PlannerReminderServices::forApplication(
            environment.clock ? *environment.clock : platform::Clock::system());
        // A click on one of its notifications brings the planner forward, as a second start does.
        m_reminders->onNotificationClicked([this](const QVariantMap& platformData) {
            if (m_activation)
                m_activation->activate(platformData);
            else
                bringToFront(m_window, platformData);
        });
        m_startup.run([reminders = m_reminders.get()] { reminders->connectToSession(); });
        m_reminders->onLostAuthorizationRestored([this](const platform::LostAuthorization& lost) {
            if (!m_window)
                return;
            const StoreFailureNotice words = lostReminderFileNotice(lost);
            m_window->showReminderFileNotice(words.title, words.detail);
        });
        // The planner watches the coordinator through the window root, which links the two.
        environment.services = m_reminders->services();
        // The delegate answers for notifications that arrive while the application runs.
        if (platform::NotificationCenter* center = m_reminders->ownCenter())
            center->setPresentationDelegate([](const platform::NotificationRequest&) {
                const AppDelegate::PresentationOptions answer = AppDelegate::willPresentNotification();
                platform::PresentationOptions options;
                options.setFlag(platform::PresentationOption::banner, answer.banner);
                options.setFlag(platform::PresentationOption::sound, answer.sound);
                options.setFlag(platform::PresentationOption::list, answer.list);
                return options;
            });
    }
    // What writes of an earlier run that were stopped half-way left beside the files goes, on the
    // pool once the first frame is out.
    m_startup.run([leftovers = StartLeftovers::forApplication(
                       environment.store ? environment.store->filePath() : platform::UserDefaults::standardFilePath(),
                       m_reminders != nullptr)] { leftovers.removeInBackground(); });
    // Not made yet (held): the planner reaches it through a link that makes it when first asked.
    if (!m_sync && !environment.services.sync) {
        m_syncLink = std::make_unique<PlannerSyncLink>([this]() -> PlannerSyncObservable& { return sync(); });
        environment.services.sync = m_syncLink.get();
    }
    m_window = new MainWindow(environment);
    m_startup.run(applyAppIcon);
    if (m_activation)
        m_startup.run([activation = m_activation.get()] { activation->listen(); });
    m_window->root()->setStartupWork(&m_startup);
    m_window->show();
    warmBackingStoreOnFirstExpose(m_window);
    // The keyboard comes with the window: a window manager gives it, but without one the window
    // would wait for a click before its shortcuts worked. Asked for with the start's work, so that
    // the first frame does not wait for it.
    m_startup.run([window = m_window] {
        if (window)
            window->activateWindow();
    });
    // Once with the phase of the moment, then at every change.
    onPhase(phase(m_application.applicationState()));
    connect(&m_application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { onPhase(phase(state)); });
    return m_window;
}

void TamberCourseOptimizerApp::answerActivations(const QString& busName)
{
    m_activation = std::make_unique<WindowActivation>(busName, [this] { return static_cast<QWidget*>(m_window.data()); });
}

int TamberCourseOptimizerApp::exec()
{
    if (!m_window)
        m_startup.hold();
    openWindow();
    m_startup.releaseAfterFirstFrame(m_window);
    return m_application.exec();
}
