#pragma once
// Weekly meetings → dated classes over the coming days, and what the widget shows at a moment.
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <optional>

#include "widget/widget_schedule_snapshot.h"

namespace tamberwidget {

struct ClassOccurrence {
    WidgetMeeting meeting;
    QDateTime start;
    QDateTime end;  // not forced to lie after start

    friend bool operator==(const ClassOccurrence&, const ClassOccurrence&) = default;
};

struct WidgetStatus {
    enum class Kind { InClass, UpNext, NoSchedule, NoTimedClasses, NoUpcomingClasses };
    Kind kind = Kind::NoSchedule;
    std::optional<ClassOccurrence> occurrence;  // for InClass and UpNext
};

namespace ClassOccurrenceResolver {

inline constexpr int kWindowDays = 8;
// Minutes further than this from midnight are damaged data: such a meeting yields nothing
// rather than a date somewhere in another year.
inline constexpr qint64 kMaximumMinuteOffset = 100000;

// The classes of `dayCount` calendar days beginning with the local day that contains `instant`,
// ordered by start, then by course code (localized standard comparison), then as collected.
// Times are the local wall clock of each day in `zone`, so a daylight-saving day keeps a 10:00
// class at 10:00.
QList<ClassOccurrence> occurrences(const WidgetScheduleSnapshot& snapshot, const QDateTime& instant, int dayCount,
                                   const QTimeZone& zone = QTimeZone::systemTimeZone());

WidgetStatus status(const WidgetScheduleSnapshot& snapshot, const QDateTime& now,
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace ClassOccurrenceResolver

}  // namespace tamberwidget
