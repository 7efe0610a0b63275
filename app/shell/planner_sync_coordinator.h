#pragma once
// The one sync object of the process, as the shell sees it: told whether the application is
// active, and watched for write-backs of a different timetable. Until planner sync is built the
// application holds the do-nothing coordinator below, which never syncs.
#include <QObject>

#include "platform/defaults/user_defaults.h"
#include "shell/planner_services.h"

class PlannerSyncCoordinator : public QObject, public PlannerSyncSource {
    Q_OBJECT
public:
    explicit PlannerSyncCoordinator(platform::UserDefaults& defaults, QObject* parent = nullptr);

    // The application became active (true) or stopped being active (false).
    virtual void setActive(bool isActive);
    bool isActive() const { return m_active; }

    qint64 remoteScheduleRevision() const override { return m_revision; }
    QMetaObject::Connection onRemoteScheduleRevisionChanged(QObject* context, std::function<void()> onRaise) override;

signals:
    void remoteScheduleRevisionChanged();

protected:
    // For a coordinator that wrote a different timetable back into the store.
    void raiseRemoteScheduleRevision();
    platform::UserDefaults& defaults() const { return m_defaults; }

private:
    platform::UserDefaults& m_defaults;
    bool m_active = false;
    qint64 m_revision = 0;
};
