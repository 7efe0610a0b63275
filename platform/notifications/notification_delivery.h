#pragma once
// Showing a notification that has come due: through the desktop's notification service over
// D-Bus, and, where the session has no such service, as a banner inside the application.
#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/notifications/notification_center.h"
#include "platform/notifications/notification_clicks.h"

namespace platform {

class NotificationDelivery {
public:
    virtual ~NotificationDelivery() = default;
    // Shows the notification with the options the application's delegate chose; true when it was
    // shown somewhere.
    virtual QCoro::Task<bool> present(NotificationRequest request, PresentationOptions options) = 0;
};

class InAppBanner;

// The banner inside the application: the fallback for sessions without a notification service.
class InAppBannerDelivery final : public NotificationDelivery {
public:
    // `prepare` is given each banner before it shows (the application tells assistive technology).
    explicit InAppBannerDelivery(std::function<void(InAppBanner*)> prepare = {}) : m_prepare(std::move(prepare)) {}
    QCoro::Task<bool> present(NotificationRequest request, PresentationOptions options) override;

private:
    std::function<void(InAppBanner*)> m_prepare;
};

// org.freedesktop.Notifications on the given bus (the session bus in the application). When the
// service is missing or refuses the call, the fallback shows the notification instead. A click on
// a notification it showed (where the service offers actions) calls the activation handler.
class DesktopNotificationDelivery final : public NotificationDelivery {
public:
    using ActivationHandler = std::function<void(const QVariantMap& platformData)>;

    explicit DesktopNotificationDelivery(QDBusConnection bus = QDBusConnection::sessionBus(),
                                         std::unique_ptr<NotificationDelivery> fallback
                                         = std::make_unique<InAppBannerDelivery>());
    ~DesktopNotificationDelivery() override;
    QCoro::Task<bool> present(NotificationRequest request, PresentationOptions options) override;

    // Called with the click's platform data (the service's activation token, when it sent one).
    void setActivationHandler(ActivationHandler handler);

    // The body as sent: escaped for servers that read markup (desktopNotificationBody).
    static QString bodyFor(const QString& body, const QStringList& capabilities);

private:
    QCoro::Task<QStringList> capabilities();

    QDBusConnection m_bus;
    std::unique_ptr<NotificationDelivery> m_fallback;
    std::optional<QStringList> m_capabilities;
    std::unique_ptr<NotificationClicks> m_clicks;
    ActivationHandler m_onActivation;
};

}  // namespace platform
