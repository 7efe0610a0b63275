#pragma once
// What a planner and its reminder agent share, for one settings folder: the pending store, the
// agent's delivered log, the agent's name on the session bus and the planner's name there for the
// requests the agent hands it. Planners on other settings folders run side by side, each with an
// agent of its own, so none of these may be shared between two folders: a reminder handed to
// another folder's planner, or an agent name held for another folder, loses the reminder.
//
// The settings folder of a default installation (~/.config/TamberPlan) keeps the names and files
// it had when there was one agent per user, so that what an older version stored (and an older
// agent still running) carries on. Any other folder's names end in ".f" and the folder's key (the
// hash that names its lock and the planner's own bus name), and its files live in a folder of
// their own, "settings-<key>", in the data folder. QtCore only: the agent links this too.
#include <QProcessEnvironment>
#include <QString>

namespace platform {

struct ReminderFolder {
    // $XDG_CONFIG_HOME, $XDG_DATA_HOME and $HOME as the planner sees them: everything below
    // follows from these, and the agent is started with them so that it serves the same folder.
    QString configHome;
    QString dataHome;
    QString home;

    // The planner's settings folder: <configHome>/TamberPlan.
    QString settingsFolder() const;
    // InstanceLock::keyOf(settingsFolder()).
    QString key() const;
    // Whether this is the settings folder of a default installation (<home>/.config/TamberPlan).
    bool isDefault() const;

    // The folder of the two files below: <dataHome>/TamberPlan, or <dataHome>/TamberPlan/settings-<key>.
    QString dataFolder() const;
    QString storePath() const;  // notifications.json, written by the planner only
    QString deliveredLogPath() const;  // notifier-delivered.json, written by the agent only
    // The store of a default installation in the same data folder, which every settings folder
    // shared before each had its own; empty for the default folder, whose store it is.
    QString sharedStorePath() const;
    // The same for a store path: the shared store when `storePath` is another folder's own store,
    // else empty.
    static QString sharedStoreBefore(const QString& storePath);

    QString agentService() const;  // org.tamberplan.Notifier[.f<key>]
    QString applicationService() const;  // org.tamberplan.TamberPlan[.f<key>]

    // The environment to start this folder's agent in: `base` with the three folders set.
    QProcessEnvironment agentEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // The folder of this process, from its environment.
    static ReminderFolder current();
    // The agent's and planner's names of the folder with `key`; the default folder's when empty.
    static QString agentService(const QString& key);
    static QString applicationService(const QString& key);
};

}  // namespace platform
