#pragma once
// The notification centre of this machine. Pending requests and the user's answer to the one-time
// permission prompt live in one JSON file, written atomically; requests come due while the
// application runs and are handed to the delivery (the desktop's notification service, or a
// banner inside the application). Requests whose time passed while the application was closed
// are dropped when it starts, as a missed notification would only arrive out of date.
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <memory>

#include "platform/foundation/clock.h"
#include "platform/notifications/notification_center.h"
#include "platform/notifications/notification_delivery.h"

namespace platform {

class LocalNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    using AuthorizationPrompt = std::function<QCoro::Task<std::optional<bool>>(AuthorizationOptions)>;

    // The longest single wait of the delivery timer; a clock that jumped (a suspended machine)
    // is noticed within this time.
    static constexpr int kLongestWaitMs = 60'000;
    // Larger files are not read: they cannot have been written by this centre.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    LocalNotificationCenter(QString storePath, const Clock& clock, std::shared_ptr<NotificationDelivery> delivery,
                            AuthorizationPrompt prompt, QObject* parent = nullptr);
    ~LocalNotificationCenter() override;

    // <data>/TamberPlan/notifications.json
    static QString defaultStorePath();
    // The in-app permission prompt: a window-modal question over the active window with the
    // buttons "Allow" and "Don't Allow"; nullopt when it was closed without an answer.
    static QCoro::Task<std::optional<bool>> askInApp(AuthorizationOptions options);

    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    QCoro::Task<> removePendingRequests(QStringList identifiers) override;
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<std::optional<bool>> requestAuthorization(AuthorizationOptions options) override;
    QCoro::Task<bool> add(NotificationRequest request) override;

    // When the request fires; invalid for a trigger that names no existing time.
    static QDateTime fireDate(const NotificationTrigger& trigger, const QDateTime& addedAt);

    // Hands every request whose time has come to the delivery, earliest first; the timer calls it.
    void deliverDue();
    // Writes what is still unwritten now (the destructor does too).
    void flush();
    // The next time the timer looks, for tests.
    QDateTime nextFireDate() const;

signals:
    // A request came due and left the pending list; `shown` says whether it was handed on for
    // display (the delegate may choose to show nothing).
    void delivered(const QString& identifier, bool shown);
    void promptFinished();

private:
    struct Entry {
        NotificationRequest request;
        QDateTime fireAt;
    };

    void load();
    // Writes on the next turn of the event loop, so a refresh that replaces sixty requests costs
    // one atomic write rather than sixty.
    void scheduleSave();
    bool save();
    void arm();

    QString m_path;
    const Clock& m_clock;
    std::shared_ptr<NotificationDelivery> m_delivery;
    AuthorizationPrompt m_prompt;
    AuthorizationStatus m_status = AuthorizationStatus::notDetermined;
    QList<Entry> m_entries;
    bool m_prompting = false;
    bool m_saveScheduled = false;
    QTimer m_timer;
};

}  // namespace platform
