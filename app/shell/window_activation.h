#pragma once
// The planner's answer to a second start on its settings, and to a click on one of its
// notifications: the second start asks over the session bus (platform/instance), the click comes
// from the notification service, and either way the planner's window comes to the front.
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>

class QWidget;

namespace platform {
class ApplicationActivation;
}

// Shows `window` (also when hidden or minimised), raises it and gives it the keyboard. With an
// activation token in `platformData` (from the launch of the second start), the compositor lets
// it take the focus from whatever the user was on.
void bringToFront(QWidget* window, const QVariantMap& platformData);

class WindowActivation final : public QObject {
    Q_OBJECT
public:
    // `window` is asked at each request: the window of the moment, if any.
    WindowActivation(QString busName, std::function<QWidget*()> window, QObject* parent = nullptr);
    ~WindowActivation() override;

    // Takes the bus name on `bus`; false when it cannot (no bus, or the name is taken): then the
    // planner simply is not brought up by later starts.
    bool listen(QDBusConnection bus = QDBusConnection::sessionBus());

    // With this variable set, each request, once answered, writes the window's state to standard
    // output ("activated visible=1 minimized=0 active=1"): for the tests that start the planner
    // twice as its own program.
    static constexpr const char* kReportVariable = "TAMBERPLAN_REPORT_ACTIVATION";

    // What a request does (a click on one of the planner's notifications asks the same).
    void activate(const QVariantMap& platformData);

private:
    QString m_busName;
    std::function<QWidget*()> m_window;
    std::unique_ptr<platform::ApplicationActivation> m_service;
};
