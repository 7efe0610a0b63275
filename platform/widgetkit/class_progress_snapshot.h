#pragma once
// The timetable snapshot that the application writes into the settings suite it shares with the
// "Class Progress" widget, and that the widget reads back. Writer and reader both take the names,
// the records, the JSON form and the limits from here, so the two sides cannot drift apart; the
// widget still shares no code with the application, only this platform layer.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace platform::widgetkit {

// The suite, key and widget kind both programs must spell the same way.
inline constexpr const char* kClassProgressSuiteName = "group.kelp.marsh.TamberCourseOptimizer";
inline constexpr const char* kClassProgressSnapshotKey = "classProgressWidgetSnapshot";
inline constexpr const char* kClassProgressWidgetKind = "ClassProgressWidget";

// A snapshot larger than this, or nested deeper, is not read (a timetable of every catalog
// course is far below both).
inline constexpr qsizetype kMaximumSnapshotBytes = 4 * 1024 * 1024;
inline constexpr int kMaximumSnapshotDepth = 64;
// The suite file that holds it: the snapshot is stored there as bytes, each of which the settings
// format may write as a four-character escape, beside a few short keys. A larger file holds no
// snapshot the widget could read and is not opened.
inline constexpr qint64 kMaximumSuiteFileBytes = 4 * qint64(kMaximumSnapshotBytes) + 64 * 1024;

// One weekly meeting of a course of the timetable. The JSON keys are the field names, in this order.
struct ClassProgressMeeting {
    QString id;  // code|title|section id|weekday|start|end, nothing escaped
    QString courseCode;
    QString courseTitle;
    QString location;
    QString instructor;
    qint64 weekday = 0;  // 1 = Sunday … 7 = Saturday
    qint64 startMinutes = 0;
    qint64 endMinutes = 0;
    QDateTime activeStart;  // local midnights of the first and last day the course meets
    QDateTime activeEnd;
    QString accent;  // the course colour's name

    friend bool operator==(const ClassProgressMeeting&, const ClassProgressMeeting&) = default;
};
size_t qHash(const ClassProgressMeeting& meeting, size_t seed = 0);

struct ClassProgressSnapshot {
    QDateTime updatedAt;
    qint64 courseCount = 0;
    QList<ClassProgressMeeting> meetings;

    friend bool operator==(const ClassProgressSnapshot&, const ClassProgressSnapshot&) = default;
};

// Compact JSON, keys in field order, dates as seconds since 2001-01-01 UTC in their shortest
// exact decimal form. nullopt when a date has no number (an invalid date).
std::optional<QByteArray> encodeClassProgressSnapshot(const ClassProgressSnapshot& snapshot);

// The stored JSON → a snapshot; nullopt for anything unreadable (missing, null or mistyped key,
// a date that is not a number, too large or too deep). Unknown keys are ignored.
std::optional<ClassProgressSnapshot> decodeClassProgressSnapshot(const QByteArray& json);

// Seconds since 2001-01-01 UTC → an instant. A finite number beyond what a date can hold reads as
// the distant past or future.
QDateTime snapshotInstant(double referenceSeconds);

}  // namespace platform::widgetkit
