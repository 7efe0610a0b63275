/*
 * Converts the permission status to its text name and back, both directions searching one table,
 * so a name written by rawValue is understood by authorizationStatusFromRawValue.
 */
#include "platform/notifications/notification_center.h"

namespace platform {

namespace {
struct StatusName {
    AuthorizationStatus status;
    const char* name;
};
constexpr StatusName kStatusNames[] = {
    {AuthorizationStatus::notDetermined, "notDetermined"},
    {AuthorizationStatus::denied, "denied"},
    {AuthorizationStatus::authorized, "authorized"},
    {AuthorizationStatus::provisional, "provisional"},
    {AuthorizationStatus::ephemeral, "ephemeral"},
};
}  // namespace

QString rawValue(AuthorizationStatus status)
{
    for (const auto& entry : kStatusNames)
        if (entry.status == status)
            return QString::fromLatin1(entry.name);
    // Reached only by a status without a row in the table; it then reads back as undetermined.
    return QStringLiteral("notDetermined");
}

std::optional<AuthorizationStatus> authorizationStatusFromRawValue(const QString& raw)
{
    for (const auto& entry : kStatusNames)
        if (raw == QLatin1String(entry.name))
            return entry.status;
    // The comparison is exact and case-sensitive: "Denied" or an empty text gives nullopt, and the
    // caller chooses what that means.
    return std::nullopt;
}

bool allowsNotifications(AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::provisional
           || status == AuthorizationStatus::ephemeral;
}

}  // namespace platform
