#pragma once
// The reminder agent: shows the application's pending requests at their time through the
// desktop's notification service, whether or not the application runs. It only reads the
// application's store, writes nothing but its own delivered log, and leaves when nothing is left
// to show and nothing it showed can still be clicked (a click brings the planner forward, starting
// it when it is closed). One agent per settings folder: the one that owns the folder's bus name
// runs, any other leaves at once; agents of other folders run beside it, each with its own store,
// log and names (ReminderFolder).
#include <QDBusConnection>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include "platform/notifications/notification_clicks.h"
#include "platform/notifications/notifier_protocol.h"
#include "platform/notifications/pending_store.h"
#include "platform/notifications/reminder_folder.h"
#include "wall_clock_timer.h"

class NotifierAgent final : public QObject {
    Q_OBJECT
public:
    // How long delivered records are kept after their request could last have been shown.
    static constexpr qint64 kLogKeepMs = 3'600'000;
    // The store and the log are looked at no more often than this, whatever wakes the agent:
    // nothing it does in a look (its own log write among it) can make it look again at once.
    static constexpr qint64 kShortestLookGapMs = 1000;
    // How long a notification the agent showed can still bring the planner forward: the agent
    // stays this long after the last one it showed, unless the service closes them all first.
    // (Long enough for a class reminder's lead and a morning summary to be read and clicked.)
    static constexpr qint64 kClickableMs = 30 * 60'000;

    NotifierAgent(QDBusConnection bus, platform::ReminderFolder folder, QObject* parent = nullptr);

    // The planner beside the agent (they are built and installed together); empty when absent.
    static QString plannerBesideAgent();
    // The planner's name on the session bus, as it answers a second start on its settings folder.
    QString plannerBusName() const;

    // Takes the bus name and looks at the store. False when another agent has the name.
    bool start();

signals:
    // Nothing is left to show and the name is given up: the program may end.
    void finished();

private:
    void recheck();
    // Through the desktop's notification service: once the running application has released it
    // (or at once when none runs); where the session has no notification service, the running
    // application presents it as it presents everything in front.
    void show(const platform::PendingEntry& entry);
    // Release, or Present, on the running application.
    void askPlanner(const platform::PendingEntry& entry, const char* method);
    void notify(const platform::PendingEntry& entry, bool withSound);
    void callFinished();
    // The application answered that it no longer has the request, so nothing was shown: its note
    // goes from the log again (this run still never takes it up again).
    void unrecord(const platform::PendingEntry& entry);
    // Gives up the name, unless the store changed meanwhile.
    void leave();
    bool hasWork(const platform::PendingStore::Contents& store, const QDateTime& now) const;
    bool stillToShow(const platform::PendingEntry& e, const QList<platform::DeliveredLog::Record>& log,
                     const QDateTime& now) const;
    void watch();
    // A click on one of the agent's notifications: the running planner is asked to come forward,
    // as a second start asks it; when none answers, the planner is started.
    void bringPlannerForward(const QVariantMap& platformData);
    // Whether a notification the agent showed may still be clicked.
    bool clickable(const QDateTime& now) const;

    QDBusConnection m_bus;
    platform::ReminderFolder m_folder;
    QString m_service;  // the agent's name, the folder's
    QString m_storePath;
    QString m_logPath;
    WallClockTimer m_timer;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;  // folds a burst of file events into one look
    QTimer m_linger;  // the end of the time a shown notification can be clicked
    platform::NotificationClicks m_clicks;
    QElapsedTimer m_lastLook;
    // What this run has shown (identifier and time in milliseconds): never shown again, whatever
    // the log says.
    QSet<std::pair<QString, qint64>> m_shown;
    std::optional<QStringList> m_capabilities;
    int m_inFlight = 0;
    bool m_leaving = false;
    bool m_logFailing = false;  // the last write of the delivered log failed
};
