#include "shell/planner_reminder_services.h"

#include <QCoreApplication>
#include <QTimer>

#include "kit/live_status.h"
#include "platform/notifications/in_app_banner.h"

#include <limits>

namespace {

// The stored numbers are 64-bit; anything past an int names no real lead or time of day and
// is left for the schedulers to reject.
int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The planner's own banner is told to assistive technology as a notification is: an alert, and
// its words said once it is on screen.
void announceBanner(platform::InAppBanner* banner)
{
    makeAlert(banner);
    QTimer::singleShot(0, banner, [banner] {
        raiseAlert(banner, banner->body().isEmpty() ? banner->title()
                                                    : banner->title() + QStringLiteral(". ") + banner->body());
    });
}

}  // namespace

QCoro::Task<bool> ClassReminderService::requestAuthorization()
{
    const bool allowed = co_await m_scheduler.requestAuthorization();
    co_return allowed;
}

QCoro::Task<> ClassReminderService::clear()
{
    co_await m_scheduler.clear();
    m_switched(false);
}

QCoro::Task<bool> ClassReminderService::refresh(bool isEnabled, qint64 leadMinutes, QList<ScheduledCourseChoice> choices,
                                                QDateTime now)
{
    if (isEnabled && m_beforeEnabled)
        m_beforeEnabled();
    const bool ok = co_await m_scheduler.refresh(isEnabled, toInt(leadMinutes), std::move(choices), std::move(now));
    m_switched(isEnabled && ok);
    co_return ok;
}

QCoro::Task<> TodoReminderService::clear()
{
    co_await m_scheduler.clear();
    m_switched(false);
}

QCoro::Task<bool> TodoReminderService::refresh(bool isEnabled, qint64 hour, qint64 minute, QList<TodoItem> items,
                                               QDateTime now)
{
    if (isEnabled && m_beforeEnabled)
        m_beforeEnabled();
    const bool ok = co_await m_scheduler.refresh(isEnabled, toInt(hour), toInt(minute), std::move(items), std::move(now));
    m_switched(isEnabled && ok);
    co_return ok;
}

PlannerReminderServices::PlannerReminderServices(platform::NotificationCenter& center, const platform::Clock& clock,
                                                 ClassProgressWidgetBridge bridge)
    : m_center(center), m_classes(center), m_todos(center), m_demo(m_classes, center, clock),
      m_classService(
          m_classes, [this](bool on) { kindSwitched(m_classesOn, on); }, [this] { restoreLostAuthorization(); }),
      m_todoService(
          m_todos, [this](bool on) { kindSwitched(m_todosOn, on); }, [this] { restoreLostAuthorization(); }),
      m_widgetService(std::move(bridge))
{
}

void PlannerReminderServices::restoreLostAuthorization()
{
    // A switch that is on was turned on with permission: a lost answer never turns it off.
    const std::optional<platform::LostAuthorization> lost = m_center.restoreLostAuthorization();
    if (!lost)
        return;
    m_restored = lost;
    if (m_onRestored)
        m_onRestored(*lost);
}

void PlannerReminderServices::onLostAuthorizationRestored(std::function<void(const platform::LostAuthorization&)> handler)
{
    m_onRestored = std::move(handler);
    if (m_onRestored && m_restored)
        m_onRestored(*m_restored);
}

PlannerReminderServices::~PlannerReminderServices()
{
    if (!m_agentCenter)
        return;
    // One more try on the way out, as the store gets, and the centre's retry no longer calls here.
    if (m_autostartFailing)
        installAutostart();
    m_agentCenter->retryAlongside(nullptr);
}

void PlannerReminderServices::useAgent(platform::LocalNotificationCenter& center,
                                       std::unique_ptr<platform::NotifierAgentLink> agent, QString deliveredLogPath)
{
    m_agent = std::move(agent);
    m_agentCenter = &center;
    // While the application runs the agent hands each due request to it, to be presented in front.
    center.listenForAgent(m_agent->bus());
    // Written first, looked for second: an agent on its way out sees the new store itself.
    center.handDeliveryToAgent(std::move(deliveredLogPath), [link = m_agent.get()](bool hasPending) {
        if (hasPending)
            link->ensureRunning();
    });
    center.setAgentPresence([link = m_agent.get()] { return link->isRunning(); },
                            [link = m_agent.get()] { return link->ensureRunning(); });
}

