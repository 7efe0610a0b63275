#pragma once
// The shell's side of the sync coordinator: the planner watches the counter that the coordinator
// raises after each write-back of a different timetable. The coordinator is reached through a
// function, so one that the application makes only when first needed is made then.
#include <functional>

#include "shell/planner_services.h"
#include "sync/planner_sync_coordinator.h"

class PlannerSyncLink final : public PlannerSyncSource {
public:
    explicit PlannerSyncLink(PlannerSyncObservable& sync) : m_sync([&sync]() -> PlannerSyncObservable& { return sync; }) {}
    explicit PlannerSyncLink(std::function<PlannerSyncObservable&()> sync) : m_sync(std::move(sync)) {}
    qint64 remoteScheduleRevision() const override { return m_sync().remoteScheduleRevision(); }
    QMetaObject::Connection onRemoteScheduleRevisionChanged(QObject* context, std::function<void()> onRaise) override;

private:
    std::function<PlannerSyncObservable&()> m_sync;
};
