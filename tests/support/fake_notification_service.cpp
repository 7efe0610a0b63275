/*
 * Lets tests exchange desktop notifications over a D-Bus daemon started for them.
 * PrivateSessionBus launches the daemon, reads its address and opens named connections to it;
 * FakeNotificationService claims the standard notification name on the connection it is given,
 * records incoming Notify calls and sends the signals a desktop would answer with. Destroy the
 * service before the bus, whose destructor closes the connections and ends the daemon.
 */
#include "support/fake_notification_service.h"

#include <QDir>
#include <QStandardPaths>

namespace testsupport {

PrivateSessionBus::PrivateSessionBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Without the program no process is created and the address stays empty; the destructor allows
    // for that.
    if (daemon.isEmpty())
        return;
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProgram(daemon);
    m_daemon->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                            QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    m_daemon->start();
    if (!m_daemon->waitForStarted(5000))
        return;
    // The daemon prints its address once it listens.
    QByteArray line;
    // The address can arrive in pieces, so they are joined until a newline; a wait that times out
    // ends the loop with what was read.
    while (!line.contains('\n') && m_daemon->waitForReadyRead(5000))
        line += m_daemon->readAllStandardOutput();
    m_address = QString::fromUtf8(line).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(3000))
            m_daemon->kill();
        m_daemon->waitForFinished(3000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const
{
    const_cast<PrivateSessionBus*>(this)->m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

FakeNotificationService::FakeNotificationService(QDBusConnection bus, QStringList capabilities)
    : m_bus(std::move(bus)), m_capabilities(std::move(capabilities))
{
    // The object comes before the name, so a client that sees the service can already call it.
    // Both must succeed.
    m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                        QDBusConnection::ExportAllSlots)
                   && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationService::~FakeNotificationService()
{
    m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

QStringList FakeNotificationService::GetCapabilities()
{
    return m_capabilities;
}

uint FakeNotificationService::Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                                     const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    // The id to replace is ignored: a replacement is recorded as one more notification with a new
    // id, counted from 1.
    const uint id = uint(m_received.size() + 1);
    m_received.append(ReceivedNotification{appName, summary, body, hints, appIcon, actions, id});
    // Only a call that came over D-Bus has a sender to remember.
    if (calledFromDBus())
        m_shownBy.insert(id, message().service());
    emit notified();
    return id;
}

QDBusMessage FakeNotificationService::notificationSignal(uint id, const QString& name) const
{
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    const QString interface = QStringLiteral("org.freedesktop.Notifications");
    const auto shownBy = m_shownBy.constFind(id);
    // The signal goes to the sender alone, or to every listener when none was recorded for this
    // id.
    return shownBy == m_shownBy.constEnd() ? QDBusMessage::createSignal(path, interface, name)
                                           : QDBusMessage::createTargetedSignal(*shownBy, path, interface, name);
}

void FakeNotificationService::invokeAction(uint id, const QString& action, const QString& activationToken)
{
    // The token goes first, so the client already holds it when the action arrives.
    if (!activationToken.isEmpty())
        m_bus.send(notificationSignal(id, QStringLiteral("ActivationToken")) << id << activationToken);
    m_bus.send(notificationSignal(id, QStringLiteral("ActionInvoked")) << id << action);
}

void FakeNotificationService::closeByUser(uint id)
{
    // Reason 2 means dismissed by the user; CloseNotification sends 3, closed by a call.
    m_bus.send(notificationSignal(id, QStringLiteral("NotificationClosed")) << id << uint(2));
}

void FakeNotificationService::CloseNotification(uint id)
{
    m_bus.send(notificationSignal(id, QStringLiteral("NotificationClosed")) << id << uint(3));
}

}  // namespace testsupport
