/*
 * Supplies the widget's schedule snapshots: a shared empty one, a one-class sample built around a
 * given moment, and one decoded from stored JSON by the platform layer.
 */
#include "widget/widget_schedule_snapshot.h"

namespace tamberwidget {

const WidgetScheduleSnapshot& WidgetScheduleSnapshot::empty()
{
    // A function-local static is made exactly once, also when two threads reach it together.
    static const WidgetScheduleSnapshot value{{QDateTime::currentDateTimeUtc(), 0, {}}};
    // The time inside is that of the first call and does not advance afterwards.
    return value;
}

WidgetScheduleSnapshot WidgetScheduleSnapshot::preview()
{
    return preview(QDateTime::currentDateTime());
}

WidgetScheduleSnapshot WidgetScheduleSnapshot::preview(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const qint64 minuteOfDay = local.time().hour() * 60 + local.time().minute();
    // Both ends are clamped to one day: 10:00 is minute 600 and gives 582 to 657, 00:10 gives 0 to
    // 75, and 23:50 gives 1412 to 1439.
    const qint64 start = std::max<qint64>(0, minuteOfDay - 18);
    const qint64 end = std::min<qint64>(1439, start + 75);
    const int qtDay = local.date().dayOfWeek();  // 1 = Monday … 7 = Sunday
    // Sunday is 7 % 7 + 1 = 1 and Monday 1 % 7 + 1 = 2.
    const qint64 weekday = qtDay % 7 + 1;        // 1 = Sunday … 7 = Saturday
    QDateTime activeStart = local.addMonths(-1);
    QDateTime activeEnd = local.addMonths(1);
    // Falling back to now keeps the current moment within the active range.
    if (!activeStart.isValid())
        activeStart = now;
    if (!activeEnd.isValid())
        activeEnd = now;

    WidgetMeeting meeting;
    meeting.id = QStringLiteral("preview");
    meeting.courseCode = QStringLiteral("CPSC 035");
    meeting.courseTitle = QStringLiteral("Data Structures and Algorithms");
    meeting.location = QStringLiteral("Halvorsen Science Center 210");
    meeting.instructor = QStringLiteral("Professor");
    meeting.weekday = weekday;
    meeting.startMinutes = start;
    meeting.endMinutes = end;
    meeting.activeStart = activeStart;
    meeting.activeEnd = activeEnd;
    meeting.accent = QStringLiteral("blue");
    return {{now, 1, {meeting}}};
}

std::optional<WidgetScheduleSnapshot> decodeWidgetSnapshot(const QByteArray& json)
{
    std::optional<platform::widgetkit::ClassProgressSnapshot> read = platform::widgetkit::decodeClassProgressSnapshot(json);
    if (!read)
        return std::nullopt;
    // The derived type adds no data members, so moving the base in fills it completely.
    return WidgetScheduleSnapshot{std::move(*read)};
}

}  // namespace tamberwidget
