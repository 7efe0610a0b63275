/*
 * Keeps the coordinator as a dynamic property on a root widget, so a lookup succeeds only once the
 * asking widget is parented below that root.
 */
#include "sync/views/sync_environment.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "sync/planner_sync_observable.h"

namespace {
constexpr const char* kProperty = "tamberPlannerSync";
}

void setPlannerSyncEnvironment(QWidget* root, PlannerSyncObservable* sync)
{
    if (root)
        root->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(sync)));
}

PlannerSyncObservable* plannerSyncEnvironment(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        // The nearest widget carrying the property ends the walk, even when the pointer it holds
        // is null.
        if (value.isValid())
            return qobject_cast<PlannerSyncObservable*>(value.value<QObject*>());
    }
    return nullptr;
}
