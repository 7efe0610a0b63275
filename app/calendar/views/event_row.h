#pragma once
// The agenda's row for one class meeting, also used by the month's day details sheet.
#include <functional>

#include "calendar/views/agenda_timeline_row.h"
#include "catalog/schedule_event.h"

class EventRow : public AgendaTimelineRow {
    Q_OBJECT
public:
    EventRow(const ScheduleEvent& event, bool isLast, bool isInactiveHalfTerm, bool highlightsLowRating,
             std::function<void()> onSelect, QWidget* parent = nullptr);

    const ScheduleEvent& event() const { return m_event; }
    AgendaRowContent content() const override;
    // "Opens course details", or the longer text of an inactive half-term class.
    static QString hint(bool isInactiveHalfTerm);

protected:
    QColor rowAccent() const override;
    bool isDimmed() const override { return m_inactive; }

private:
    AgendaRowContent madeContent() const;
    ScheduleEvent m_event;
    bool m_isLast;
    bool m_inactive;
    bool m_lowRated;
};
