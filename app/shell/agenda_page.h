#pragma once
// The agenda page: the day picker, then the selected day's classes and open timed tasks as one
// list in time order, under the day's title, date and count.
#include <QDate>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <optional>
#include <QTimeZone>
#include <QWidget>

#include "calendar/model/agenda_calendar_entry.h"
#include "catalog/course.h"
#include "catalog/schedule_event.h"
#include "catalog/todo_item.h"

class PlannerController;
class DayPicker;
class ThemedLabel;
class CapsuleCount;
class QVBoxLayout;

// The day's entries in display order: its classes (in `events` order), then the tasks of
// `scheduledTodoItems` due that day, sorted stably by start minute alone, so at equal minutes
// classes come first and tasks keep their stored order.
QList<AgendaCalendarEntry> calendarEntries(const QList<ScheduleEvent>& events, const QList<TodoItem>& scheduledTodoItems,
                                           const QDate& day, const QTimeZone& zone);

// "Today", or the full weekday name ("Wednesday").
QString dayTitle(const QDate& day, const QDate& today, const QLocale& locale = QLocale());

// A class of a half-term course dated outside its half, while dimming is on.
bool isInactiveHalfTerm(const ScheduleEvent& event, bool dims, const QTimeZone& zone);

class AgendaPage : public QWidget {
    Q_OBJECT
public:
    // `viewBelowTop`: while the window opens, how far below the page's top its view can reach at
    // most (the window's height less what sits above the page, at least); 0 when not known, and
    // then a screen's height.
    explicit AgendaPage(PlannerController& planner, int viewBelowTop = 0, QWidget* parent = nullptr);
    void refresh();
    DayPicker* dayPicker() const { return m_dayPicker; }
    QList<QWidget*> rows() const { return m_rows; }
    QString countText() const;

private:
    // The rows of `entries` from `first` on (`courses` holds each task's resolved course, by
    // entry): all of them, or while the window opens, only those that can be in its view, the
    // rest after its first frame.
    void addRows(const QList<AgendaCalendarEntry>& entries, const QList<std::optional<Course>>& courses,
                 qsizetype first, bool dims, const QSet<QString>& lowRated);
    // How far down the list the view can reach while the window opens; never less than it can.
    double listViewReach() const;

    PlannerController& m_planner;
    int m_viewBelowTop;
    DayPicker* m_dayPicker;
    ThemedLabel* m_title;
    ThemedLabel* m_date;
    CapsuleCount* m_count;
    QVBoxLayout* m_list;
    QWidget* m_empty;
    QList<QWidget*> m_rows;
    // Everything the rows were built from. Class rows are known by id alone (a rebuilt week gets
    // new event ids); a task keeps its id through an edit, so its row is known by its whole value
    // and the course it resolved to.
    struct ShownRows {
        bool dims = false;
        QSet<QString> lowRated;
        QStringList ids;
        QList<TodoItem> tasks;
        QList<std::optional<Course>> taskCourses;
        friend bool operator==(const ShownRows&, const ShownRows&) = default;
    };
    std::optional<ShownRows> m_shown;
    // Counts the rebuilds: rows held for after the first frame are added only to the list they
    // were held from.
    quint64 m_rowsGeneration = 0;
};
