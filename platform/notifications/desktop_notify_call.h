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
// application's name and icon from it, and the window system matches the windows to it. The icon
// is installed in the hicolor theme under the same name.
inline constexpr const char* kDesktopEntryId = "kelp.marsh.TamberCourseOptimizer";

// The title as sent: control characters removed (a NUL among them, so the text after it is kept),
// every line break a space, and cut to what a server shows, ending in "…".
QString desktopNotificationTitle(const QString& title);
// The body as sent: the same, but line breaks kept (as "\n"). Servers that announce "body-markup"
// read the body as markup; user texts are escaped for them so a course title with "<" or "&"
// shows as written.
QString desktopNotificationBody(const QString& body, const QStringList& capabilities);

// The one action a notification offers: a click on it (the server's default action) brings the
// planner forward.
inline constexpr const char* kDefaultAction = "default";

// Whether a notification sent to a server with these capabilities can be clicked to bring the
// planner forward (the server announces "actions").
bool offersDefaultAction(const QStringList& capabilities);

QDBusMessage desktopCapabilitiesCall();
// Notify with the content's title and body as the two functions above give them, the default
// sound when `withSound` and the content asks for it (silence otherwise), the application's
// desktop entry and its installed icon (by the same name, for servers that ignore the entry), the
// default action where the server announces "actions", and nothing else: no file, no other action.
QDBusMessage desktopNotifyCall(const NotificationContent& content, bool withSound, const QStringList& capabilities);

}  // namespace platform
