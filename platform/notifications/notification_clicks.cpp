/*
 * Turns the notification service's broadcast signals into activated and closed for this object's
 * own notifications. noteShown keeps the sender's unique bus name and the identifier from a Notify
 * reply in m_shown, and later signals are looked up there by that pair and ignored when it is
 * absent. An activation token waits on its entry until the click takes it. Since a signal counts
 * only after noteShown, each Notify reply must be handed over before its click can be heard.
 */
#include "platform/notifications/notification_clicks.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include "platform/notifications/desktop_notify_call.h"

namespace platform {

namespace {

// The service's signals this object hears, each with its slot: subscribed while it lives.
template <typename F>
void forEachSubscription(F&& each)
{
    // The SLOT texts must match the slots' parameter types, as Qt resolves them at run time. The
    // trailing QDBusMessage makes QtDBus pass the message itself, from which find reads the
    // sender.
    each(QStringLiteral("ActionInvoked"), SLOT(onActionInvoked(uint,QString,QDBusMessage)));
    each(QStringLiteral("ActivationToken"), SLOT(onActivationToken(uint,QString,QDBusMessage)));
    each(QStringLiteral("NotificationClosed"), SLOT(onNotificationClosed(uint,uint,QDBusMessage)));
}

}  // namespace

NotificationClicks::NotificationClicks(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Subscribed for the service's name: the bus delivers only what its owner of the moment sends.
    forEachSubscription([this](const QString& signal, const char* slot) {
        m_bus.connect(QLatin1String(kDesktopNotificationsService), QLatin1String(kDesktopNotificationsPath),
                      QLatin1String(kDesktopNotificationsInterface), signal, this, slot);
    });
    // A service that goes away takes its notifications with it.
    m_watcher = new QDBusServiceWatcher(QLatin1String(kDesktopNotificationsService), m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) {
                // When the service first appears oldOwner is empty and matches nothing, because
                // noteShown refuses replies without a sender. However many entries go, closed is
                // emitted once.
                if (m_shown.removeIf([&](const Shown& s) { return s.sender == oldOwner; }) > 0)
                    emit closed();
            });
}

NotificationClicks::~NotificationClicks()
{
    if (!m_bus.isConnected())
        return;
    forEachSubscription([this](const QString& signal, const char* slot) {
        m_bus.disconnect(QLatin1String(kDesktopNotificationsService), QLatin1String(kDesktopNotificationsPath),
                         QLatin1String(kDesktopNotificationsInterface), signal, this, slot);
    });
}

void NotificationClicks::noteShown(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.service().isEmpty() || reply.arguments().isEmpty())
        return;
    bool ok = false;
    const uint id = reply.arguments().constFirst().toUInt(&ok);
    // An argument that is no number leaves ok false; 0 is no valid notification identifier.
    if (!ok || id == 0)
        return;
    // A service that gives an identifier again has forgotten the earlier notification.
    m_shown.removeIf([&](const Shown& s) { return s.sender == reply.service() && s.id == id; });
    // Keeps the list at its limit: with 256 entries the first goes and the new one makes 256
    // again. A later click on the dropped one is ignored.
    if (m_shown.size() >= kMaxRemembered)
        m_shown.removeFirst();
    m_shown.append(Shown{reply.service(), id, QDateTime::currentDateTimeUtc(), {}});
}

QDateTime NotificationClicks::lastShownAt() const
{
    // Entries are only ever appended, so the last one is the newest.
    return m_shown.isEmpty() ? QDateTime() : m_shown.constLast().at;
}

qsizetype NotificationClicks::find(const QDBusMessage& message, uint id) const
{
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].id == id && m_shown[i].sender == message.service())
            return i;
    return -1;
}

void NotificationClicks::onActivationToken(uint id, const QString& token, const QDBusMessage& message)
{
    // Sent just before the click it belongs to.
    if (const qsizetype i = find(message, id); i >= 0)
        m_shown[i].token = token;
}

void NotificationClicks::onActionInvoked(uint id, const QString& action, const QDBusMessage& message)
{
    const qsizetype i = find(message, id);
    if (i < 0 || action != QLatin1String(kDefaultAction))
        return;
    QVariantMap platformData;
    // The exchange empties the stored token, so a second click on the same notification does not
    // hand out a used one. The entry itself stays until the service reports it closed.
    if (!m_shown[i].token.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), std::exchange(m_shown[i].token, QString()));
    emit activated(platformData);
}

void NotificationClicks::onNotificationClosed(uint id, uint, const QDBusMessage& message)
{
    if (const qsizetype i = find(message, id); i >= 0) {
        // Removed before the signal, so a receiver of closed already sees the lower openCount.
        m_shown.removeAt(i);
        emit closed();
    }
}

}  // namespace platform