void PlannerReminderServices::kindSwitched(std::optional<bool>& kind, bool on)
{
    kind = on;
    if (!m_agent)
        return;
    if (on) {
        // Back at the next login, also when the planner is not opened.
        installAutostart();
        if (m_agentCenter->pendingCount() > 0)
            m_agent->ensureRunning();
    } else if (m_classesOn == false && m_todosOn == false && m_agentCenter->pendingCount() == 0) {
        m_agentCenter->retryAlongside(nullptr);
        m_agent->removeAutostart();
    }
}

bool PlannerReminderServices::installAutostart()
{
    if (m_classesOn != true && m_todosOn != true)
        return true;  // switched off meanwhile: nothing left to write
    QString reason;
    if (m_agent->installAutostart(&reason)) {
        m_autostartFailing = false;
        return true;
    }
    // A path no entry can name stays so: there is nothing to try again.
    if (!platform::NotifierAgentLink::execRefusal(m_agent->agentPath()).isEmpty())
        return true;
    if (!reason.endsWith(u'.'))
        reason += u'.';
    if (!std::exchange(m_autostartFailing, true))
        qWarning("%s", qPrintable(QCoreApplication::translate("PlannerReminderServices",
                                                              "The reminder agent's autostart entry could not be "
                                                              "written. %1 It is written as soon as it can be.")
                                      .arg(reason)));
    // Tried again with the reminder store, which a read-only or full folder holds back the same way.
    m_agentCenter->retryAlongside([this] { return installAutostart(); });
    return false;
}

// The desktop's notification service, reached over the session bus from the moment it is made:
// when the bundle connects to the session, or at the first notification shown if that comes first.
class PlannerReminderServices::SessionDelivery final : public platform::NotificationDelivery {
public:
    void connect()
    {
        if (m_delivery)
            return;
        m_delivery = std::make_unique<platform::DesktopNotificationDelivery>(
            QDBusConnection::sessionBus(), std::make_unique<platform::InAppBannerDelivery>(&announceBanner));
        m_delivery->setActivationHandler([this](const QVariantMap& platformData) {
            if (m_onActivation)
                m_onActivation(platformData);
        });
    }
    void setActivationHandler(platform::DesktopNotificationDelivery::ActivationHandler handler)
    {
        m_onActivation = std::move(handler);
    }
    QCoro::Task<bool> present(platform::NotificationRequest request, platform::PresentationOptions options) override
    {
        connect();
        return m_delivery->present(std::move(request), options);
    }

private:
    std::unique_ptr<platform::DesktopNotificationDelivery> m_delivery;
    platform::DesktopNotificationDelivery::ActivationHandler m_onActivation;
};

std::unique_ptr<PlannerReminderServices> PlannerReminderServices::forApplication(const platform::Clock& clock)
{
    auto delivery = std::make_shared<SessionDelivery>();
    auto center = std::make_unique<platform::LocalNotificationCenter>(
        platform::LocalNotificationCenter::defaultStorePath(), clock, delivery,
        &platform::LocalNotificationCenter::askInApp);
    center->setPresentationDelegate([](const platform::NotificationRequest&) {
        return platform::PresentationOptions(platform::PresentationOption::banner | platform::PresentationOption::sound);
    });
    // Who shows the requests is known once the session is: the agent may be showing one now.
    center->holdDelivery();
    auto services = std::make_unique<PlannerReminderServices>(*center, clock, ClassProgressWidgetBridge::forApplication(clock));
    services->m_ownCenter = std::move(center);
    services->m_sessionDelivery = std::move(delivery);
    return services;
}

void PlannerReminderServices::connectToSession(const QString& agentPath)
{
    if (m_connectedToSession || !m_sessionDelivery)
        return;
    m_connectedToSession = true;
    m_sessionDelivery->connect();
    if (QDBusConnection::sessionBus().isConnected() && !agentPath.isEmpty())
        useAgent(*m_ownCenter, std::make_unique<platform::NotifierAgentLink>(agentPath));
    else
        m_ownCenter->deliverHere();
}

void PlannerReminderServices::onNotificationClicked(std::function<void(const QVariantMap&)> handler)
{
    if (m_sessionDelivery)
        m_sessionDelivery->setActivationHandler(std::move(handler));
}

PlannerServices PlannerReminderServices::services(PlannerSyncSource* sync)
{
    return PlannerServices{&m_classService, &m_todoService, &m_widgetService, sync, &m_demo};
}
