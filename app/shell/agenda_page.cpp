#include "shell/agenda_page.h"

#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "builder/professor_rating_lookup.h"
#include "calendar/views/event_row.h"
#include "calendar/views/todo_calendar_event_row.h"
#include "catalog/app_theme.h"
#include "kit/focus_order.h"
#include "kit/painting.h"
#include "kit/planner_layout.h"
#include "kit/themed_widgets.h"
#include "platform/foundation/formats.h"
#include "platform/ui/colors.h"
#include "shell/planner_controller.h"
#include "shell/planner_home.h"
#include "shell/planner_navigation.h"
#include "shell/planner_texts.h"
#include "shell/startup_work.h"
#include "shell/week_controls.h"

using platform::FontWeight;

QList<AgendaCalendarEntry> calendarEntries(const QList<ScheduleEvent>& events, const QList<TodoItem>& scheduledTodoItems,
                                           const QDate& day, const QTimeZone& zone)
{
    QList<AgendaCalendarEntry> entries;
    for (const ScheduleEvent& event : events)
        if (event.start.toTimeZone(zone).date() == day)
            entries.append(AgendaCalendarEntry::classMeeting(event));
    for (const TodoItem& item : scheduledTodoItems)
        if (item.dueDate && item.dueDate->toTimeZone(zone).date() == day)
            entries.append(AgendaCalendarEntry::task(item));
    std::stable_sort(entries.begin(), entries.end(), [&zone](const AgendaCalendarEntry& a, const AgendaCalendarEntry& b) {
        return a.startMinutes(zone) < b.startMinutes(zone);
    });
    return entries;
}

QString dayTitle(const QDate& day, const QDate& today, const QLocale& locale)
{
    if (day == today)
        return QObject::tr("Today");
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
}

bool isInactiveHalfTerm(const ScheduleEvent& event, bool dims, const QTimeZone& zone)
{
    if (!dims)
        return false;
    const std::optional<FallHalfTerm> term = event.course.fallHalfTerm();
    return term && !fallHalfTermContains(*term, event.start, zone);
}

// The count capsule: accent text on the accent at 10 %.
class CapsuleCount : public QWidget {
public:
    CapsuleCount() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); repaintOnThemeChange(this); }
    void setText(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(roundedTextFont(13, FontWeight::Bold));
        return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + 24)), int(std::ceil(fm.height() + 14)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCapsule(p, rect(), platform::withOpacity(AppPalette::accent(), 0.1));
        p.setFont(roundedTextFont(13, FontWeight::Bold));
        p.setPen(AppPalette::accent());
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

namespace {

QWidget* makeEmptyDayCard()
{
    auto* card = new RoundedPanel(24, &AppPalette::card);
    card->setObjectName(QStringLiteral("emptyDayCard"));
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(20, 40, 20, 40);
    stack->setSpacing(11);
    stack->addWidget(new SymbolBadge(QStringLiteral("cup.and.saucer.fill"), symbolPointsBesideText(28), &AppPalette::accent),
                     0, Qt::AlignHCenter);
    auto* title = new ThemedLabel(QObject::tr("Nothing on the calendar"), roundedTextFont(17, FontWeight::Bold),
                                  &AppPalette::ink);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);
    auto* note = new ThemedLabel(QObject::tr("A little room to breathe."), roundedTextFont(14, FontWeight::Regular),
                                 &AppPalette::secondaryInk);
    note->setAlignment(Qt::AlignHCenter);
    stack->addWidget(note);
    return card;
}

// The page's spacings, which the start's estimate of what the view shows counts as well.
constexpr int kBelowDayPicker = 28;
constexpr int kBetweenSections = 18;  // the day's header, its empty card and its list
constexpr int kBelowTitle = 4;

}  // namespace

