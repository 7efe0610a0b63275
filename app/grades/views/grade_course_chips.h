#pragma once
// The strip of the four course chips that the Grades page and the grading guide share: one chip
// per tracked course on the soft fill, the chosen one white on its course colour, scrolling
// sideways without a bar when the strip is narrower than the chips.
#include <QList>
#include <functional>

#include "grades/model/grade_enums.h"
#include "kit/themed_widgets.h"

class QAbstractButton;
class QScrollArea;

class GradeCourseChipStrip : public RoundedPanel {
    Q_OBJECT
public:
    // `selected` is asked at paint time; `onPick` gets the course of a clicked chip.
    GradeCourseChipStrip(std::function<SupportedGradeCourse()> selected,
        std::function<void(SupportedGradeCourse)> onPick, QWidget* parent = nullptr);

    QAbstractButton* chip(SupportedGradeCourse course) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // Re-reads the selection: checked states, colours, and the chosen chip scrolled into view.
    void refresh();

private:
    std::function<SupportedGradeCourse()> m_selected;
    QScrollArea* m_scroll;
    QList<QAbstractButton*> m_chips;
};
