/*
 * Both ends of the handover from a second start to the program already running, over the session
 * bus. The second start gathers its launch data from the environment and sends it with a blocking
 * Activate call; the running side, once listen() has succeeded, passes it on as a signal. Both
 * derive the object path from the bus name through the same function, so they meet without
 * exchanging anything else.
 */
#include "platform/instance/application_activation.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

namespace platform {

namespace {
constexpr const char* kInterface = "org.freedesktop.Application";
}  // namespace

QString activationBusName(const QString& key)
{
    // A name element may not start with a digit, and the key may.
    return QStringLiteral("org.tamberplan.Planner.f") + key;
}

QString activationObjectPath(const QString& busName)
{
    // A bus name may hold hyphens but an object path may not: "a.b-c" gives "/a/b_c".
    QString path = u'/' + busName;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

QVariantMap activationDataFromEnvironment()
{
    QVariantMap data;
    // An unset variable reads as empty, so either way the key is left out rather than sent with no
    // value.
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    return data;
}

ApplicationActivation::ApplicationActivation(QDBusConnection bus, QString busName, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_busName(std::move(busName))
{
}

ApplicationActivation::~ApplicationActivation()
{
    if (m_listening) {
        m_bus.unregisterService(m_busName);
        m_bus.unregisterObject(activationObjectPath(m_busName));
    }
}

bool ApplicationActivation::listen()
{
    if (m_listening)
        return true;
    if (!m_bus.isConnected())
        return false;
    const QString path = activationObjectPath(m_busName);
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots))
        return false;
    // The name is taken last, so whoever finds it owned also finds the object behind it. If it
    // cannot be taken, the export is undone and a later listen() can start afresh.
    if (!m_bus.registerService(m_busName)) {
        m_bus.unregisterObject(path);
        return false;
    }
    m_listening = true;
    return true;
}

// A successful reply means that the signal is queued, not that a window is up. Qt drops the queued
// call if this object is destroyed first.
void ApplicationActivation::Activate(const QVariantMap& platform_data)
{
    // Answered at once; the window is brought up on the next turn of the loop, so the caller
    // (a start that is about to end) never waits for it.
    QMetaObject::invokeMethod(
        this, [this, platform_data] { emit activationRequested(platform_data); }, Qt::QueuedConnection);
}

void ApplicationActivation::Open(const QStringList&, const QVariantMap&)
{
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("TamberPlan opens no files."));
}

void ApplicationActivation::ActivateAction(const QString& action_name, const QVariantList&, const QVariantMap&)
{
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("TamberPlan has no action '%1'.").arg(action_name));
}

ActivationResult requestActivation(QDBusConnection bus, const QString& busName, const QVariantMap& platformData,
                                   int timeoutMs)
{
    if (!bus.isConnected())
        return ActivationResult::failed;
    QDBusMessage call = QDBusMessage::createMethodCall(busName, activationObjectPath(busName),
                                                       QLatin1String(kInterface), QStringLiteral("Activate"));
    // Otherwise the bus could launch an installed service for the name instead of reporting that
    // nobody owns it.
    call.setAutoStartService(false);
    call << platformData;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return ActivationResult::delivered;
    // Only these two errors mean that the name has no owner; a timeout also arrives as an error
    // reply and counts as failed.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return ActivationResult::notListening;
    return ActivationResult::failed;
}

}  // namespace platform
