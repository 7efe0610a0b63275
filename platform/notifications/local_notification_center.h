#pragma once
// The notification centre of this machine. Pending requests and the user's answer to the one-time
// permission prompt live in one JSON file (the pending store), written atomically, of which this
// centre is the only writer. Who shows a request when it comes due is chosen once:
//  - the reminder agent (tamberplan-notifier), whenever the session has one: it reads the store,
//    shows each request at its time whether or not the application runs, and records what it
//    showed in a log of its own, which this centre reads back to drop those requests. While
//    this centre holds the application's name, the agent asks it for every due request
//    (Release, or Present where the session has no notification service) and this centre
//    decides, so a request is shown once whoever shows it. When no agent runs at a request's
//    time (it was ended), the agent is started again; only when none comes does this centre
//    show the request itself, after taking it out of the store and reading the agent's log.
//    An agent that runs but has not asked for a request a few seconds after its time (stopped
//    or stuck) counts as gone: this centre shows the request, and the agent asking later hears
//    that it is gone. One that asked and has ended before the answer gets it shown here too;
//  - otherwise this centre, while the application runs, through the delivery (the desktop's
//    notification service, or a banner inside the application).
// Until that choice is made (holdDelivery), nothing is shown: a planner that starts while its
// agent is showing a request must not show it a second time.
// Either way a request is shown only within its minute; one whose minute passed while nobody
// could show it is dropped, as it would only arrive out of date.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/clock.h"
#include "platform/notifications/notification_center.h"
#include "platform/notifications/notification_delivery.h"
#include "platform/notifications/pending_store.h"
#include "platform/notifications/reminder_folder.h"

namespace platform {

class LocalNotificationCenter final : public QObject, public NotificationCenter, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tamberplan.Reminders")
public:
    using AuthorizationPrompt = std::function<QCoro::Task<std::optional<bool>>(AuthorizationOptions)>;

    // The longest single wait of the delivery timer; a clock that jumped (a suspended machine)
    // is noticed within this time.
    static constexpr int kLongestWaitMs = 60'000;

    LocalNotificationCenter(QString storePath, const Clock& clock, std::shared_ptr<NotificationDelivery> delivery,
                            AuthorizationPrompt prompt, QObject* parent = nullptr);
    ~LocalNotificationCenter() override;

    // The store of this process's settings folder (ReminderFolder::current()).
    static QString defaultStorePath();
    // The in-app permission prompt: a window-modal question over the active window with the
    // buttons "Allow" and "Don't Allow"; nullopt when it was closed without an answer.
    static QCoro::Task<std::optional<bool>> askInApp(AuthorizationOptions options);

    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    QCoro::Task<> removePendingRequests(QStringList identifiers) override;
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<std::optional<bool>> requestAuthorization(AuthorizationOptions options) override;
    QCoro::Task<bool> add(NotificationRequest request) override;
    std::optional<LostAuthorization> restoreLostAuthorization() override;

    // When the request fires; invalid for a trigger that names no existing time.
    static QDateTime fireDate(const NotificationTrigger& trigger, const QDateTime& addedAt);

    // From now on the reminder agent shows the requests: this centre arms no timer (unless told
    // how to see the agent, setAgentPresence), reads the agent's log at `deliveredLogPath` at
    // every operation, and calls `storeWritten` after each write of the store with whether
    // anything is still pending (the agent may need starting).
    void handDeliveryToAgent(QString deliveredLogPath, std::function<void(bool hasPending)> storeWritten);
    bool deliversInProcess() const { return m_deliveredLogPath.isEmpty() && !m_held; }
    // Shows nothing until handDeliveryToAgent or deliverHere says who shows the requests.
    void holdDelivery();
    // This centre shows the requests while the application runs (no agent can).
    void deliverHere();
    // With the agent: tells whether it runs, and starts it. At a request's time with no agent
    // running (one that was ended), this centre starts one and looks again a little later; when
    // still none runs, it shows the request itself unless the agent's log has it.
    void setAgentPresence(std::function<bool()> agentRuns, std::function<bool()> startAgent = {});
    // Offers Present and Release on `bus` under the application's name of its settings folder,
    // for that folder's agent. False when another application already holds the name (that one
    // answers).
    bool listenForAgent(QDBusConnection bus,
                        const QString& service = ReminderFolder::current().applicationService());

