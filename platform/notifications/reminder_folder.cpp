/*
 * Derives file paths, bus names and the agent's environment from three base folders. The default
 * settings folder gets the plain names, and any other gets names and a data folder marked with its
 * key. Nothing is cached: each call works the key out again from the current fields. Planner and
 * agent must therefore start from the same three values to meet at the same files and names.
 */
#include "platform/notifications/reminder_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/instance/instance_lock.h"
#include "platform/notifications/notifier_protocol.h"

namespace platform {

namespace {

// A bus name element may not start with a digit, and a key may.
QString suffixed(const char* name, const QString& key)
{
    QString out = QString::fromLatin1(name);
    if (!key.isEmpty())
        out += QStringLiteral(".f") + key;
    return out;
}

}  // namespace

QString ReminderFolder::settingsFolder() const
{
    return configHome + QStringLiteral("/TamberPlan");
}

QString ReminderFolder::key() const
{
    return InstanceLock::keyOf(settingsFolder());
}

bool ReminderFolder::isDefault() const
{
    // Compared as the lock compares folders: a link to the default folder is the default folder.
    return key() == InstanceLock::keyOf(home + QStringLiteral("/.config/TamberPlan"));
}

QString ReminderFolder::dataFolder() const
{
    const QString shared = dataHome + QStringLiteral("/TamberPlan");
    // With key K, another folder's data lies in <dataHome>/TamberPlan/settings-K, inside the
    // default folder's data folder.
    return isDefault() ? shared : shared + QStringLiteral("/settings-") + key();
}

QString ReminderFolder::storePath() const
{
    return dataFolder() + QStringLiteral("/notifications.json");
}

QString ReminderFolder::deliveredLogPath() const
{
    return dataFolder() + QStringLiteral("/notifier-delivered.json");
}

QString ReminderFolder::sharedStorePath() const
{
    return isDefault() ? QString() : dataHome + QStringLiteral("/TamberPlan/notifications.json");
}

// Works on the text of the path alone and needs exactly 16 lower-case hex digits after
// "settings-". The default store's own path has no such part and gives an empty string, so a
// change to the layout in dataFolder must be repeated in this pattern.
QString ReminderFolder::sharedStoreBefore(const QString& storePath)
{
    // <data>/TamberPlan/settings-<key>/notifications.json -> <data>/TamberPlan/notifications.json
    static const QRegularExpression own(QStringLiteral("^(.*/TamberPlan)/settings-[0-9a-f]{16}/notifications\\.json$"));
    const QRegularExpressionMatch match = own.match(storePath);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("/notifications.json") : QString();
}

QString ReminderFolder::agentService() const
{
    // An empty key is how the static overload is told to leave the name without a suffix.
    return agentService(isDefault() ? QString() : key());
}

QString ReminderFolder::applicationService() const
{
    return applicationService(isDefault() ? QString() : key());
}

QString ReminderFolder::agentService(const QString& key)
{
    return suffixed(notifier::kAgentService, key);
}

QString ReminderFolder::applicationService(const QString& key)
{
    return suffixed(notifier::kApplicationService, key);
}

QProcessEnvironment ReminderFolder::agentEnvironment(QProcessEnvironment base) const
{
    // Each insert replaces a value already in `base`, and other variables pass through. HOME is
    // needed besides the two XDG folders because isDefault compares against it.
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    base.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    base.insert(QStringLiteral("HOME"), home);
    return base;
}

ReminderFolder ReminderFolder::current()
{
    // The values fill the struct by position, so their order must follow the fields: configHome,
    // dataHome, home.
    return ReminderFolder{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QDir::homePath()};
}

}  // namespace platform
