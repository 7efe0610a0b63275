#include "notifier_agent.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include "platform/foundation/dates.h"
#include "platform/instance/application_activation.h"
#include "platform/notifications/desktop_notify_call.h"

using platform::DeliveredLog;
using platform::PendingEntry;
using platform::PendingStore;

namespace {

constexpr int kCallTimeoutMs = 5000;
constexpr int kSettleMs = 50;

// Where the system keeps its time zone (/etc/localtime, a link that is replaced, not edited).
const QString kZoneFolder = QStringLiteral("/etc");

bool undelivered(const PendingEntry& e, const QList<DeliveredLog::Record>& log)
{
    return !DeliveredLog::contains(log, e.request.identifier, e.fireAt);
}

}  // namespace

NotifierAgent::NotifierAgent(QDBusConnection bus, platform::ReminderFolder folder, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_folder(std::move(folder)), m_service(m_folder.agentService()),
      m_storePath(m_folder.storePath()), m_logPath(m_folder.deliveredLogPath()), m_clicks(m_bus)
{
    connect(&m_timer, &WallClockTimer::timeout, this, &NotifierAgent::recheck);
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &NotifierAgent::recheck);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(kSettleMs); });
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &NotifierAgent::recheck);
    connect(&m_clicks, &platform::NotificationClicks::activated, this, &NotifierAgent::bringPlannerForward);
    // The last one closed: nothing is left to click.
    connect(&m_clicks, &platform::NotificationClicks::closed, this, [this] {
        if (m_clicks.openCount() == 0)
            m_settle.start(kSettleMs);
    });
}

QString NotifierAgent::plannerBesideAgent()
{
    const QFileInfo planner(QCoreApplication::applicationDirPath() + QStringLiteral("/TamberCourseOptimizer"));
    return planner.isFile() && planner.isExecutable() ? planner.absoluteFilePath() : QString();
}

QString NotifierAgent::plannerBusName() const
{
    // The planner's settings folder names its lock and its name.
    return platform::activationBusName(m_folder.key());
}