    // A write that belongs with the store's (the reminder agent's autostart entry, which lives in
    // another folder that may be read-only just the same): tried again at every retry of the store
    // until it returns true. One at a time; a new one (or none) replaces the last. Its owner takes
    // it back (none) before it goes.
    void retryAlongside(std::function<bool()> write);
    // How long the centre waits between its own retries while a write fails (3 s).
    void setRetryInterval(std::chrono::milliseconds interval) { m_retry.setInterval(interval); }

    // Hands every request whose time has come to the delivery, earliest first; the timer calls it.
    // With the agent, only those that no agent is there to show.
    void deliverDue();
    // How soon a due request that the running agent has not yet handed over is looked at again.
    static constexpr int kAgentRecheckMs = 2000;
    // An agent that holds its name but has not asked for a due request this long after its time
    // (it is stopped or stuck) counts as gone: this centre shows the request itself. Should the
    // agent ask later, it hears that the request is gone, so it is shown once.
    static constexpr int kAgentAnswerMs = 5000;
    // Writes what is still unwritten now (the destructor does too).
    void flush();
    qsizetype pendingCount() const { return m_entries.size(); }
    // The next time the timer looks, for tests.
    QDateTime nextFireDate() const;

public slots:
    // The agent hands over a request that came due while the application runs: it is presented as
    // the delegate says and leaves the pending list. False when no such request (identifier and
    // time) is pending here, as when the application has just replaced or removed it.
    Q_SCRIPTABLE bool Present(const QString& identifier, double fireAt);
    // The agent, about to show a request that came due while the application runs, takes it: it
    // leaves the pending list, and the answer says whether and how to show it (the delegate's
    // choice, notifier::kReleaseShow and kReleaseSound); -1 when no such request is pending here.
    // An agent that has gone by the time this centre answers (the answer came too late for it)
    // shows nothing: the request is presented here instead.
    Q_SCRIPTABLE int Release(const QString& identifier, double fireAt);

signals:
    // A request came due and left the pending list; `shown` says whether it was handed on for
    // display (the delegate may choose to show nothing).
    void delivered(const QString& identifier, bool shown);
    void promptFinished();

private:
    using Entry = PendingEntry;

    void load();
    // A store that does not exist yet takes the permission answer of the shared one before it.
    void adoptSharedAnswer();
    // Drops what the agent has shown and what can no longer be shown (agent mode only).
    void absorbDelivered();
    // Writes on the next turn of the event loop, so a refresh that replaces sixty requests costs
    // one atomic write rather than sixty.
    void scheduleSave();
    // A store that could not be written (a full disk, a read-only folder) keeps its requests here
    // and is written again at the next operation (every refresh asks for the pending requests),
    // every few seconds while the failure stands, and at the end; the first failure of a run of
    // them prints a warning with the cause.
    bool save();
    void retryUnsaved();
    void retryNow();
    void runAlongside();
    void armRetry();
    void arm();
    void present(const Entry& entry);
    // The pending entry with this identifier and time, unless its minute is over.
    QList<Entry>::iterator takeable(const QString& identifier, double fireAt);
    void deliverWithoutAgent();
    // Takes `entries` out of the list and the store, then shows them (earliest first).
    void showHere(QList<Entry> entries);

    QString m_path;
    const Clock& m_clock;
    std::shared_ptr<NotificationDelivery> m_delivery;
    AuthorizationPrompt m_prompt;
    AuthorizationStatus m_status = AuthorizationStatus::notDetermined;
    // The store held no answer that could be read (see restoreLostAuthorization).
    std::optional<LostAuthorization> m_lostAnswer;
    QList<Entry> m_entries;
    QString m_deliveredLogPath;
    std::function<void(bool)> m_storeWritten;
    std::function<bool()> m_agentRuns;
    std::function<bool()> m_startAgent;
    bool m_agentStartTried = false;  // for the due requests of this look
    bool m_held = false;
    // Where this centre answers the agent (listenForAgent); the name goes with the centre.
    std::optional<QDBusConnection> m_listenBus;
    QString m_listenService;
    bool m_prompting = false;
    bool m_saveScheduled = false;
    bool m_leaveStore = false;  // an unreadable store that could not be kept aside is not replaced
    bool m_unsaved = false;  // the last write failed
    std::function<bool()> m_alongside;
    QTimer m_timer;
    QTimer m_retry;
};

}  // namespace platform
