#include "platform/notifications/desktop_notify_call.h"

#include <QVariantMap>

namespace platform {

QString desktopNotificationBody(const QString& body, const QStringList& capabilities)
{
    return capabilities.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
}

QDBusMessage desktopCapabilitiesCall()
{
    return QDBusMessage::createMethodCall(QLatin1String(kDesktopNotificationsService),
                                          QLatin1String(kDesktopNotificationsPath),
                                          QLatin1String(kDesktopNotificationsInterface),
                                          QStringLiteral("GetCapabilities"));
}

QDBusMessage desktopNotifyCall(const NotificationContent& content, bool withSound, const QStringList& capabilities)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kDesktopNotificationsService),
                                                       QLatin1String(kDesktopNotificationsPath),
                                                       QLatin1String(kDesktopNotificationsInterface),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(kDesktopEntryId));
    if (withSound && content.defaultSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    call << QStringLiteral("TamberPlan") << uint(0) << QString() << content.title
         << desktopNotificationBody(content.body, capabilities) << QStringList() << hints << int(-1);
    return call;
}

}  // namespace platform
