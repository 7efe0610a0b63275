#pragma once
// The small Monday-to-Friday picture of one candidate timetable: weekday columns, blocked
// times and class blocks. It has no controls and tells nothing to assistive technology (the
// option card says the option in words), so the card paints it directly with `paint`.
#include <QList>
#include <QSet>
#include <QWidget>

#include "builder/schedule_solver.h"
#include "builder/views/mini_week_layout.h"
#include "catalog/time_exclusion.h"

class QPainter;

class MiniWeekView : public QWidget {
    Q_OBJECT
public:
    MiniWeekView(const TimetableCandidate& candidate, const QList<TimeExclusion>& timeExclusions,
                 bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses, int startMinutes,
                 int endMinutes, double headerHeight, QWidget* parent = nullptr);

    void setCandidate(const TimetableCandidate& candidate);
    void setTimeExclusions(const QList<TimeExclusion>& exclusions);
    void setHighlightsLowRatedProfessors(bool on);
    void setDimsInactiveHalfTermCourses(bool on);

    // The layout for the widget's current size.
    MiniWeekLayout layout() const;

    // Paints `layout` with its top-left corner at the painter's origin, colours read now.
    static void paint(QPainter& painter, const MiniWeekLayout& layout);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimetableCandidate m_candidate;
    QList<TimeExclusion> m_exclusions;
    bool m_highlights = false;
    bool m_dims = false;
    int m_startMinutes = 0;
    int m_endMinutes = 0;
    double m_headerHeight = 0;
};
