#include "shell/window_activation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "platform/instance/application_activation.h"

void bringToFront(QWidget* window, const QVariantMap& platformData)
{
    if (!window)
        return;
    // Qt's Wayland plug-in hands the compositor the token it finds in the environment at the next
    // activation, and clears it. (Elsewhere it would only reach the programs this one starts.)
    if (const QByteArray token = platformData.value(QStringLiteral("activation-token")).toString().toUtf8();
        !token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

WindowActivation::WindowActivation(QString busName, std::function<QWidget*()> window, QObject* parent)
    : QObject(parent), m_busName(std::move(busName)), m_window(std::move(window))
{
}

WindowActivation::~WindowActivation() = default;

bool WindowActivation::listen(QDBusConnection bus)
{
    if (m_service)
        return true;
    auto service = std::make_unique<platform::ApplicationActivation>(std::move(bus), m_busName);
    if (!service->listen())
        return false;
    connect(service.get(), &platform::ApplicationActivation::activationRequested, this, &WindowActivation::activate);
    m_service = std::move(service);
    return true;
}

void WindowActivation::activate(const QVariantMap& platformData)
{
    QWidget* window = m_window ? m_window() : nullptr;
    bringToFront(window, platformData);
    if (qEnvironmentVariableIsEmpty(kReportVariable))
        return;
    // Once the window system has answered the requests.
    QTimer::singleShot(0, this, [window = QPointer<QWidget>(window)] {
        std::printf("activated visible=%d minimized=%d active=%d\n", window && window->isVisible(),
                    window && window->isMinimized(), window && window->isActiveWindow());
        std::fflush(stdout);
    });
}
