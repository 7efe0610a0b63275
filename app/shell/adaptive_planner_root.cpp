/*
 * Builds the planner over its environment and keeps the one content view told of the window's
 * size. Construction makes the sync link, then the controller, then the content that refers to it.
 * Each resize hands a new layout down, and the first show starts the planner's appearance, at once
 * or through the held startup work.
 */
#include "shell/adaptive_planner_root.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "platform/foundation/clock.h"
#include "shell/content_view.h"
#include "shell/planner_controller.h"
#include "shell/planner_sync_coordinator.h"
#include "shell/startup_work.h"
#include "sync/views/sync_environment.h"

bool configureWindow(QWidget* window)
{
    if (!window)
        return false;
    const QSize minimum(kMinimumWindowWidth, kMinimumWindowHeight);
    if (window->minimumSize() == minimum)
        return false;
    window->setMinimumSize(minimum);
    return true;
}

AdaptivePlannerRoot::AdaptivePlannerRoot(PlannerEnvironment environment, QWidget* parent)
    : AdaptivePlannerRoot(std::move(environment), PlannerLayout{}, parent)
{
}

AdaptivePlannerRoot::AdaptivePlannerRoot(PlannerEnvironment environment, PlannerLayout expected, QWidget* parent)
    : QWidget(parent), m_layout(expected)
{
    setObjectName(QStringLiteral("adaptivePlannerRoot"));
    PlannerServices services = environment.services;
    // Services that already carry a sync keep it; the link is made only when they have none and a
    // coordinator is given, so m_syncLink can stay null.
    if (!services.sync && environment.sync) {
        m_syncLink = std::make_unique<PlannerSyncLink>(*environment.sync);
        services.sync = m_syncLink.get();
    }
    // Every screen below reaches the coordinator from here (the settings' sync page does).
    setPlannerSyncEnvironment(this, environment.sync);
    m_planner = std::make_unique<PlannerController>(
        environment.store ? *environment.store : platform::UserDefaults::standard(),
        environment.clock ? *environment.clock : platform::Clock::system(), services, environment.zone);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new ContentView(*m_planner, m_layout);
    layout->addWidget(m_content);
    setPlannerLayout(this, m_layout);
}

// Left to QWidget's destructor, the content would be deleted after m_planner, because members are
// destroyed before the base class deletes its children.
AdaptivePlannerRoot::~AdaptivePlannerRoot()
{
    // The screens refer to the planner: they go first.
    delete m_content;
}

void AdaptivePlannerRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout = PlannerLayout{double(event->size().width()), double(event->size().height())};
    setPlannerLayout(this, m_layout);
    m_content->setWindowLayout(m_layout);
}

void AdaptivePlannerRoot::setStartupWork(StartupWork* startup)
{
    m_startup = startup;
}

void AdaptivePlannerRoot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    configureWindow(window());
    // A window hidden and shown again gets another show event; the flag keeps the appearance to
    // the first.
    if (!m_appeared) {
        m_appeared = true;
        // Held until the first frame when the window's start holds its work.
        StartupWork::runWith(m_startup, this, [this] { m_planner->appear(); });
    }
}
