#include "platform/notifications/notification_center.h"

#include "platform/foundation/dates.h"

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
    return QStringLiteral("notDetermined");
}

std::optional<AuthorizationStatus> authorizationStatusFromRawValue(const QString& raw)
{
    for (const auto& entry : kStatusNames)
        if (raw == QLatin1String(entry.name))
            return entry.status;
    return std::nullopt;
}

bool allowsNotifications(AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::provisional
           || status == AuthorizationStatus::ephemeral;
}

CalendarTrigger CalendarTrigger::matching(const QDateTime& instant, const QTimeZone& zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    return CalendarTrigger{local.date(), local.time().hour(), local.time().minute(), zone};
}

QDateTime CalendarTrigger::fireDate() const
{
    if (!date.isValid() || !timeZone.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    return wallClock(date, hour * 60 + minute, timeZone);
}

}  // namespace platform
