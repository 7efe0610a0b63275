/*
 * Turns a sync mode into its stored text or its display name, and reads the stored text back
 * through the same spellings.
 */
#include "sync/planner_sync_mode.h"

#include "catalog/raw_value.h"

QString rawValue(PlannerSyncMode mode)
{
    switch (mode) {
    case PlannerSyncMode::disabled: return QStringLiteral("disabled");
    case PlannerSyncMode::iCloud: return QStringLiteral("iCloud");
    case PlannerSyncMode::github: return QStringLiteral("github");
    }
    // Reached only by a value outside the enumerators, which is written as sync off.
    return QStringLiteral("disabled");
}

std::optional<PlannerSyncMode> plannerSyncModeFromRawValue(const QString& raw)
{
    // A mode left out of kAllPlannerSyncModes would be written but not read back.
    return caseWithText(kAllPlannerSyncModes, raw, [](PlannerSyncMode m) { return rawValue(m); });
}

QString title(PlannerSyncMode mode)
{
    switch (mode) {
    case PlannerSyncMode::disabled: return QStringLiteral("Disabled");
    case PlannerSyncMode::iCloud: return QStringLiteral("iCloud");
    case PlannerSyncMode::github: return QStringLiteral("GitHub");
    }
    return QString();
}
