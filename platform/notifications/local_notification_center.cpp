#include "platform/notifications/local_notification_center.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <qcoro/qcorosignal.h>

#include "platform/foundation/dates.h"
#include "platform/foundation/next_emission.h"
#include "platform/notifications/notifier_protocol.h"

namespace platform {

namespace {

// Runs on after the centre that started it may have gone: it owns what it uses.
QCoro::Task<> presentDetached(std::shared_ptr<NotificationDelivery> delivery, NotificationRequest request,
                              PresentationOptions options)
{
    co_await delivery->present(std::move(request), options);
}

}  // namespace

LocalNotificationCenter::LocalNotificationCenter(QString storePath, const Clock& clock,
                                                 std::shared_ptr<NotificationDelivery> delivery,
                                                 AuthorizationPrompt prompt, QObject* parent)
    : QObject(parent), m_path(std::move(storePath)), m_clock(clock), m_delivery(std::move(delivery)),
      m_prompt(std::move(prompt))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire a few percent of a long wait late: a reminder comes at its time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LocalNotificationCenter::deliverDue);
    m_retry.setInterval(std::chrono::seconds(3));
    connect(&m_retry, &QTimer::timeout, this, &LocalNotificationCenter::retryNow);
    load();
    arm();
}

LocalNotificationCenter::~LocalNotificationCenter()
{
    // One more try for what could not be written before.
    m_saveScheduled = m_saveScheduled || m_unsaved;
    flush();
    // From now on the agent shows what comes due itself.
    if (m_listenBus) {
        m_listenBus->unregisterService(m_listenService);
        m_listenBus->unregisterObject(QLatin1String(notifier::kApplicationPath));
    }
}

void LocalNotificationCenter::scheduleSave()
{
    if (m_saveScheduled)
        return;
    m_saveScheduled = true;
    QTimer::singleShot(0, this, &LocalNotificationCenter::flush);
}

void LocalNotificationCenter::flush()
{
    if (!m_saveScheduled)
        return;
    m_saveScheduled = false;
    save();
}

QString LocalNotificationCenter::defaultStorePath()
{
    return PendingStore::defaultPath();
}

QDateTime LocalNotificationCenter::fireDate(const NotificationTrigger& trigger, const QDateTime& addedAt)
{
    if (const auto* cal = std::get_if<CalendarTrigger>(&trigger))
        return cal->fireDate();
    const double seconds = std::get<TimeIntervalTrigger>(trigger).seconds;
    if (!(seconds > 0) || seconds > 1e9)
        return {};
    return addedAt.addMSecs(qint64(seconds * 1000));
}

void LocalNotificationCenter::load()
{
    const FileRead file = readFile(m_path, PendingStore::fileRules());
    const auto lost = [&](LostAuthorization::Cause cause, QString keptAs = {}) {
        m_lostAnswer = LostAuthorization{cause, m_path, std::move(keptAs)};
    };
    if (file.problem == FileProblem::link) {
        // Not ours to read: the next write replaces the link, never the file it names.
        lost(LostAuthorization::Cause::unreadable);
        scheduleSave();
        return;
    }
    if (!file.ok() && file.problem != FileProblem::missing) {
        // A FIFO, a folder, a file too large or of another user: nothing is read from it, nothing
        // copied, and nothing written over it (the store's writes fail while it is there).
        qWarning("%s", qPrintable(fileProblemText(m_path, file.problem, file.systemText) + QLatin1Char(' ')
                                  + tr("It is left where it is, and reminders are not saved until it is moved.")));
        lost(LostAuthorization::Cause::inTheWay);
        m_unsaved = true;  // (said here: the failing writes that follow say nothing more)
        armRetry();
        return;
    }
    PendingStore::Contents contents = PendingStore::decode(file.bytes);
    if (file.ok() && contents.status == PendingStore::Status::damaged) {
        // Keep the text that could not be read aside (the bytes already read: never a second
        // open), then write a good store in its place; when it cannot be kept, it is not replaced.
        const QString keep = m_path + QStringLiteral(".unreadable");
        if (!file.bytes.isEmpty()) {
            const FileWrite kept = replaceFile(keep, file.bytes, PendingStore::fileRules());
            if (!kept.ok()) {
                m_leaveStore = true;
                lost(LostAuthorization::Cause::inTheWay);
                qWarning("%s", qPrintable(tr("“%1” could not be read and could not be kept aside (%2). It is left "
                                             "where it is, and reminders are not saved until it is moved.")
                                              .arg(m_path, fileProblemText(keep, kept.problem, kept.systemText))));
                return;
            }
        }
        lost(LostAuthorization::Cause::unreadable, file.bytes.isEmpty() ? QString() : keep);
        scheduleSave();
        return;
    }
    m_status = authorizationStatusFromRawValue(contents.authorization).value_or(AuthorizationStatus::notDetermined);
    if (file.problem == FileProblem::missing) {
        adoptSharedAnswer();
        if (m_status == AuthorizationStatus::notDetermined)
            lost(LostAuthorization::Cause::missing);
    }
    const QDateTime now = m_clock.now();
    m_entries = std::move(contents.entries);
    // Those whose moment passed while nobody could show them are gone for good.
    const bool missed = m_entries.removeIf([&](const Entry& e) { return isMissed(e.fireAt, now); }) > 0;
    if (missed || contents.droppedInvalid)
        scheduleSave();
}

