#include "calendar/model/agenda_calendar_entry.h"

#include "calendar/model/calendar_texts.h"

static QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString AgendaCalendarEntry::id() const
{
    if (const ScheduleEvent* e = event())
        return QStringLiteral("class-") + uuidText(e->id);
    return QStringLiteral("task-") + uuidText(todo()->id);
}

int AgendaCalendarEntry::startMinutes(const QTimeZone& zone) const
{
    if (const ScheduleEvent* e = event())
        return minutesOfDay(e->start, zone);
    return todo()->startMinutes.value_or(0);
}
