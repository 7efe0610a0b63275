#pragma once
// The week's controls above the agenda and week pages: the pair of week buttons, the compact
// week row, the week summary card, and the agenda's day picker.
#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include "kit/kit_button.h"

class ThemedLabel;

// One week button: a symbol on a small capsule, ink when enabled, faded when not.
class WeekNavigationButton : public KitButton {
    Q_OBJECT
public:
    WeekNavigationButton(const QString& symbol, const QString& accessibilityLabel, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
};

// Previous and next week side by side; exactly one is enabled (previous on the next week).
class WeekNavigationButtons : public QWidget {
    Q_OBJECT
public:
    explicit WeekNavigationButtons(std::function<void(int)> onStep, QWidget* parent = nullptr);
    void setIsCurrentWeek(bool isCurrentWeek);
    WeekNavigationButton* previous() const { return m_previous; }
    WeekNavigationButton* next() const { return m_next; }

private:
    WeekNavigationButton* m_previous;
    WeekNavigationButton* m_next;
};

// What the week summary and the compact row show.
struct WeekSummaryValues {
    QDate weekStart;
    bool isCurrentWeek = true;
    qint64 count = 0;
    qint64 minutes = 0;
};

// The card: calendar badge, week range, "N events • Xh Ym scheduled", a divider, and the
// "This week"/"Next week" row with the week buttons.
class WeekSummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit WeekSummaryCard(std::function<void(int)> onStep, QWidget* parent = nullptr);
    void setValues(const WeekSummaryValues& values);
    QString title() const;
    QString line() const;
    WeekNavigationButtons* buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThemedLabel* m_title;
    ThemedLabel* m_line;
    ThemedLabel* m_state;
    WeekNavigationButtons* m_buttons;
};

// The row that stands in for the card when the summary is off.
class CompactWeekNavigation : public QWidget {
    Q_OBJECT
public:
    explicit CompactWeekNavigation(std::function<void(int)> onStep, QWidget* parent = nullptr);
    void setIsCurrentWeek(bool isCurrentWeek);
    WeekNavigationButtons* buttons() const { return m_buttons; }
    QString title() const;

private:
    ThemedLabel* m_title;
    WeekNavigationButtons* m_buttons;
};

// One cell of the day picker.
struct DayCellValues {
    QDate date;
    bool isSelected = false;
    qint64 count = 0;  // classes and open timed tasks on the day
};

class DayCell : public KitButton {
    Q_OBJECT
public:
    DayCell(const DayCellValues& values, QWidget* parent = nullptr);
    const DayCellValues& values() const { return m_values; }
    void setValues(const DayCellValues& values);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DayCellValues m_values;
};

// The agenda's row of day cells; a cell reports its date. The row is one stop of Tab, as a group
// of radio buttons is: the selected day takes Tab, and Left and Right (Up and Down) move between
// the days; choosing one leaves the keyboard on it.
class DayPicker : public QWidget {
    Q_OBJECT
public:
    explicit DayPicker(std::function<void(const QDate&)> onSelect, QWidget* parent = nullptr);
    void setDays(const QList<DayCellValues>& days);
    QList<DayCell*> cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cell that takes Tab: the chosen day's, else the first.
    QWidget* keepATabStop();

    std::function<void(const QDate&)> m_onSelect;
    QList<DayCellValues> m_days;
    QList<DayCell*> m_cells;
};