std::optional<LostAuthorization> LocalNotificationCenter::restoreLostAuthorization()
{
    // An answer given since (at a prompt) stands, whatever it was.
    if (m_status != AuthorizationStatus::notDetermined)
        m_lostAnswer.reset();
    if (!m_lostAnswer)
        return std::nullopt;
    m_status = AuthorizationStatus::authorized;
    m_saveScheduled = true;  // as the user's answer at a prompt: written at once
    flush();
    return std::exchange(m_lostAnswer, std::nullopt);
}

void LocalNotificationCenter::adoptSharedAnswer()
{
    // A settings folder's own store is new: before, every folder kept its requests in the store
    // of a default installation beside it. The user's answer to the permission prompt comes
    // along, once; the requests there may be another folder's, and the schedulers add this
    // folder's own again at their next refresh.
    const QString shared = ReminderFolder::sharedStoreBefore(m_path);
    if (shared.isEmpty())
        return;
    const PendingStore::Contents before = PendingStore::read(shared);
    const auto answer = authorizationStatusFromRawValue(before.authorization);
    if (before.status != PendingStore::Status::ok || !answer || *answer == AuthorizationStatus::notDetermined)
        return;
    m_status = *answer;
    scheduleSave();
}

void LocalNotificationCenter::handDeliveryToAgent(QString deliveredLogPath, std::function<void(bool)> storeWritten)
{
    m_deliveredLogPath = std::move(deliveredLogPath);
    m_storeWritten = std::move(storeWritten);
    m_held = false;
    absorbDelivered();
    arm();
    if (m_storeWritten && !m_entries.isEmpty())
        m_storeWritten(true);
}

void LocalNotificationCenter::holdDelivery()
{
    m_held = true;
    m_timer.stop();
}

void LocalNotificationCenter::deliverHere()
{
    m_held = false;
    arm();
}

void LocalNotificationCenter::setAgentPresence(std::function<bool()> agentRuns, std::function<bool()> startAgent)
{
    m_agentRuns = std::move(agentRuns);
    m_startAgent = std::move(startAgent);
    arm();
}

void LocalNotificationCenter::absorbDelivered()
{
    if (m_deliveredLogPath.isEmpty())
        return;
    const QList<DeliveredLog::Record> shown = DeliveredLog::read(m_deliveredLogPath);
    const QDateTime now = m_clock.now();
    if (m_entries.removeIf([&](const Entry& e) {
            return isMissed(e.fireAt, now) || DeliveredLog::contains(shown, e.request.identifier, e.fireAt);
        }) > 0)
        scheduleSave();
}

