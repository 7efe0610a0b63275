/*
 * Passes the coordinator's revision signal on to a caller's callback; the coordinator is looked up
 * at the moment of connecting.
 */
#include "shell/planner_sync_coordinator.h"

QMetaObject::Connection PlannerSyncLink::onRemoteScheduleRevisionChanged(QObject* context,
                                                                         std::function<void()> onRaise)
{
    // Qt drops the connection when context is destroyed.
    return QObject::connect(&m_sync(), &PlannerSyncObservable::remoteScheduleRevisionChanged, context,
                            [onRaise = std::move(onRaise)] { onRaise(); });
}
