#pragma once
// The application's side of the reminder agent (tamberplan-notifier): whether it runs, starting
// it, and the XDG autostart entry that brings it back at the next login.
#include <QDBusConnection>
#include <QString>

#include "platform/notifications/reminder_folder.h"

namespace platform {

class NotifierAgentLink {
public:
    // The entry is small; anything larger in its place is not ours and is left alone.
    static constexpr qint64 kMaxEntryBytes = 64 * 1024;

    static constexpr const char* kProgram = "tamberplan-notifier";

    // `agentPath` is the agent's absolute path; `autostartFolder` the XDG autostart folder; `folder`
    // the settings folder whose reminders the agent shows.
    NotifierAgentLink(QString agentPath, QDBusConnection bus = QDBusConnection::sessionBus(),
                      QString autostartFolder = defaultAutostartFolder(),
                      ReminderFolder folder = ReminderFolder::current());

    // The agent beside the running program (built and installed together); empty when absent.
    static QString agentBesideApplication();
    // $XDG_CONFIG_HOME/autostart
    static QString defaultAutostartFolder();

    QString agentPath() const { return m_agentPath; }
    QDBusConnection bus() const { return m_bus; }
    QString autostartEntryPath() const;
    const ReminderFolder& folder() const { return m_folder; }
    // The agent's name on the session bus: one agent per settings folder.
    QString service() const { return m_service; }

    bool isRunning() const;
    // Starts the folder's agent, on the folder, when no agent holds its bus name. False when it
    // could not be started.
    bool ensureRunning() const;

    // Writes the autostart entry (only when its text changed). False when it could not be written
    // or no entry can name the agent, and then `reason` (when given) says why.
    bool installAutostart(QString* reason = nullptr) const;
    // Removes the entry (a link there, not what it names); true when none is left. Anything else
    // found in its place is left there.
    bool removeAutostart() const;

    // Why no entry can start the agent at `agentPath`; empty when one can.
    static QString execRefusal(const QString& agentPath);
    // The text of the entry: `Exec` names the agent by its absolute path, quoted and escaped as
    // desktop entries require, so a path with spaces, quotes or "$" starts that very file. Only
    // for a path that `execRefusal` accepts.
    static QString desktopEntry(const QString& agentPath);
    // One argument of an `Exec` line, before the escaping of the string value.
    static QString quotedExecArgument(const QString& argument);
    // The escaping of a desktop entry's string value (backslash, newline, tab, return).
    static QString escapedValue(const QString& value);

private:
    QString m_agentPath;
    QDBusConnection m_bus;
    QString m_autostartFolder;
    ReminderFolder m_folder;
    QString m_service;
};

}  // namespace platform
