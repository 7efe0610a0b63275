#pragma once
// The widget's read-only model of the timetable snapshot the application writes into the suite
// both programs share, and the fixed snapshots that stand in when nothing usable is stored. The
// format itself (names, records, JSON, limits) is the platform layer's, shared with the writer.
#include <QByteArray>
#include <QDateTime>
#include <optional>

#include "platform/widgetkit/class_progress_snapshot.h"

namespace tamberwidget {

inline constexpr const char* kSharedSuiteName = platform::widgetkit::kClassProgressSuiteName;
inline constexpr const char* kSnapshotKey = platform::widgetkit::kClassProgressSnapshotKey;
inline constexpr const char* kWidgetKind = platform::widgetkit::kClassProgressWidgetKind;
using platform::widgetkit::kMaximumSnapshotBytes;
using platform::widgetkit::kMaximumSnapshotDepth;
using platform::widgetkit::snapshotInstant;

using WidgetMeeting = platform::widgetkit::ClassProgressMeeting;

struct WidgetScheduleSnapshot : platform::widgetkit::ClassProgressSnapshot {
    // Made once per process at its first use; every later use returns the same value.
    static const WidgetScheduleSnapshot& empty();
    // A one-class sample around `now`: a class that began 18 minutes ago and runs 75 minutes.
    static WidgetScheduleSnapshot preview(const QDateTime& now);
    static WidgetScheduleSnapshot preview();
};

// The stored JSON → a snapshot; nullopt for anything unreadable (see decodeClassProgressSnapshot).
std::optional<WidgetScheduleSnapshot> decodeWidgetSnapshot(const QByteArray& json);

}  // namespace tamberwidget
