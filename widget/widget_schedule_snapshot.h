#pragma once
// The widget's read-only model of the timetable snapshot the application writes into the suite
// both programs share, and the fixed snapshots that stand in when nothing usable is stored.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tamberwidget {

// The suite, key and widget kind both programs must spell the same way.
inline constexpr const char* kSharedSuiteName = "group.kelp.marsh.TamberCourseOptimizer";
inline constexpr const char* kSnapshotKey = "classProgressWidgetSnapshot";
inline constexpr const char* kWidgetKind = "ClassProgressWidget";

// A snapshot larger than this, or nested deeper, is not read (a timetable of every catalog
// course is far below both).
inline constexpr qsizetype kMaximumSnapshotBytes = 4 * 1024 * 1024;
inline constexpr int kMaximumSnapshotDepth = 64;

struct WidgetMeeting {
    QString id;
    QString courseCode;
    QString courseTitle;
    QString location;
    QString instructor;
    qint64 weekday = 0;
    qint64 startMinutes = 0;
    qint64 endMinutes = 0;
    QDateTime activeStart;
    QDateTime activeEnd;
    QString accent;

    friend bool operator==(const WidgetMeeting&, const WidgetMeeting&) = default;
};
size_t qHash(const WidgetMeeting& meeting, size_t seed = 0);

struct WidgetScheduleSnapshot {
    QDateTime updatedAt;
    qint64 courseCount = 0;
    QList<WidgetMeeting> meetings;

    // Made once per process at its first use; every later use returns the same value.
    static const WidgetScheduleSnapshot& empty();
    // A one-class sample around `now`: a class that began 18 minutes ago and runs 75 minutes.
    static WidgetScheduleSnapshot preview(const QDateTime& now);
    static WidgetScheduleSnapshot preview();
};

// The stored JSON → a snapshot; nullopt for anything unreadable (missing, null or mistyped key,
// a date that is not a number, too large or too deep). Unknown keys are ignored.
std::optional<WidgetScheduleSnapshot> decodeWidgetSnapshot(const QByteArray& json);

// Seconds since 2001-01-01 UTC → an instant. A finite number beyond what a date can hold reads as
// the distant past or future.
QDateTime snapshotInstant(double referenceSeconds);

}  // namespace tamberwidget
