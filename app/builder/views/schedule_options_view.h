#pragma once
// The results screen of the schedule builder: a numbered, scrolling list of option cards with
// a title block that says whether the list is ranked or was cut short, or an empty state when
// nothing fits. Owns no data: the planner home passes values and callbacks.
#include <QList>
#include <QWidget>
#include <functional>

#include "builder/schedule_solver.h"
#include "catalog/course.h"
#include "catalog/time_exclusion.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class OptionCardList;

class ScheduleOptionsView : public QWidget {
    Q_OBJECT
public:
    ScheduleOptionsView(const QList<TimetableCandidate>& candidates, bool searchWasLimited,
                        const QList<TimeExclusion>& timeExclusions, bool showsRanking,
                        PreferredClassTime preferredClassTime, bool penalizesLowRatedProfessors,
                        bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses,
                        std::function<void()> onBack, std::function<void(const TimetableCandidate&)> onSelect,
                        QWidget* parent = nullptr);
    ~ScheduleOptionsView() override;

    // Re-renders with new values; the callbacks stay.
    void setResults(const QList<TimetableCandidate>& candidates, bool searchWasLimited,
                const QList<TimeExclusion>& timeExclusions, bool showsRanking, PreferredClassTime preferredClassTime,
                bool penalizesLowRatedProfessors, bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses);

    QScrollArea* scrollArea() const { return m_scroll; }
    QAbstractButton* backButton() const { return m_back; }
    // The result as said: "30 schedules work. Options are ordered …".
    QString resultText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    QList<TimetableCandidate> m_candidates;
    bool m_limited = false;
    QList<TimeExclusion> m_exclusions;
    bool m_showsRanking = false;
    PreferredClassTime m_preferred = PreferredClassTime::none;
    bool m_penalizes = false;
    bool m_highlights = false;
    bool m_dims = false;
    std::function<void()> m_onBack;
    std::function<void(const TimetableCandidate&)> m_onSelect;

    QScrollArea* m_scroll = nullptr;
    QAbstractButton* m_back = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_emptyRow = nullptr;  // the empty state's card with its surrounding space
    QWidget* m_emptyCard = nullptr;
    QLabel* m_emptyHint = nullptr;
    OptionCardList* m_list = nullptr;
};
