#include "shell/planner_sync_coordinator.h"

PlannerSyncCoordinator::PlannerSyncCoordinator(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
}

void PlannerSyncCoordinator::setActive(bool isActive)
{
    m_active = isActive;
}

QMetaObject::Connection PlannerSyncCoordinator::onRemoteScheduleRevisionChanged(QObject* context,
                                                                                std::function<void()> onRaise)
{
    return connect(this, &PlannerSyncCoordinator::remoteScheduleRevisionChanged, context,
                   [onRaise = std::move(onRaise)] { onRaise(); });
}

void PlannerSyncCoordinator::raiseRemoteScheduleRevision()
{
    ++m_revision;
    emit remoteScheduleRevisionChanged();
}
