#pragma once
// Bringing a running program to the front from a second start, over the session bus, with the
// desktop's standard interface org.freedesktop.Application: the running program owns a bus name
// derived from its data folder and answers Activate; a second start calls it with the platform
// data of its own launch (the Wayland activation token, the X11 startup id) so that the desktop
// lets the running window take the focus the launch was meant to give.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {

// The bus name of the program running on the folder with this key (InstanceLock::keyOf).
QString activationBusName(const QString& key);
// The object path the interface names for a bus name: its dots become slashes.
QString activationObjectPath(const QString& busName);

// "activation-token" from XDG_ACTIVATION_TOKEN and "desktop-startup-id" from DESKTOP_STARTUP_ID,
// where set. Read it before the application object is made: the window system's connection takes
// the startup id out of the environment.
QVariantMap activationDataFromEnvironment();

// The running program's side: owns the bus name and emits activationRequested() for every
// Activate. The program takes no files and offers no actions: Open and ActivateAction are refused.
class ApplicationActivation : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    ApplicationActivation(QDBusConnection bus, QString busName, QObject* parent = nullptr);
    ~ApplicationActivation() override;

    // Exports the interface and takes the name; false when the bus is not there or the name is
    // taken.
    bool listen();
    QString busName() const { return m_busName; }

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platform_data);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platform_data);
    Q_SCRIPTABLE void ActivateAction(const QString& action_name, const QVariantList& parameter,
                                     const QVariantMap& platform_data);

signals:
    void activationRequested(const QVariantMap& platformData);

private:
    QDBusConnection m_bus;
    QString m_busName;
    bool m_listening = false;
};

enum class ActivationResult {
    delivered,
    notListening,  // nobody owns the name (yet)
    failed,  // the call failed otherwise (no bus, no answer in time, refused)
};

// Calls Activate on `busName`, waiting at most `timeoutMs` for the answer; never starts a service.
ActivationResult requestActivation(QDBusConnection bus, const QString& busName, const QVariantMap& platformData,
                                   int timeoutMs);

}  // namespace platform
