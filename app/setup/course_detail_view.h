#pragma once
// The detail page of one class occurrence: a header card with the course, a switch between its
// information (professor, section, room with a map link, weekly meetings, description) and its
// to-dos. It stores nothing: tasks and tags change only through the two bindings it is given.
#include <QList>
#include <QWidget>
#include <functional>

#include "catalog/schedule_event.h"
#include "catalog/todo_item.h"
#include "catalog/todo_tag.h"
#include "platform/ui/binding.h"

class QAbstractButton;

enum class CourseDetailPage { information, todos };
QString rawValue(CourseDetailPage page);  // "Information", "To-dos": the tab titles

class CourseDetailView : public QWidget {
    Q_OBJECT
public:
    // Builds the to-do list for the To-dos tab: items and tags as bindings, the courses it offers,
    // the course it is scoped to and the completion callback. Without one the tab shows a
    // placeholder.
    using TodoListFactory = std::function<QWidget*(platform::Binding<QList<TodoItem>>, platform::Binding<QList<TodoTag>>, QList<Course>,
                                                   Course scopedCourse, std::function<void()> onCompleted)>;

    CourseDetailView(const ScheduleEvent& event, platform::Binding<QList<TodoItem>> items, platform::Binding<QList<TodoTag>> tags,
                     std::function<void()> onCompleted, std::function<void()> onClose,
                     TodoListFactory makeTodoList = {}, QWidget* parent = nullptr);

    // The shared formatter of times of day.
    static QString timeLabel(int minutes);

    CourseDetailPage page() const { return m_page; }
    void setPage(CourseDetailPage page);
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* tabButton(CourseDetailPage page) const;
    // The map-search button, or null when the location gives no link.
    QAbstractButton* mapsButton() const { return m_maps; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* information();
    QWidget* todos();

    ScheduleEvent m_event;
    platform::Binding<QList<TodoItem>> m_items;
    platform::Binding<QList<TodoTag>> m_tags;
    std::function<void()> m_onCompleted;
    std::function<void()> m_onClose;
    TodoListFactory m_makeTodoList;
    CourseDetailPage m_page = CourseDetailPage::information;

    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_infoTab = nullptr;
    QAbstractButton* m_todoTab = nullptr;
    QAbstractButton* m_maps = nullptr;
    QWidget* m_pages[2] = {};  // information, to-dos
};