bool LocalNotificationCenter::save()
{
    if (m_leaveStore)
        return false;
    const FileWrite written = PendingStore::write(m_path, PendingStore::encode(rawValue(m_status), m_entries));
    if (!written.ok()) {
        if (!std::exchange(m_unsaved, true)) {
            QString why = fileProblemText(m_path, written.problem, written.systemText);
            if (!why.endsWith(u'.'))
                why += u'.';
            qWarning("%s", qPrintable(tr("Reminders could not be saved. %1 They are kept while TamberPlan runs and "
                                         "saved as soon as they can be.")
                                          .arg(why)));
        }
        armRetry();
        return false;
    }
    m_unsaved = false;
    armRetry();
    if (m_storeWritten)
        m_storeWritten(!m_entries.isEmpty());
    return true;
}

void LocalNotificationCenter::retryUnsaved()
{
    if (m_unsaved)
        scheduleSave();
    runAlongside();
    armRetry();
}

void LocalNotificationCenter::retryNow()
{
    if (m_unsaved) {
        m_saveScheduled = true;
        flush();
    }
    runAlongside();
    armRetry();
}

void LocalNotificationCenter::armRetry()
{
    if ((m_unsaved && !m_leaveStore) || m_alongside) {
        if (!m_retry.isActive())
            m_retry.start();
    } else {
        m_retry.stop();
    }
}

void LocalNotificationCenter::runAlongside()
{
    if (!m_alongside)
        return;
    // Taken out while it runs: it may hand in its successor.
    std::function<bool()> write = std::exchange(m_alongside, nullptr);
    if (!write() && !m_alongside)
        m_alongside = std::move(write);
}

void LocalNotificationCenter::retryAlongside(std::function<bool()> write)
{
    m_alongside = std::move(write);
    armRetry();
}

void LocalNotificationCenter::arm()
{
    const bool withAgent = !m_deliveredLogPath.isEmpty();
    const QDateTime next = nextFireDate();
    if (!next.isValid() || m_held || (withAgent && !m_agentRuns)) {
        m_timer.stop();
        return;
    }
    const QDateTime now = m_clock.now();
    qint64 wait = std::clamp<qint64>(now.msecsTo(next), 0, kLongestWaitMs);
    // Due, and left to the running agent, which hands it over within moments: looked at again
    // a little later in case the agent ends before it does, and when it has had its time to ask.
    if (withAgent && wait == 0) {
        const qint64 untilAnswerDue = now.msecsTo(next) + kAgentAnswerMs;
        wait = untilAnswerDue > 0 ? std::min<qint64>(untilAnswerDue, kAgentRecheckMs) : kAgentRecheckMs;
    }
    m_timer.start(int(wait));
}

QDateTime LocalNotificationCenter::nextFireDate() const
{
    QDateTime next;
    for (const Entry& e : m_entries)
        if (!next.isValid() || e.fireAt < next)
            next = e.fireAt;
    return next;
}

void LocalNotificationCenter::deliverDue()
{
    if (m_held)
        return;
    if (!m_deliveredLogPath.isEmpty()) {
        deliverWithoutAgent();
        return;
    }
    const QDateTime now = m_clock.now();
    QList<Entry> due;
    for (const Entry& e : std::as_const(m_entries))
        if (e.fireAt <= now)
            due.append(e);
    if (!due.isEmpty()) {
        m_entries.removeIf([&](const Entry& e) { return e.fireAt <= now; });
        scheduleSave();
        std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.fireAt < b.fireAt; });
        for (const Entry& e : std::as_const(due)) {
            // A request the machine slept through is not shown late.
            if (isMissed(e.fireAt, now))
                emit delivered(e.request.identifier, false);
            else
                present(e);
        }
    }
    arm();
}

