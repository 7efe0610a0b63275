#include "platform/notifications/local_notification_center.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

#include "platform/foundation/dates.h"

namespace platform {

namespace {

QJsonObject triggerJson(const NotificationTrigger& trigger)
{
    if (const auto* cal = std::get_if<CalendarTrigger>(&trigger)) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("calendar")},
                           {QStringLiteral("year"), cal->date.year()},
                           {QStringLiteral("month"), cal->date.month()},
                           {QStringLiteral("day"), cal->date.day()},
                           {QStringLiteral("hour"), cal->hour},
                           {QStringLiteral("minute"), cal->minute},
                           {QStringLiteral("timeZone"), QString::fromUtf8(cal->timeZone.id())}};
    }
    const auto& interval = std::get<TimeIntervalTrigger>(trigger);
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("interval")},
                       {QStringLiteral("seconds"), interval.seconds}};
}

std::optional<NotificationTrigger> triggerFromJson(const QJsonObject& o)
{
    const QString type = o.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("calendar")) {
        CalendarTrigger cal;
        cal.date = QDate(o.value(QStringLiteral("year")).toInt(), o.value(QStringLiteral("month")).toInt(),
                         o.value(QStringLiteral("day")).toInt());
        cal.hour = o.value(QStringLiteral("hour")).toInt(-1);
        cal.minute = o.value(QStringLiteral("minute")).toInt(-1);
        cal.timeZone = QTimeZone(o.value(QStringLiteral("timeZone")).toString().toUtf8());
        if (!cal.fireDate().isValid())
            return std::nullopt;
        return cal;
    }
    if (type == QLatin1String("interval")) {
        const double seconds = o.value(QStringLiteral("seconds")).toDouble(-1);
        if (!(seconds > 0))
            return std::nullopt;
        return TimeIntervalTrigger{seconds};
    }
    return std::nullopt;
}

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
    connect(&m_timer, &QTimer::timeout, this, &LocalNotificationCenter::deliverDue);
    load();
    arm();
}

LocalNotificationCenter::~LocalNotificationCenter()
{
    flush();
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
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/TamberPlan/notifications.json");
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
    QFile file(m_path);
    if (!file.exists())
        return;
    QByteArray bytes;
    if (file.size() <= kMaxFileBytes && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep what could not be read rather than overwrite it at the next save.
        const QString keep = m_path + QStringLiteral(".unreadable");
        QFile::remove(keep);
        QFile::copy(m_path, keep);
        return;
    }
    const QJsonObject root = doc.object();
    m_status = authorizationStatusFromRawValue(root.value(QStringLiteral("authorization")).toString())
                   .value_or(AuthorizationStatus::notDetermined);
    const QDateTime now = m_clock.now();
    bool dropped = false;
    for (const QJsonValue& v : root.value(QStringLiteral("requests")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("identifier")).toString();
        const auto trigger = triggerFromJson(o.value(QStringLiteral("trigger")).toObject());
        const QDateTime fireAt = dateFromReferenceSeconds(o.value(QStringLiteral("fireAt")).toDouble(qQNaN()));
        if (id.isEmpty() || !trigger || !fireAt.isValid()) {
            dropped = true;
            continue;
        }
        if (fireAt <= now) {  // its moment passed while the application was closed
            dropped = true;
            continue;
        }
        NotificationRequest request{id,
                                    {o.value(QStringLiteral("title")).toString(),
                                     o.value(QStringLiteral("body")).toString(),
                                     o.value(QStringLiteral("sound")).toBool()},
                                    *trigger};
        m_entries.removeIf([&](const Entry& e) { return e.request.identifier == id; });
        m_entries.append(Entry{std::move(request), fireAt});
    }
    if (dropped)
        scheduleSave();
}

bool LocalNotificationCenter::save()
{
    QJsonArray requests;
    for (const Entry& e : std::as_const(m_entries)) {
        requests.append(QJsonObject{{QStringLiteral("identifier"), e.request.identifier},
                                    {QStringLiteral("title"), e.request.content.title},
                                    {QStringLiteral("body"), e.request.content.body},
                                    {QStringLiteral("sound"), e.request.content.defaultSound},
                                    {QStringLiteral("trigger"), triggerJson(e.request.trigger)},
                                    {QStringLiteral("fireAt"), referenceSeconds(e.fireAt)}});
    }
    const QJsonObject root{{QStringLiteral("authorization"), rawValue(m_status)},
                           {QStringLiteral("requests"), requests}};
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

void LocalNotificationCenter::arm()
{
    const QDateTime next = nextFireDate();
    if (!next.isValid()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(m_clock.now().msecsTo(next), 0, kLongestWaitMs);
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
            const PresentationOptions options = presentationOptions(e.request);
            const bool shown = m_delivery
                               && (options.testFlag(PresentationOption::banner)
                                   || options.testFlag(PresentationOption::list));
            if (shown)
                presentDetached(m_delivery, e.request, options);
            emit delivered(e.request.identifier, shown);
        }
    }
    arm();
}

QCoro::Task<QList<NotificationRequest>> LocalNotificationCenter::pendingRequests()
{
    QList<NotificationRequest> out;
    out.reserve(m_entries.size());
    for (const Entry& e : std::as_const(m_entries))
        out.append(e.request);
    co_return out;
}

QCoro::Task<> LocalNotificationCenter::removePendingRequests(QStringList identifiers)
{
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
        co_await qCoro(this, &LocalNotificationCenter::promptFinished);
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
