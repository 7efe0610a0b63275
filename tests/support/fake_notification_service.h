#pragma once
// A private D-Bus session for one test, and a small org.freedesktop.Notifications service that the
// test owns on it: the desktop's notification bubble without a desktop. Needs `dbus-daemon`.
#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace testsupport {

// Starts `dbus-daemon --session` on a socket in a temporary folder and stops it when destroyed.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name) const;

private:
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
};

struct ReceivedNotification {
    QString appName;
    QString summary;
    QString body;
    QVariantMap hints;
    QString appIcon;
    QStringList actions;
    uint id = 0;  // what Notify answered
};

class FakeNotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Registers the service on `bus`; `capabilities` is what GetCapabilities answers.
    explicit FakeNotificationService(QDBusConnection bus, QStringList capabilities = {QStringLiteral("body")});
    ~FakeNotificationService() override;
    bool isRegistered() const { return m_registered; }
    QList<ReceivedNotification> received() const { return m_received; }

    // What the service sends when the user clicks a notification: ActivationToken (when a token is
    // given), then ActionInvoked. From the service's own connection to the program that showed
    // the notification only, as some servers do (broadcast for an identifier it never gave).
    void invokeAction(uint id, const QString& action, const QString& activationToken = {});
    // NotificationClosed, as when the user dismisses it (reason 2).
    void closeByUser(uint id);

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

signals:
    void notified();

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<ReceivedNotification> m_received;
    QHash<uint, QString> m_shownBy;  // identifier → the unique bus name that showed it

    QDBusMessage notificationSignal(uint id, const QString& name) const;
    bool m_registered = false;
};

// Collects the D-Bus messages that reach its slot `record`.
class DBusMessageRecorder : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> messages;

public slots:
    void record(const QDBusMessage& message)
    {
        messages.append(message);
        emit recorded();
    }

signals:
    void recorded();
};

}  // namespace testsupport