void LocalNotificationCenter::deliverWithoutAgent()
{
    // Out of date: nobody shows it any more, and it is not looked for again.
    const QDateTime now = m_clock.now();
    if (m_entries.removeIf([&](const Entry& e) { return isMissed(e.fireAt, now); }) > 0)
        scheduleSave();
    const bool due = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry& e) { return e.fireAt <= now; });
    if (!due || !m_agentRuns) {
        m_agentStartTried = false;
        arm();
        return;
    }
    if (m_agentRuns()) {
        m_agentStartTried = false;
        // What is due is the running agent's, which asks for it here within moments. Its log is
        // not read then: the agent notes a request before it asks for it, and one dropped as
        // noted in between would be answered "gone" and never be shown. While this centre answers
        // for the application, the agent shows nothing it has not asked for here, so one it has
        // not asked for long after its time is not shown: the agent is stopped or stuck, and the
        // request is shown here (out of the list first: when the agent asks later, it is gone).
        if (!m_listenBus) {
            arm();
            return;
        }
        QList<Entry> unasked;
        for (const Entry& e : std::as_const(m_entries))
            if (e.fireAt.msecsTo(now) >= kAgentAnswerMs)
                unasked.append(e);
        showHere(unasked);
        return;
    }
    // The agent was ended: started again, it shows the request (and hears its click, also once
    // the application has closed).
    if (m_startAgent && !std::exchange(m_agentStartTried, true) && m_startAgent()) {
        m_timer.start(kAgentRecheckMs);
        return;
    }
    m_agentStartTried = false;
    // No agent runs, so none is handing anything over: what the last one noted (it showed it)
    // and what is out of date go, and the rest is shown here. This centre holds the application's
    // name, so an agent that starts after this look asks for the request here and hears that it
    // is gone.
    absorbDelivered();
    QList<Entry> mine;
    for (const Entry& e : std::as_const(m_entries))
        if (e.fireAt <= now)
            mine.append(e);
    showHere(mine);
}

void LocalNotificationCenter::showHere(QList<Entry> entries)
{
    if (entries.isEmpty()) {
        arm();
        return;
    }
    m_entries.removeIf([&](const Entry& e) { return entries.contains(e); });
    // Out of the store before it is shown: an agent started later never finds it there.
    m_saveScheduled = true;
    flush();
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.fireAt < b.fireAt; });
    for (const Entry& e : std::as_const(entries))
        present(e);
    arm();
}

void LocalNotificationCenter::present(const Entry& e)
{
    const PresentationOptions options = presentationOptions(e.request);
    const bool shown = m_delivery
                       && (options.testFlag(PresentationOption::banner) || options.testFlag(PresentationOption::list));
    if (shown)
        presentDetached(m_delivery, e.request, options);
    emit delivered(e.request.identifier, shown);
}

