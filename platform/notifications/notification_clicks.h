#pragma once
// Clicks on the notifications this process has shown through the desktop's notification service.
// The service announces every click to every client of the bus (ActionInvoked is a broadcast), and
// any program on the bus can send a signal of that name: a click counts only when it comes from
// the very connection that showed the notification (the unique bus name that answered its
// Notify), names an identifier that connection gave us, and invokes the default action.
// QtCore and QtDBus only: the reminder agent uses it too.
#include <QDBusConnection>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

namespace platform {

class NotificationClicks final : public QObject {
    Q_OBJECT
public:
    // The most notifications remembered at once; the oldest is forgotten first.
    static constexpr qsizetype kMaxRemembered = 256;

    explicit NotificationClicks(QDBusConnection bus, QObject* parent = nullptr);
    ~NotificationClicks() override;

    // Remembers the notification that `reply` (the answer to a Notify call) names.
    void noteShown(const QDBusMessage& reply);
    // Notifications shown here that the service has not said it closed.
    qsizetype openCount() const { return m_shown.size(); }
    // When the last of them was shown; invalid when none is open.
    QDateTime lastShownAt() const;

signals:
    // The user clicked one of ours. `platformData` carries the service's activation token
    // ("activation-token") when it sent one, so the window may take the focus.
    void activated(const QVariantMap& platformData);
    // One of ours was closed, or the service went away with all of them.
    void closed();

private slots:
    void onActionInvoked(uint id, const QString& action, const QDBusMessage& message);
    void onActivationToken(uint id, const QString& token, const QDBusMessage& message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage& message);

private:
    struct Shown {
        QString sender;  // the unique bus name of the service that showed it
        uint id = 0;
        QDateTime at;
        QString token;
    };
    qsizetype find(const QDBusMessage& message, uint id) const;

    QDBusConnection m_bus;
    QList<Shown> m_shown;
    QDBusServiceWatcher* m_watcher = nullptr;
};

}  // namespace platform
