#pragma once
// The call to the desktop's notification service (org.freedesktop.Notifications) that shows one
// notification: the same message whether the application or the reminder agent sends it.
// QtCore and QtDBus only.
#include <QDBusMessage>
#include <QString>
#include <QStringList>

#include "platform/notifications/notification_request.h"

namespace platform {

inline constexpr const char* kDesktopNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kDesktopNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kDesktopNotificationsInterface = "org.freedesktop.Notifications";
// The application's desktop entry (installed as <id>.desktop): notification servers take the
// application's name and icon from it, and the window system matches the windows to it.
inline constexpr const char* kDesktopEntryId = "kelp.marsh.TamberCourseOptimizer";

// The title as sent: control characters removed (a NUL among them, so the text after it is kept),
// every line break a space, and cut to what a server shows, ending in "…".
QString desktopNotificationTitle(const QString& title);
// The body as sent: the same, but line breaks kept (as "\n"). Servers that announce "body-markup"
// read the body as markup; user texts are escaped for them so a course title with "<" or "&"
// shows as written.
QString desktopNotificationBody(const QString& body, const QStringList& capabilities);

QDBusMessage desktopCapabilitiesCall();
// Notify with the content's title and body as the two functions above give them, the default
// sound when `withSound` and the content asks for it (silence otherwise), the application's
// desktop entry, and nothing else: no icon, file or action.
QDBusMessage desktopNotifyCall(const NotificationContent& content, bool withSound, const QStringList& capabilities);

}  // namespace platform
