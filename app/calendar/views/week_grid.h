#pragma once
// The full-week timetable: a painted canvas of day columns and hour rows with the week's
// classes, timed tasks, blocked times and the current-time line, in a sideways scroller.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "calendar/model/week_grid_layout.h"
#include "platform/foundation/clock.h"

class QScrollArea;
class QTimer;
class WeekGridCanvas;

class WeekGrid : public QWidget {
    Q_OBJECT
public:
    using SelectEvent = std::function<void(const ScheduleEvent&)>;
    using SelectTodo = std::function<void(const TodoItem&)>;

    WeekGrid(WeekGridInputs inputs, SelectEvent onSelectEvent, SelectTodo onSelectTodo,
             const platform::Clock& clock = platform::Clock::system(), QWidget* parent = nullptr);

    // Re-renders with new inputs; restarts the minute timer of the current-time line.
    void setInputs(WeekGridInputs inputs);
    const WeekGridInputs& inputs() const { return m_inputs; }
    // The window content's width, which decides whether columns keep 90 points and scroll.
    // Until it is set the top-level window's width is used.
    void setPlannerWidth(double width);

    // What the canvas shows now (for the host and tests).
    WeekGridLayout currentLayout() const;
    std::optional<WeekTimeIndicator> currentIndicator() const;
    QWidget* canvas() const;
    bool isIndicatorTimerActive() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class WeekGridCanvas;
    void relayout();
    void activate(const QPointF& canvasPoint);
    double plannerWidth() const;

    WeekGridInputs m_inputs;
    SelectEvent m_onSelectEvent;
    SelectTodo m_onSelectTodo;
    const platform::Clock& m_clock;
    std::optional<double> m_plannerWidth;
    QScrollArea* m_scroll;
    WeekGridCanvas* m_canvas;
    QTimer* m_minuteTimer;
};

// Paints one week: every layer from a WeekGridLayout. Exposed for the benchmark and viewers.
void paintWeekGrid(QPainter& painter, const WeekGridLayout& layout,
                   const std::optional<WeekTimeIndicator>& indicator);
// The current-time line alone: the grid keeps everything else as an image between repaints and
// draws the line over it.
void paintWeekTimeIndicator(QPainter& painter, const WeekTimeIndicator& indicator);

// The canvas a grid `gridWidth` wide shows `inputs` on, in a window content `plannerWidth` wide.
QSize weekGridCanvasSize(const WeekGridInputs& inputs, double gridWidth, double plannerWidth);
// Paints, in idle turns of a few milliseconds each, the frame a grid of that width would show
// for `inputs` on `today`, so that the grid made next for them finds it painted. A later call
// replaces an unfinished one. Returns the job, which deletes itself when done.
QObject* paintWeekGridAhead(WeekGridInputs inputs, double gridWidth, double plannerWidth, qreal dpr, const QDate& today);
// Whether a grid of that width made now for `inputs` on `today` would find its frame painted.
bool weekGridFrameIsPainted(const WeekGridInputs& inputs, double gridWidth, double plannerWidth, qreal dpr,
                            const QDate& today);