AgendaPage::AgendaPage(PlannerController& planner, int viewBelowTop, QWidget* parent)
    : QWidget(parent), m_planner(planner), m_viewBelowTop(viewBelowTop)
{
    setObjectName(QStringLiteral("agendaPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_dayPicker = new DayPicker([this](const QDate& day) { PlannerNavigation::selectAgendaDay(m_planner, day); });
    column->addWidget(m_dayPicker);
    column->addSpacing(kBelowDayPicker);

    auto* agenda = new QVBoxLayout;
    agenda->setSpacing(kBetweenSections);
    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kBelowTitle);
    m_title = new ThemedLabel(QString(), roundedTextFont(26, FontWeight::Bold), &AppPalette::ink);
    m_title->setObjectName(QStringLiteral("agendaDayTitle"));
    m_date = new ThemedLabel(QString(), roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk);
    m_date->setObjectName(QStringLiteral("agendaDate"));
    texts->addWidget(m_title);
    texts->addWidget(m_date);
    header->addLayout(texts, 1);
    m_count = new CapsuleCount;
    m_count->setObjectName(QStringLiteral("agendaCount"));
    header->addWidget(m_count, 0, Qt::AlignTop);
    agenda->addLayout(header);
    m_empty = makeEmptyDayCard();
    agenda->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    agenda->addLayout(m_list);
    column->addLayout(agenda);
    refresh();
}

double AgendaPage::listViewReach() const
{
    const double reach = m_viewBelowTop > 0 ? m_viewBelowTop : tallestScreenHeight();
    // Above the list: the day picker, the day's title and date, and the spacings between them (the
    // empty day's card shows only without rows). The picker is at least its minimum size, and the
    // title and the date at least a line of their fonts (asking the labels for their minimum
    // sizes would measure their texts before they are polished, and again once they are).
    constexpr int spacingsAbove = kBelowDayPicker + kBelowTitle + kBetweenSections;
    return reach - spacingsAbove - m_dayPicker->minimumSizeHint().height() - QFontMetricsF(m_title->font()).height()
           - QFontMetricsF(m_date->font()).height();
}

void AgendaPage::addRows(const QList<AgendaCalendarEntry>& entries, const QList<std::optional<Course>>& courses,
                         qsizetype first, bool dims, const QSet<QString>& lowRated)
{
    const QTimeZone zone = m_planner.zone();
    // While the window opens, the rows below its view wait for its first frame: the page scrolls
    // without indicators, so nothing the frame shows depends on them, and measuring their texts
    // (with the fallback fonts some of them need) is most of a long day's cost. A row is below the
    // view when the shortest the rows above it can be already fills the view.
    StartupWork* startup = StartupWork::holding();
    double reach = startup ? listViewReach() : 0;
    const qsizetype rowsBefore = m_rows.size();
    for (qsizetype i = first; i < entries.size(); ++i) {
        if (startup && reach <= 0) {
            startup->run([page = QPointer<AgendaPage>(this), generation = m_rowsGeneration, entries, courses,
                          end = i, dims, lowRated] {
                if (page && page->m_rowsGeneration == generation)
                    page->addRows(entries, courses, end, dims, lowRated);
            });
            break;
        }
        const AgendaCalendarEntry& entry = entries[i];
        const bool isLast = i == entries.size() - 1;
        AgendaTimelineRow* row = nullptr;
        if (const ScheduleEvent* event = entry.event()) {
            const ScheduleEvent e = *event;
            row = new EventRow(e, isLast, isInactiveHalfTerm(e, dims, zone), lowRated.contains(e.course.id()),
                               [this, e] { m_planner.showCourseDetails(e); });
        } else if (const TodoItem* item = entry.todo()) {
            const TodoItem t = *item;
            row = new TodoCalendarEventRow(t, courses[i], isLast, [this, t] {
                m_planner.mutate(PlannerAnimation::none, [t](PlannerState& s) { s.editingCalendarTodo = t; });
            });
        }
        if (!row)
            continue;
        row->setObjectName(entry.id());
        m_list->addWidget(row);
        m_rows.append(row);
        if (startup)
            reach -= row->shortestHeight();
    }
    // Rows made while the page is in the window join the end of its Tab chain, after the
    // controls above the page: each goes after the one above it, the first after the last
    // control above the list (a day of the picker).
    QWidget* previous = rowsBefore > 0 ? m_rows[rowsBefore - 1] : FocusOrder::focusableBefore(m_empty, this);
    FocusOrder::chain(previous, m_rows.mid(rowsBefore));
}

QString AgendaPage::countText() const
{
    return m_count->text();
}

void AgendaPage::refresh()
{
    const PlannerState& state = m_planner.state();
    const QTimeZone zone = m_planner.zone();
    const QDate selected = state.selectedDay.toTimeZone(zone).date();

    // Only the shown days' tasks are read, however many are stored.
    QList<DayCellValues> cells;
    for (const QDateTime& day : m_planner.agendaDays()) {
        const QDate date = day.toTimeZone(zone).date();
        qint64 count = m_planner.scheduledTodoCountDueOn(date);
        for (const ScheduleEvent& event : state.events)
            count += event.start.toTimeZone(zone).date() == date;
        cells.append({date, date == selected, count});
    }
    m_dayPicker->setDays(cells);

    const QList<AgendaCalendarEntry> entries =
        calendarEntries(state.events, m_planner.scheduledTodoItemsDueOn(selected), selected, zone);
    m_title->setText(dayTitle(selected, m_planner.clock().now().toTimeZone(zone).date()));
    m_date->setText(platform::skeletonText(selected, QStringLiteral("MMMMd")));
    m_count->setText(agendaCountText(entries.size()));

    // Rows are rebuilt only when what they show changed.
    ShownRows shown;
    shown.dims = PlannerSettings::read(m_planner.store(), PlannerSettings::dimInactiveHalfTermCourses);
    shown.lowRated = lowRatedCourseIDs(m_planner);
    const QList<Course> courses = m_planner.selectedCourses();
    for (const AgendaCalendarEntry& entry : entries) {
        shown.ids.append(entry.id());
        if (const TodoItem* item = entry.todo()) {
            std::optional<Course> course;
            if (item->courseID)
                for (const Course& c : courses)
                    if (c.id() == *item->courseID) {
                        course = c;
                        break;
                    }
            shown.tasks.append(*item);
            shown.taskCourses.append(course);
        }
    }
    if (m_shown == shown)
        return;
    for (QWidget* row : std::as_const(m_rows)) {
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    ++m_rowsGeneration;
    QList<std::optional<Course>> entryCourses(entries.size());
    for (qsizetype i = 0, taskIndex = 0; i < entries.size(); ++i)
        if (entries[i].todo())
            entryCourses[i] = shown.taskCourses[taskIndex++];
    addRows(entries, entryCourses, 0, shown.dims, shown.lowRated);
    m_empty->setVisible(entries.isEmpty());
    m_shown = std::move(shown);
}
