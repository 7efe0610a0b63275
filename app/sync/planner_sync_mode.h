#pragma once
// Which storage service planner sync uses, or none. Stored under "sync.mode" as its raw text.
#include <QString>
#include <array>
#include <optional>

enum class PlannerSyncMode { disabled, iCloud, github };

inline constexpr std::array<PlannerSyncMode, 3> kAllPlannerSyncModes = {
    PlannerSyncMode::disabled, PlannerSyncMode::iCloud, PlannerSyncMode::github};

QString rawValue(PlannerSyncMode mode);
// Only the three raw texts exactly as written; any other letter case is no mode.
std::optional<PlannerSyncMode> plannerSyncModeFromRawValue(const QString& raw);
// The name the status texts use: "Disabled", "iCloud", "GitHub".
QString title(PlannerSyncMode mode);
