#pragma once
// The user-notification centre: pending requests with calendar or time-interval triggers, the
// user's permission to be notified, and how a notification that arrives while the application is
// in front is presented. Every operation that may wait (a prompt, a file, the desktop's service)
// is a coroutine on the main thread.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <functional>
#include <optional>

#include "platform/notifications/notification_request.h"

namespace platform {

enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

QString rawValue(AuthorizationStatus status);
std::optional<AuthorizationStatus> authorizationStatusFromRawValue(const QString& raw);
// Authorized, provisional and ephemeral let notifications through.
bool allowsNotifications(AuthorizationStatus status);

// What became of the user's answer to the permission prompt when its file could not be read back.
struct LostAuthorization {
    enum class Cause {
        missing,  // no file (a cleaned data folder, a new machine with only the settings copied)
        unreadable,  // damaged or empty: replaced by a good one (the old bytes kept as `keptAs`, if any)
        inTheWay,  // something that is no file of ours stands there and is left alone
    };
    Cause cause = Cause::missing;
    QString path;
    QString keptAs;
};

enum class AuthorizationOption { alert = 0x1, sound = 0x2, badge = 0x4 };
Q_DECLARE_FLAGS(AuthorizationOptions, AuthorizationOption)

enum class PresentationOption { banner = 0x1, sound = 0x2, list = 0x4 };
Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    virtual QCoro::Task<QList<NotificationRequest>> pendingRequests() = 0;
    // Removing an identifier that is not pending is not an error; nothing is reported.
    virtual QCoro::Task<> removePendingRequests(QStringList identifiers) = 0;
    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    // Asks the user once, while the status is not determined; afterwards answers from the stored
    // decision. nullopt when the request itself failed.
    virtual QCoro::Task<std::optional<bool>> requestAuthorization(AuthorizationOptions options) = 0;
    // Adding under an identifier that is already pending replaces that request. False when the
    // request could not be added.
    virtual QCoro::Task<bool> add(NotificationRequest request) = 0;
    // The caller knows that permission was given (a reminder kind is switched on, which only
    // permission allows) while the stored answer could not be read back: the answer is taken as
    // given and stored again. What was lost, once; nullopt when nothing was (or the user has
    // answered since).
    virtual std::optional<LostAuthorization> restoreLostAuthorization() { return std::nullopt; }

    // How a notification that arrives while the application runs is shown; the application's
    // delegate decides. Without a delegate nothing is shown in the foreground.
    using PresentationDelegate = std::function<PresentationOptions(const NotificationRequest&)>;
    void setPresentationDelegate(PresentationDelegate delegate) { m_delegate = std::move(delegate); }

protected:
    PresentationOptions presentationOptions(const NotificationRequest& request) const
    {
        return m_delegate ? m_delegate(request) : PresentationOptions{};
    }

private:
    PresentationDelegate m_delegate;
};

}  // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::AuthorizationOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(platform::PresentationOptions)