void NotifierAgent::bringPlannerForward(const QVariantMap& platformData)
{
    if (platform::requestActivation(m_bus, plannerBusName(), platformData, kCallTimeoutMs)
        == platform::ActivationResult::delivered)
        return;
    // No planner answered: start one. (Should one be starting or stuck after all, the new start
    // finds it by its lock and only asks it to come forward.)
    const QString planner = plannerBesideAgent();
    if (planner.isEmpty()) {
        qWarning("TamberPlan reminders: the planner is not installed beside %s, so it cannot be opened.",
                 qPrintable(QCoreApplication::applicationFilePath()));
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What the agent's own launch was given is not the planner's: only the click's token is.
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    if (const QString token = platformData.value(QStringLiteral("activation-token")).toString(); !token.isEmpty())
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
    QProcess process;
    process.setProgram(planner);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        qWarning("TamberPlan reminders: %s could not be started (%s).", qPrintable(planner),
                 qPrintable(process.errorString()));
}

bool NotifierAgent::clickable(const QDateTime& now) const
{
    return m_clicks.openCount() > 0 && m_clicks.lastShownAt().msecsTo(now) < kClickableMs;
}

bool NotifierAgent::start()
{
    if (!m_bus.isConnected() || !m_bus.registerService(m_service))
        return false;
    // The agent that holds the name is the log's only writer: what a killed write of it left goes.
    platform::removeLeftoverTemporaries(m_logPath);
    watch();
    recheck();
    return true;
}

void NotifierAgent::watch()
{
    // The application replaces the store by renaming a new file over it: watch the folder.
    const QString folder = QFileInfo(m_storePath).absolutePath();
    if (QFileInfo(folder).isDir() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    // A new time zone moves no stored instant, but the time is looked at again all the same.
    if (QFileInfo(kZoneFolder).isDir() && !m_watcher.directories().contains(kZoneFolder))
        m_watcher.addPath(kZoneFolder);
}

bool NotifierAgent::stillToShow(const PendingEntry& e, const QList<DeliveredLog::Record>& log, const QDateTime& now) const
{
    return !platform::isMissed(e.fireAt, now) && undelivered(e, log)
           && !m_shown.contains({e.request.identifier, e.fireAt.toMSecsSinceEpoch()});
}

bool NotifierAgent::hasWork(const PendingStore::Contents& store, const QDateTime& now) const
{
    const QList<DeliveredLog::Record> log = DeliveredLog::read(m_logPath);
    return std::any_of(store.entries.cbegin(), store.entries.cend(),
                       [&](const PendingEntry& e) { return stillToShow(e, log, now); });
}

void NotifierAgent::recheck()
{
    if (m_leaving)
        return;
    if (m_lastLook.isValid() && m_lastLook.elapsed() < kShortestLookGapMs) {
        m_settle.start(int(kShortestLookGapMs - m_lastLook.elapsed()));
        return;
    }
    m_lastLook.start();
    watch();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A damaged store reads as empty: nothing is shown from it, and the application, its only
    // writer, keeps it aside and writes a good one at its next refresh, which brings us back.
    const PendingStore::Contents store = PendingStore::read(m_storePath);
    QList<DeliveredLog::Record> log = DeliveredLog::read(m_logPath);
    const qsizetype logged = log.size();
    // A record outlives its request's last chance to be shown by an hour; then it has no use.
    log.removeIf([&](const DeliveredLog::Record& r) {
        return r.fireAt.msecsTo(now) > platform::kLateDeliveryToleranceMs + kLogKeepMs;
    });
    bool logChanged = log.size() != logged;

    QList<PendingEntry> due;
    QDateTime next;
    for (const PendingEntry& e : store.entries) {
        if (!stillToShow(e, log, now))
            continue;
        if (e.fireAt <= now) {
            due.append(e);
            log.append(DeliveredLog::Record{e.request.identifier, e.fireAt});
            logChanged = true;
        } else if (!next.isValid() || e.fireAt < next) {
            next = e.fireAt;
        }
    }
    // Recorded before shown: should the record fail, nothing is shown, so nothing is ever shown
    // twice; a look a second later tries again while the request's minute lasts.
    QString failure;
    const bool recorded = !logChanged || DeliveredLog::write(m_logPath, log, &failure);
    // Said once while it lasts: the agent has no window, and its standard error reaches the
    // session's log.
    if (!recorded && !std::exchange(m_logFailing, true))
        qWarning("TamberPlan reminders: what is shown cannot be noted (%s); due reminders wait until it can be.",
                 qPrintable(failure));
    if (recorded)
        m_logFailing = false;
    const bool unrecorded = !recorded && !due.isEmpty();
    if (unrecorded)
        due.clear();
    std::stable_sort(due.begin(), due.end(),
                     [](const PendingEntry& a, const PendingEntry& b) { return a.fireAt < b.fireAt; });
    for (const PendingEntry& e : std::as_const(due)) {
        m_shown.insert({e.request.identifier, e.fireAt.toMSecsSinceEpoch()});
        show(e);
    }

    if (unrecorded)
        m_settle.start(int(kShortestLookGapMs));
    if (next.isValid())
        m_timer.start(next);
    const QDateTime checked = QDateTime::currentDateTimeUtc();
    if (clickable(checked))
        m_linger.start(int(std::clamp<qint64>(kClickableMs - m_clicks.lastShownAt().msecsTo(checked), 0, kClickableMs)));
    else
        m_linger.stop();
    // A notification still on its way may be one to click: the look after its answer decides.
    if (!next.isValid() && !unrecorded && !m_linger.isActive() && m_inFlight == 0)
        leave();
}

void NotifierAgent::show(const PendingEntry& entry)
{
    namespace n = platform::notifier;
    // Only the planner of this agent's own folder: another folder's has other requests, and would
    // answer that it has none of these.
    const QString application = m_folder.applicationService();
    if (!m_bus.interface()->isServiceRegistered(application).value()) {
        notify(entry, true);
        return;
    }
    // The running planner decides; the agent shows what it releases, so that a click on it
    // still opens the planner once the planner has closed. Without a notification service the
    // planner presents it itself, as a banner of its own.
    const bool release
        = m_bus.interface()->isServiceRegistered(QLatin1String(platform::kDesktopNotificationsService)).value();
    askPlanner(entry, release ? n::kReleaseMethod : n::kPresentMethod);
}

void NotifierAgent::askPlanner(const PendingEntry& entry, const char* method)
{
    namespace n = platform::notifier;
    QDBusMessage call = QDBusMessage::createMethodCall(m_folder.applicationService(),
                                                       QLatin1String(n::kApplicationPath),
                                                       QLatin1String(n::kApplicationInterface), QLatin1String(method));
    call << entry.request.identifier << platform::referenceSeconds(entry.fireAt);
    const bool release = qstrcmp(method, n::kReleaseMethod) == 0;
    // The planner may be slow to answer (a loaded or swapping machine): its answer counts as long
    // as the request may still be shown, and a little past it, as it decided within that time.
    const qint64 showable = QDateTime::currentDateTimeUtc().msecsTo(entry.fireAt) + platform::kLateDeliveryToleranceMs;
    const int timeout = int(std::clamp<qint64>(showable + kCallTimeoutMs, kCallTimeoutMs,
                                               platform::kLateDeliveryToleranceMs + kCallTimeoutMs));
    ++m_inFlight;
    QElapsedTimer asked;
    asked.start();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, entry, release, asked, timeout](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // "Gone": the application no longer has that request, so it is not shown. An
        // application that went away (or never offered the call) did not show it: show it here.
        // No answer within the request's minute leaves it unshown: it is out of date.
        if (w->isError()) {
            const QDBusError::ErrorType type = w->error().type();
            if (release && (type == QDBusError::UnknownMethod || type == QDBusError::UnknownInterface)) {
                // A planner of an earlier version: it presents the request itself.
                askPlanner(entry, platform::notifier::kPresentMethod);
            } else if (type == QDBusError::ServiceUnknown || type == QDBusError::UnknownObject
                       || type == QDBusError::UnknownInterface || type == QDBusError::UnknownMethod
                       || type == QDBusError::Disconnected
                       // No answer long before the time was up: the planner ended without one.
                       || (type == QDBusError::NoReply && asked.elapsed() < timeout - kCallTimeoutMs)) {
                notify(entry, true);
            }
        } else if (release) {
            const QDBusPendingReply<int> reply = *w;
            if (reply.isValid() && reply.value() < 0)
                unrecord(entry);
            else if (reply.isValid() && (reply.value() & platform::notifier::kReleaseShow))
                notify(entry, reply.value() & platform::notifier::kReleaseSound);
        } else if (const QDBusPendingReply<bool> reply = *w; reply.isValid() && !reply.value()) {
            unrecord(entry);
        }
        callFinished();
    });
}

