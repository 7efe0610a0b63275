#pragma once
// One entry of the schedule options list: the option's number and summary, its match score and
// ranking chips when ranking is on, its mini week and its sections. The whole card is one
// button; it paints everything itself (no child widgets), so long lists stay cheap.
#include <QAbstractButton>
#include <QList>
#include <functional>

#include "builder/schedule_solver.h"
#include "builder/views/schedule_option_card_layout.h"
#include "catalog/time_exclusion.h"
#include "kit/kit_button.h"

class ScheduleOptionCardView : public KitButton {
    Q_OBJECT
public:
    ScheduleOptionCardView(int number, const TimetableCandidate& candidate, const QList<TimeExclusion>& timeExclusions,
                           bool showsRanking, PreferredClassTime preferredClassTime, bool penalizesLowRatedProfessors,
                           bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses,
                           std::function<void()> action, QWidget* parent = nullptr);

    int number() const { return m_number; }
    const TimetableCandidate& candidate() const { return m_candidate; }
    const OptionCardContent& content() const { return m_content; }
    // The layout at the card's current width.
    OptionCardLayout cardLayout() const;

    // The card's height at a given widget width, shadow room included.
    static int heightForWidth(int width, const OptionCardContent& content);
    // Room kept around the card for its shadow.
    static QMargins shadowMargins();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF cardRect() const;

    int m_number;
    TimetableCandidate m_candidate;
    QList<TimeExclusion> m_exclusions;
    bool m_highlights;
    bool m_dims;
    std::function<void()> m_action;
    OptionCardContent m_content;
    mutable OptionCardLayout m_layout;
    mutable double m_layoutWidth = -1;
};
