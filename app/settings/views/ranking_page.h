#pragma once
// The schedule-ranking page: one card with the ranking switch, the weights, the preferred part of
// the day with its window, the ratings note and link, and the low-rating protection. The whole
// card is drawn faded while ranking is off; which controls still work is the page's rule.
#include <QAbstractButton>

#include "catalog/course.h"
#include "kit/kit_button.h"

struct SettingsViewFields;

// One of the three equal time choices ("Any time", "Morning", "Afternoon"). The chosen one is
// checked, which screen readers announce.
class TimeChoiceChip : public KitButton {
    Q_OBJECT
public:
    explicit TimeChoiceChip(PreferredClassTime time, QWidget* parent = nullptr);
    PreferredClassTime time() const { return m_time; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PreferredClassTime m_time;
};

QWidget* makeRankingPage(const SettingsViewFields& fields);