void NotifierAgent::unrecord(const PendingEntry& entry)
{
    QList<DeliveredLog::Record> log = DeliveredLog::read(m_logPath);
    const auto notShown = [&](const DeliveredLog::Record& r) {
        return r.identifier == entry.request.identifier
               && r.fireAt.toMSecsSinceEpoch() == entry.fireAt.toMSecsSinceEpoch();
    };
    // Should the write fail, the note stays: a request the application no longer has is not lost by it.
    if (log.removeIf(notShown) > 0)
        DeliveredLog::write(m_logPath, log);
}

void NotifierAgent::callFinished()
{
    if (--m_inFlight > 0)
        return;
    if (m_leaving)
        emit finished();
    else
        m_settle.start(kSettleMs);  // look again: stay while what was shown can be clicked, or leave
}

void NotifierAgent::notify(const PendingEntry& entry, bool withSound)
{
    if (!m_capabilities) {
        const QDBusReply<QStringList> caps = m_bus.call(platform::desktopCapabilitiesCall(), QDBus::Block, kCallTimeoutMs);
        if (caps.isValid())
            m_capabilities = caps.value();
    }
    // Only the stored title and body go out, as plain text; nothing from the store names a
    // program, a file or an action.
    const QStringList capabilities = m_capabilities.value_or(QStringList());
    const QDBusMessage call = platform::desktopNotifyCall(entry.request.content, withSound, capabilities);
    const bool clickable = platform::offersDefaultAction(capabilities);
    ++m_inFlight;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, clickable](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError())
            m_capabilities.reset();  // the service may come back as another program
        else if (clickable)
            m_clicks.noteShown(w->reply());
        callFinished();
    });
}

void NotifierAgent::leave()
{
    m_bus.unregisterService(m_service);
    // The application writes the store first and then looks for the agent: a store written
    // before the name went is seen here; one written after finds no agent and starts a new one.
    const PendingStore::Contents store = PendingStore::read(m_storePath);
    if (hasWork(store, QDateTime::currentDateTimeUtc()) && m_bus.registerService(m_service)) {
        recheck();
        return;
    }
    m_leaving = true;
    m_timer.stop();
    m_settle.stop();
    if (m_inFlight == 0)
        emit finished();
}
