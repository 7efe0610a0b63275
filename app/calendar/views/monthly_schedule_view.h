#pragma once
// The month page: the month's title with navigation, a painted grid of whole Monday-first weeks
// whose cells list each day's classes and task deadlines, and the day details sheet.
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include "calendar/model/month_entry.h"
#include "calendar/model/month_layout.h"
#include "calendar/model/monthly_calendar.h"
#include "platform/foundation/clock.h"

class QScrollArea;
class ThemedLabel;
class MonthGridCanvas;
class MonthDayDetailsSheet;

struct MonthlyScheduleCallbacks {
    std::function<void(const ScheduleEvent&)> onSelectEvent;
    std::function<void(const TodoItem&)> onSelectTodo;
    std::function<void(int offset)> onChangeMonth;  // −1 or +1
    std::function<void()> onToday;
    // The two bindings' writers: the page calls them when a tapped day changes the selection
    // or the month, and shows the new values at once.
    std::function<void(const QDateTime&)> setDisplayedMonth;
    std::function<void(const QDateTime&)> setSelectedDay;
};

class MonthlyScheduleView : public QWidget {
    Q_OBJECT
public:
    MonthlyScheduleView(MonthScheduleData data, QSet<QString> highlightedLowRatedCourseIDs, QDateTime displayedMonth,
                        QDateTime selectedDay, MonthlyScheduleCallbacks callbacks,
                        const platform::Clock& clock = platform::Clock::system(), QWidget* parent = nullptr);
    ~MonthlyScheduleView() override;

    void setData(MonthScheduleData data, QSet<QString> highlightedLowRatedCourseIDs);
    void setDisplayedMonth(const QDateTime& month);
    void setSelectedDay(const QDateTime& day);
    // The window content's height, which sizes the cells. Until it is set the top-level
    // window's height is used.
    void setPlannerHeight(double height);

    const MonthlyCalendar& grid() const { return m_grid; }
    const QHash<QDate, QList<MonthEntry>>& entriesByDay() const { return m_entries; }
    QList<MonthEntry> entries(const QDate& day) const { return m_entries.value(day); }
    QDateTime displayedMonth() const { return m_displayedMonth; }
    QDateTime selectedDay() const { return m_selectedDay; }
    std::optional<MonthDaySelection> presentedDay() const { return m_presentedDay; }
    double cellHeight() const;
    MonthGridLayout gridLayout() const;
    QWidget* canvas() const;
    // The open day details sheet, if any.
    MonthDayDetailsSheet* sheet() const;

    // What a tap on a grid day does: select it, bring its month into view, open its sheet.
    void tapDay(const QDateTime& day);
    // The sheet's dismissal: hands a picked entry to the host once the sheet has gone.
    void openPendingEntry();

    QColor accent(const MonthEntry& entry) const;
    bool isInactive(const MonthEntry& entry) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class MonthGridCanvas;
    void rebuild();
    void relayout();
    void presentSheet();
    double plannerHeight() const;

    MonthScheduleData m_data;
    QSet<QString> m_lowRated;
    QDateTime m_displayedMonth;
    QDateTime m_selectedDay;
    MonthlyScheduleCallbacks m_callbacks;
    const platform::Clock& m_clock;
    std::optional<double> m_plannerHeight;

    MonthlyCalendar m_grid;
    QHash<QDate, QList<MonthEntry>> m_entries;
    std::optional<MonthDaySelection> m_presentedDay;
    std::optional<MonthEntry> m_pendingEntry;

    ThemedLabel* m_title;
    QScrollArea* m_scroll;
    MonthGridCanvas* m_canvas;
    QPointer<MonthDayDetailsSheet> m_sheet;
};

// Paints the weekday row and every cell of a month grid. Exposed for the benchmark and viewers.
void paintMonthGrid(QPainter& painter, const MonthlyCalendar& grid, const MonthGridLayout& layout,
                    const QHash<QDate, QList<MonthEntry>>& entries, const QDate& selectedDay, const QDate& today,
                    const std::function<QColor(const MonthEntry&)>& accent,
                    const std::function<bool(const MonthEntry&)>& isInactive);

// Paints, in idle turns of a few milliseconds each, the grid a page `width` wide would show for
// `data` in a window content `plannerHeight` high, so that the page made next for the same finds
// it painted. A later call replaces an unfinished one. Returns the job, which deletes itself when
// done.
QObject* paintMonthGridAhead(MonthScheduleData data, const QDateTime& displayedMonth, const QDateTime& selectedDay,
                             double width, double plannerHeight, qreal dpr, const QDate& today);
// Whether a page made now for the same would find its grid painted.
bool monthGridIsPainted(const MonthScheduleData& data, const QDateTime& displayedMonth, const QDateTime& selectedDay,
                        double width, double plannerHeight, qreal dpr, const QDate& today);