bool LocalNotificationCenter::listenForAgent(QDBusConnection bus, const QString& service)
{
    if (!bus.registerObject(QLatin1String(notifier::kApplicationPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (bus.registerService(service)) {
        m_listenBus = bus;
        m_listenService = service;
        return true;
    }
    bus.unregisterObject(QLatin1String(notifier::kApplicationPath));
    return false;
}

QList<LocalNotificationCenter::Entry>::iterator LocalNotificationCenter::takeable(const QString& identifier,
                                                                               double fireAt)
{
    // Looked up before the agent's log is read back: the agent notes a request there before it
    // hands it over.
    const QDateTime at = dateFromReferenceSeconds(fireAt);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.request.identifier == identifier && e.fireAt == at;
    });
    return it != m_entries.end() && !isMissed(it->fireAt, m_clock.now()) ? it : m_entries.end();
}

bool LocalNotificationCenter::Present(const QString& identifier, double fireAt)
{
    const auto it = takeable(identifier, fireAt);
    if (it == m_entries.end())
        return false;
    const Entry entry = *it;
    m_entries.erase(it);
    scheduleSave();
    present(entry);
    return true;
}

int LocalNotificationCenter::Release(const QString& identifier, double fireAt)
{
    const auto it = takeable(identifier, fireAt);
    if (it == m_entries.end())
        return -1;
    const Entry entry = *it;
    m_entries.erase(it);
    scheduleSave();
    // Answered so late that the asking agent has ended meanwhile: nobody would show it.
    if (calledFromDBus() && !connection().interface()->isServiceRegistered(message().service()).value()) {
        present(entry);
        return -1;
    }
    const PresentationOptions options = presentationOptions(entry.request);
    const bool shown = options.testFlag(PresentationOption::banner) || options.testFlag(PresentationOption::list);
    emit delivered(entry.request.identifier, shown);
    if (!shown)
        return 0;
    return notifier::kReleaseShow | (options.testFlag(PresentationOption::sound) ? notifier::kReleaseSound : 0);
}

QCoro::Task<QList<NotificationRequest>> LocalNotificationCenter::pendingRequests()
{
    retryUnsaved();
    absorbDelivered();
    QList<NotificationRequest> out;
    out.reserve(m_entries.size());
    for (const Entry& e : std::as_const(m_entries))
        out.append(e.request);
    co_return out;
}

QCoro::Task<> LocalNotificationCenter::removePendingRequests(QStringList identifiers)
{
    retryUnsaved();
    absorbDelivered();
    const QSet<QString> ids(identifiers.cbegin(), identifiers.cend());
    if (m_entries.removeIf([&](const Entry& e) { return ids.contains(e.request.identifier); }) > 0) {
        scheduleSave();
        arm();
    }
    co_return;
}

QCoro::Task<AuthorizationStatus> LocalNotificationCenter::authorizationStatus()
{
    co_return m_status;
}

QCoro::Task<std::optional<bool>> LocalNotificationCenter::requestAuthorization(AuthorizationOptions options)
{
    QPointer<LocalNotificationCenter> self(this);
    // One prompt at a time: a second request waits for the user's answer to the first.
    while (m_prompting) {
        co_await platform::nextEmission(this, &LocalNotificationCenter::promptFinished);
        if (!self)
            co_return std::nullopt;
    }
    if (m_status != AuthorizationStatus::notDetermined)
        co_return allowsNotifications(m_status);
    if (!m_prompt)
        co_return std::nullopt;
    m_prompting = true;
    const std::optional<bool> answer = co_await m_prompt(options);
    if (!self)
        co_return answer;
    m_prompting = false;
    if (answer) {
        m_status = *answer ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        m_saveScheduled = true;  // the user's answer is written at once
        flush();
    }
    emit promptFinished();
    co_return answer;
}

QCoro::Task<bool> LocalNotificationCenter::add(NotificationRequest request)
{
    const QDateTime now = m_clock.now();
    const QDateTime fireAt = fireDate(request.trigger, now);
    if (request.identifier.isEmpty() || !fireAt.isValid())
        co_return false;
    // A calendar trigger matches whole minutes: one for the current minute still fires; one for
    // a minute already gone never would.
    const QDateTime minuteStart = now.addMSecs(-(now.toMSecsSinceEpoch() % 60'000));
    if (fireAt < minuteStart)
        co_return false;
    retryUnsaved();
    absorbDelivered();
    bool replaced = false;
    for (Entry& e : m_entries) {
        if (e.request.identifier == request.identifier) {
            e = Entry{request, fireAt};
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_entries.append(Entry{std::move(request), fireAt});
    // Accepted once it is pending here; the file follows on the next turn of the event loop.
    scheduleSave();
    arm();
    co_return true;
}

QCoro::Task<std::optional<bool>> LocalNotificationCenter::askInApp(AuthorizationOptions options)
{
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setObjectName(QStringLiteral("notificationPermissionPrompt"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(QApplication::translate("NotificationPermission", "TamberPlan would like to send you notifications"));
    box->setInformativeText(
        options.testFlag(AuthorizationOption::sound)
            ? QApplication::translate("NotificationPermission", "Notifications may include alerts and sounds.")
            : QApplication::translate("NotificationPermission", "Notifications may include alerts."));
    box->setWindowModality(Qt::WindowModal);
    QPushButton* deny = box->addButton(QApplication::translate("NotificationPermission", "Don\u2019t Allow"),
                                       QMessageBox::RejectRole);
    QPushButton* allow = box->addButton(QApplication::translate("NotificationPermission", "Allow"),
                                        QMessageBox::AcceptRole);
    box->setDefaultButton(allow);
    box->open();
    co_await qCoro(box.data(), &QMessageBox::finished);
    if (!box)
        co_return std::nullopt;
    const QAbstractButton* clicked = box->clickedButton();
    box->deleteLater();
    if (clicked == allow)
        co_return true;
    if (clicked == deny)
        co_return false;
    co_return std::nullopt;
}

}  // namespace platform
