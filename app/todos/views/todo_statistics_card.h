#pragma once
// The summary card at the top of the task list: completion percentage and bar, four counters
// and the total. Reads only; rebuilt figures on every setItems.
#include <QList>

#include "catalog/todo_item.h"
#include "kit/themed_widgets.h"
#include "platform/foundation/clock.h"
#include "todos/model/todo_statistics.h"

class ProgressTrack;

class TodoStatisticsCard : public RoundedPanel {
    Q_OBJECT
public:
    TodoStatisticsCard(QList<TodoItem> items, TodoCalendar calendar = TodoCalendar::current(),
                       const platform::Clock& clock = platform::Clock::system(), QWidget* parent = nullptr);

    void setItems(QList<TodoItem> items);
    // The figures now shown.
    const TodoStatistics& statistics() const { return m_statistics; }

private:
    // One counter tile: a symbol in a tinted square, the value and its label.
    QWidget* statistic(int slot, const QString& label, const QString& icon, ColorFn color);
    void refresh();

    QList<TodoItem> m_items;
    TodoCalendar m_calendar;
    const platform::Clock* m_clock;
    TodoStatistics m_statistics;
    ThemedLabel* m_percent = nullptr;
    ProgressTrack* m_bar = nullptr;
    ThemedLabel* m_values[4] = {};
    ThemedLabel* m_footer = nullptr;
};
