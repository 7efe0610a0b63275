/*
 * Shows a due notification through the desktop service, or through a fallback when that fails. The
 * desktop path first asks for the service's capabilities, which shape the Notify call and are
 * cached after the first good answer, then awaits the reply. A good reply goes to m_clicks, whose
 * activated signal leads back to the activation handler. Any other outcome passes the request to
 * the fallback with the same options.
 */
#include "platform/notifications/notification_delivery.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <qcoro/qcorodbuspendingcall.h>

#include "platform/notifications/desktop_notify_call.h"
#include "platform/notifications/in_app_banner.h"

namespace platform {

QCoro::Task<bool> InAppBannerDelivery::present(NotificationRequest request, PresentationOptions options)
{
    // Sound alone is not enough: without banner or list nothing is shown and no beep is heard.
    if (!options.testFlag(PresentationOption::banner) && !options.testFlag(PresentationOption::list))
        co_return false;
    InAppBanner::show(request.content.title, request.content.body, m_prepare);
    // Both must agree: the delegate's options allow sound and the request itself asks for it.
    if (options.testFlag(PresentationOption::sound) && request.content.defaultSound)
        QApplication::beep();
    co_return true;
}

DesktopNotificationDelivery::DesktopNotificationDelivery(QDBusConnection bus,
                                                         std::unique_ptr<NotificationDelivery> fallback)
    : m_bus(std::move(bus)), m_fallback(std::move(fallback)), m_clicks(std::make_unique<NotificationClicks>(m_bus))
{
    // The handler is looked up at each click, so it may be set or replaced after construction.
    // With m_clicks as context, the connection ends with that object.
    QObject::connect(m_clicks.get(), &NotificationClicks::activated, m_clicks.get(),
                     [this](const QVariantMap& platformData) {
                         if (m_onActivation)
                             m_onActivation(platformData);
                     });
}

DesktopNotificationDelivery::~DesktopNotificationDelivery() = default;

void DesktopNotificationDelivery::setActivationHandler(ActivationHandler handler)
{
    m_onActivation = std::move(handler);
}

QString DesktopNotificationDelivery::bodyFor(const QString& body, const QStringList& capabilities)
{
    return desktopNotificationBody(body, capabilities);
}

QCoro::Task<QStringList> DesktopNotificationDelivery::capabilities()
{
    if (m_capabilities) {
        QStringList known = *m_capabilities;  // a copy: QCoro moves whatever co_return names
        co_return known;
    }
    const QDBusMessage reply = co_await m_bus.asyncCall(desktopCapabilitiesCall());
    QStringList caps;
    // Only a proper reply is cached; after an error the caller gets an empty list and the next
    // notification asks again.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        caps = reply.arguments().constFirst().toStringList();
        m_capabilities = caps;
    }
    co_return caps;
}

QCoro::Task<bool> DesktopNotificationDelivery::present(NotificationRequest request, PresentationOptions options)
{
    const bool visible = options.testFlag(PresentationOption::banner) || options.testFlag(PresentationOption::list);
    if (!visible)
        co_return false;
    if (m_bus.isConnected()) {
        const QStringList caps = co_await capabilities();
        const QDBusMessage reply = co_await m_bus.asyncCall(
            desktopNotifyCall(request.content, options.testFlag(PresentationOption::sound), caps));
        if (reply.type() == QDBusMessage::ReplyMessage) {
            // A notification without the default action is not remembered, so it does not count in
            // openCount.
            if (offersDefaultAction(caps))
                m_clicks->noteShown(reply);
            co_return true;
        }
        m_capabilities.reset();  // the service may come back as another program
    }
    // Reached without a bus connection or after a failed Notify. The request is still whole here,
    // as only its content was read above, so it can be moved on.
    if (m_fallback) {
        const bool shown = co_await m_fallback->present(std::move(request), options);
        co_return shown;
    }
    co_return false;
}

}  // namespace platform
