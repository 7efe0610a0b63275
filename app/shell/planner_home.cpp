#include "shell/planner_home.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "builder/professor_rating_lookup.h"
#include "calendar/views/month_day_details_sheet.h"
#include "calendar/views/monthly_schedule_view.h"
#include "catalog/app_theme.h"
#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "kit/planner_layout.h"
#include "shell/agenda_page.h"
#include "shell/campus_map_placeholder_view.h"
#include "shell/nav_controls.h"
#include "shell/navigation_tabs.h"
#include "shell/planner_controller.h"
#include "shell/planner_navigation.h"
#include "platform/foundation/formats.h"
#include "shell/planner_texts.h"
#include "shell/startup_work.h"
#include "shell/week_controls.h"
#include "shell/week_overview_page.h"
#include "grades/views/grades_view.h"
#include "todos/views/todo_list_view.h"
#include "todos/views/todo_task_list.h"

QSet<QString> lowRatedCourseIDs(const PlannerController& planner)
{
    // Without highlighting nothing is looked up, so the rating index is not built for nothing.
    if (!PlannerSettings::read(planner.store(), PlannerSettings::highlightLowRatedProfessors))
        return {};
    return highlightedLowRatedCourseIDs(
        planner.state().events, true,
        PlannerSettings::read(planner.store(), PlannerSettings::lowProfessorRatingThreshold),
        plannerProfessorRatingLookup());
}

namespace {

// What the month page is given, told apart without building it: the stored timetable's text,
// the stored tasks' revision and the months whose tasks it holds, the selection and the flags.
struct MonthInputs {
    QString schedule;
    quint64 tasks = 0;
    QDate month;
    QSet<QString> courses;
    bool dims = false;
    QSet<QString> lowRated;
    friend bool operator==(const MonthInputs&, const MonthInputs&) = default;
};

MonthInputs monthInputs(const PlannerController& planner)
{
    const QDate shown = planner.state().displayedMonth.toTimeZone(planner.zone()).date();
    return MonthInputs{PlannerSettings::read(planner.store(), PlannerSettings::savedSchedule),
                       planner.todoItemsRevision(),
                       QDate(shown.year(), shown.month(), 1),
                       planner.state().selectedCourseIDs,
                       PlannerSettings::read(planner.store(), PlannerSettings::dimInactiveHalfTermCourses),
                       lowRatedCourseIDs(planner)};
}

// The stored timetable decoded afresh and the open tasks due within two months either side of the
// displayed one: the month's grid and any grid the page may move to before it is given new data
// (it never looks further), however many tasks are stored.
MonthScheduleData monthData(const PlannerController& planner, const MonthInputs& in)
{
    return MonthScheduleData{planner.storedChoices(),
                             planner.openTodoItemsDueBetween(in.month.addMonths(-2), in.month.addMonths(3)),
                             planner.selectedCourses(), in.dims};
}

// The month page, given new data only when what it is made of changes.
HostedScreen makeMonthPage(PlannerController& planner)
{
    auto inputs = [&planner] { return monthInputs(planner); };
    auto data = [&planner](const MonthInputs& in) { return monthData(planner, in); };
    PlannerController* p = &planner;
    MonthlyScheduleCallbacks callbacks;
    callbacks.onSelectEvent = [p](const ScheduleEvent& e) { p->showCourseDetails(e); };
    callbacks.onSelectTodo = [p](const TodoItem& t) {
        p->mutate(PlannerAnimation::none, [t](PlannerState& s) { s.editingCalendarTodo = t; });
    };
    callbacks.onChangeMonth = [p](int step) { PlannerNavigation::navigateMonth(*p, step); };
    callbacks.onToday = [p] { PlannerNavigation::showCurrentMonth(*p); };
    callbacks.setDisplayedMonth = [p](const QDateTime& month) { p->displayedMonthBinding().set(month); };
    callbacks.setSelectedDay = [p](const QDateTime& day) { p->selectedMonthDayBinding().set(day); };
    auto shown = std::make_shared<MonthInputs>(inputs());
    auto* view = new MonthlyScheduleView(data(*shown), shown->lowRated, planner.state().displayedMonth,
                                         planner.state().selectedMonthDay, callbacks, planner.clock());
    view->setObjectName(QStringLiteral("monthlyScheduleView"));
    // New data only when something it is made of changed: every change of the planner refreshes.
    auto refresh = [p, view, inputs, data, shown] {
        if (MonthInputs now = inputs(); !(now == *shown)) {
            view->setData(data(now), now.lowRated);
            *shown = std::move(now);
        }
        view->setDisplayedMonth(p->state().displayedMonth);
        view->setSelectedDay(p->state().selectedMonthDay);
        view->setPlannerHeight(plannerLayout(view).height);
    };
    return {view, refresh};
}

HostedScreen makePage(PlannerController& planner, SchedulePage page, int viewBelowTop = 0)
{
    switch (page) {
    case SchedulePage::agenda: {
        auto* view = new AgendaPage(planner, viewBelowTop);
        return {view, [view] { view->refresh(); }};
    }
    case SchedulePage::week: {
        auto* view = new WeekOverviewPage(planner);
        return {view, [view] { view->refresh(); }};
    }
    case SchedulePage::month: return makeMonthPage(planner);
    case SchedulePage::todos: return makeTodoListPage(planner);
    case SchedulePage::grades: return makeGradesPage(planner);
    case SchedulePage::map: return {new CampusMapPlaceholderView, {}};
    }
    return {};
}

// A kept page keeps its place in the window's Tab chain, where it stood when it was made; the
// controls above it in a home made later (its header and pickers) joined the chain after it.
// Puts those few controls back before the page, after what precedes the page in the chain; the
// page's own controls, however many, stay where they are.
void chainAbovePage(QWidget* page, const QList<QWidget*>& above)
{
    const auto takesTab = [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; };
    QWidget* anchor = FocusOrder::focusableBefore(page);
    if (!anchor)
        return;
    QList<QWidget*> stops;
    for (QWidget* top : above) {
        // Already before the page: the chain is in order.
        if (top == anchor || top->isAncestorOf(anchor))
            return;
        // In the order they were made, which is the order they are laid out in.
        if (takesTab(top))
            stops.append(top);
        for (QWidget* w : top->findChildren<QWidget*>())
            if (takesTab(w) && !w->isWindow())
                stops.append(w);
    }
    FocusOrder::chain(anchor, stops);
}

}  // namespace

PageKeeper::PageKeeper(PlannerController& planner, QWidget* holder)
    : QObject(holder), m_planner(planner), m_holder(holder)
{
}

bool PageKeeper::keepsPagesOf(SchedulePage page)
{
    // A page made anew at each visit would tell a screen reader of each of its widgets as new,
    // though what it shows has not changed. The month page is painted whole (few widgets), and the
    // day sheet it may hold goes with it.
    return page != SchedulePage::month;
}

HostedScreen PageKeeper::make(SchedulePage page, int viewBelowTop)
{
    switch (page) {
    case SchedulePage::todos: return makeTodoListPage(m_planner);
    case SchedulePage::grades: return makeGradesPage(m_planner);
    default: return makePage(m_planner, page, viewBelowTop);
    }
}

bool PageKeeper::reusable(SchedulePage kind, const QWidget* page) const
{
    if (!page)
        return false;
    // The grades page is made for the selection's tracked courses: it opens on the first of them
    // and marks those not in the timetable.
    if (kind == SchedulePage::grades) {
        const auto* grades = qobject_cast<const GradesView*>(page);
        return grades && grades->flags() == gradeCourseFlags(m_planner);
    }
    return true;
}

HostedScreen PageKeeper::take(SchedulePage page, int viewBelowTop)
{
    Kept& kept = m_kept[page];
    if (!reusable(page, kept.page) || kept.page->isVisible()) {
        HostedScreen made = make(page, viewBelowTop);
        kept = {made.widget, made.refresh, false};
        return made;
    }
    return reuse(page, kept);
}

void PageKeeper::makeAhead(SchedulePage page, QSize size, int viewHeight)
{
    Kept& kept = m_kept[page];
    if (kept.page)
        return;
    HostedScreen made = make(page);
    kept = {made.widget, made.refresh, false};
    // Laid out now at the size it will be shown at: shown then, it has nothing left to lay out
    // (and a page never sized would be fitted to its size hint first, all it holds measured at
    // a width it will not have).
    if (size.isValid()) {
        made.widget->resize(size);
        if (QLayout* layout = made.widget->layout())
            layout->activate();
    }
    // Until its first visit it waits as a page left waits: following no change, brought up to
    // date when it is taken.
    if (auto* todos = qobject_cast<TodoListView*>(made.widget)) {
        if (size.isValid() && viewHeight > 0)
            todos->makeRowsAhead(viewHeight);
        todos->keepAside();
    }
    made.widget->hide();
    made.widget->setParent(m_holder);
}

HostedScreen PageKeeper::lend(SchedulePage page)
{
    Kept& kept = m_kept[page];
    if (!reusable(page, kept.page))
        return take(page);
    // Leaving the home that shows it, the page closes what it opened, as it does when that home goes.
    if (kept.page->isVisible()) {
        if (auto* todos = qobject_cast<TodoListView*>(kept.page))
            todos->keepAside();
        else if (auto* grades = qobject_cast<GradesView*>(kept.page))
            grades->keepAside();
    }
    HostedScreen lent = reuse(page, kept);
    kept.lent = true;
    return lent;
}

HostedScreen PageKeeper::reuse(SchedulePage kind, Kept& kept)
{
    Q_UNUSED(kind);
    kept.lent = false;
    if (auto* todos = qobject_cast<TodoListView*>(kept.page))
        todos->reset();
    else if (auto* grades = qobject_cast<GradesView*>(kept.page))
        grades->reset();
    // Hidden while kept, shown again with the home that takes it, as a new page is.
    kept.page->show();
    return {kept.page, kept.refresh};
}

void PageKeeper::reclaim()
{
    for (auto& [kind, kept] : m_kept)
        if (kept.lent)
            giveBack(kept.page);
}

bool PageKeeper::keeps(const QWidget* page) const
{
    if (!page)
        return false;
    for (const auto& [kind, kept] : m_kept)
        if (kept.page == page)
            return true;
    return false;
}

void PageKeeper::giveBack(QWidget* page)
{
    for (auto& [kind, kept] : m_kept) {
        if (!page || kept.page != page)
            continue;
        kept.lent = false;
        if (auto* todos = qobject_cast<TodoListView*>(page))
            todos->keepAside();
        else if (auto* grades = qobject_cast<GradesView*>(page))
            grades->keepAside();
        page->hide();
        page->setParent(m_holder);
    }
}

PlannerHome::PlannerHome(PlannerController& planner, PageKeeper* keptPages, bool isCopy, QWidget* parent)
    : QWidget(parent), m_planner(planner), m_keptPages(keptPages), m_isCopy(isCopy)
{
    setObjectName(QStringLiteral("plannerHome"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("plannerHomeScroll"));
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // scrolls without indicators
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("plannerHomeContent"));
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(20, 18, 20, 32);
    m_rows->setSpacing(0);

    PlannerController* p = &m_planner;
    m_header = new PlannerHeader([p] { p->openSettings(); });
    m_rows->addWidget(m_header);
    m_rows->addSpacing(20);
    auto step = [p](int n) { PlannerNavigation::navigateWeek(*p, n); };
    m_summary = new WeekSummaryCard(step);
    m_rows->addWidget(m_summary);
    m_compactRow = new QWidget;
    auto* compactColumn = new QVBoxLayout(m_compactRow);
    compactColumn->setContentsMargins(0, 0, 0, 18);
    m_compact = new CompactWeekNavigation(step);
    compactColumn->addWidget(m_compact);
    m_rows->addWidget(m_compactRow);
    auto select = [p](SchedulePage page) { PlannerNavigation::navigate(*p, page); };
    m_schedulePicker = new PagePicker(schedulePickerPages(), select);
    m_schedulePicker->setObjectName(QStringLiteral("schedulePicker"));
    m_taskPicker = new PagePicker(schedulePageTaskViews(), select);
    m_taskPicker->setObjectName(QStringLiteral("taskPicker"));
    m_rows->addWidget(m_schedulePicker);
    m_rows->addWidget(m_taskPicker);
    m_rows->addSpacing(18);
    m_rows->addStretch(1);
    m_scroll->setWidget(content);
    // The column's width tells the width the to-do list will be shown at before it is made.
    content->installEventFilter(this);
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    m_bar = new PrimaryNavigationBar([p](PrimaryNavigationTab tab) {
        const PlannerState& s = p->state();
        PlannerNavigation::navigate(*p, pageOpenedBy(tab, s.lastSchedulePage, s.lastTasksPage));
    });
    outer->addWidget(m_bar);

    // Says a week or month step where the keyboard stays: on the sidebar, the menu, a week
    // button.
    m_stepStatus = makeSpokenStatus(this, QStringLiteral("stepStatus"));

    // The week and month pages' first visits would paint a whole grid in one turn: once the start
    // has settled (its first frame painted), the grids are painted ahead in idle turns, and the
    // visits find them done.
    StartupWork::runWith(StartupWork::holding(), this,
                         [this] { QTimer::singleShot(400, this, [this] { paintAhead(); }); });
}

void PlannerHome::paintAhead()
{
    if (!isVisible())
        return;
    // The week's column is wider than most pages': as wide as the window's column host lets it.
    PlannerState week = m_planner.state();
    week.page = SchedulePage::week;
    const QWidget* host = columnHost();
    const int column = PlannerNavigation::plannerColumnWidth(week, host ? host->width() : width());
    const int pageWidth = pageWidthIn(column);
    if (m_shownPage != SchedulePage::week)
        WeekOverviewPage::paintAhead(m_planner, this, pageWidth);
    // And the month page's grid, which spans the same column.
    if (m_shownPage != SchedulePage::month) {
        const PlannerState& state = m_planner.state();
        paintMonthGridAhead(monthData(m_planner, monthInputs(m_planner)), state.displayedMonth,
                            state.selectedMonthDay, pageWidth, plannerLayout(this).height, devicePixelRatioF(),
                            m_planner.clock().now().toLocalTime().date());
    }
    // The grades page is made in a turn of its own, once the grids' first pieces are done,
    // and the to-do page after it.
    if (m_keptPages && !m_isCopy)
        QTimer::singleShot(200, this, [this] {
            if (isVisible() && m_keptPages && m_shownPage != SchedulePage::grades)
                m_keptPages->makeAhead(SchedulePage::grades, laidOutPageSize(SchedulePage::grades));
            QTimer::singleShot(200, this, [this] { makeTodoPageAhead(50); });
        });
}

void PlannerHome::makeTodoPageAhead(int triesLeft)
{
    if (!isVisible() || !m_keptPages || m_shownPage == SchedulePage::todos)
        return;
    // Made before the stored list is read and its titles measured in idle turns, the page would
    // do both itself, in one turn: it waits for them.
    if (!m_planner.hasTodoItems() || measuringTodoTitlesAhead()) {
        if (triesLeft > 0)
            QTimer::singleShot(200, this, [this, triesLeft] { makeTodoPageAhead(triesLeft - 1); });
        return;
    }
    // At the to-do page's own width: made while the week or month shows, the page would otherwise
    // be laid out at their wider column and measure every row again at its first visit.
    m_keptPages->makeAhead(SchedulePage::todos, laidOutPageSize(SchedulePage::todos), m_scroll->viewport()->height());
}

const QWidget* PlannerHome::columnHost() const
{
    const QWidget* host = parentWidget();
    while (host && host->objectName() != QLatin1StringView("columnHost"))
        host = host->parentWidget();
    return host;
}

int PlannerHome::pageWidthFor(SchedulePage page) const
{
    const int content = m_scroll->widget()->width();
    const QWidget* host = columnHost();
    if (!host)
        return pageWidthIn(content);
    PlannerState shown = m_planner.state();
    shown.page = page;
    // The content spans this home, which spans the column as it is now: a page switch asks before
    // the column takes the new page's width.
    return pageWidthIn(content + PlannerNavigation::plannerColumnWidth(shown, host->width()) - width());
}

PlannerHome::~PlannerHome()
{
    // The kept page outlives this home; every other page goes with it.
    if (m_keptPages && m_keptPages->keeps(m_page.widget) && isAncestorOf(m_page.widget))
        m_keptPages->giveBack(m_page.widget);
}

bool PlannerHome::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_scroll->widget()) {
        // The to-do page's list spans the page, in the column the to-do page is shown in.
        expectTodoListWidth(pageWidthFor(SchedulePage::todos));
    }
    return QWidget::eventFilter(watched, event);
}

void PlannerHome::leavePage()
{
    QWidget* page = m_page.widget;
    m_page = {};
    // A kept page that a later home has taken meanwhile is that home's now.
    if (!page || !isAncestorOf(page))
        return;
    m_rows->removeWidget(page);
    if (m_keptPages && m_keptPages->keeps(page)) {
        m_keptPages->giveBack(page);
        return;
    }
    page->hide();
    page->deleteLater();
}

void PlannerHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A home made aside joins the window's chain after the kept page it holds.
    chainKeptPage();
}

void PlannerHome::chainKeptPage()
{
    if (!m_keptPages || m_isCopy || !m_page.widget || !m_keptPages->keeps(m_page.widget))
        return;
    QList<QWidget*> above;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* w = m_rows->itemAt(i)->widget();
        if (w == m_page.widget)
            break;
        if (w)
            above.append(w);
    }
    chainAbovePage(m_page.widget, above);
}

void PlannerHome::showPage(SchedulePage page)
{
    if (m_shownPage == page)
        return;
    m_shownPage = page;
    leavePage();
    const int viewBelowTop = page == SchedulePage::agenda && StartupWork::holding() ? viewBelowPageTop() : 0;
    if (m_keptPages && PageKeeper::keepsPagesOf(page))
        m_page = m_isCopy ? m_keptPages->lend(page) : m_keptPages->take(page, viewBelowTop);
    else
        m_page = makePage(m_planner, page, viewBelowTop);
    // The to-do list measures every row's title at each width it is laid out at, so it gains most;
    // the agenda's rows measure their texts the same way (a long day's titles with fallback fonts).
    const bool laidOut = (page == SchedulePage::grades || page == SchedulePage::todos || page == SchedulePage::agenda)
                         && layOutOnce(m_page.widget, page);
    // Before the closing stretch; shown in this turn (a layout shows a new widget only in the
    // next), so that the keyboard can be put on it as it comes.
    m_rows->insertWidget(m_rows->count() - 1, m_page.widget);
    showInParent(m_page.widget);
    chainKeptPage();
    // A page whose column is about to change width (to or from the week's and month's wider one)
    // is laid out when the column takes its width, in this turn: laid out now, it would be laid
    // out at the old width first.
    if (laidOut && pageWidthFor(page) == pageWidthIn(m_scroll->widget()->width())) {
        // The scroll area gives the column its new height now, before anything is painted.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
    }
    m_scroll->verticalScrollBar()->setValue(0);
}

int PlannerHome::viewBelowPageTop() const
{
    // Nothing is laid out yet: the view is at most the window's content (or a screen, should the
    // window open taller than it was made for), and what sits above the page is at least its
    // minimum height, whatever width the column gets.
    const double view = std::max(plannerLayout(this).height, tallestScreenHeight());
    int above = m_rows->contentsMargins().top();
    for (int i = 0; i < m_rows->count() - 1; ++i)  // up to the closing stretch, where the page goes
        above += m_rows->itemAt(i)->minimumSize().height();
    return std::max(int(std::ceil(view)) - above, 1);
}

int PlannerHome::pageWidthIn(int columnWidth) const
{
    // A page spans the column between the rows' margins.
    const QMargins margins = m_rows->contentsMargins();
    return columnWidth - margins.left() - margins.right();
}

bool PlannerHome::layOutOnce(QWidget* page, SchedulePage kind)
{
    // Left to the layouts, a new page is laid out three times before it settles, each time all
    // it holds: at the size it was made with when it is shown, at the height the previous page
    // left the column with (which squeezes it, and is painted), and at its own height once the
    // scroll area has grown the column. Shown at its final width with room to spare before it
    // joins the column, it is laid out once; the heights that follow only move its closing stretch.
    QWidget* content = m_scroll->widget();
    if (!content->isVisible() || page->isVisible())
        return false;
    page->setParent(content);
    page->resize(laidOutPageSize(kind));
    page->show();
    return true;
}

QSize PlannerHome::laidOutPageSize(SchedulePage page) const
{
    return {pageWidthFor(page), 1 << 15};
}

void PlannerHome::announceStep(const PlannerState& state, bool currentWeek)
{
    const SchedulePage page = state.page;
    const bool weekPage = page == SchedulePage::agenda || page == SchedulePage::week;
    QDate step;
    QString text;
    if (weekPage) {
        step = state.weekStart.toTimeZone(m_planner.zone()).date();
        text = weekRangeTitle(step) + QStringLiteral(", ") + weekStateTitle(currentWeek);
    } else if (page == SchedulePage::month) {
        step = state.displayedMonth.toTimeZone(m_planner.zone()).date();
        text = platform::skeletonText(step, QStringLiteral("MMMMy"));
    }
    const bool stepped = !m_isCopy && m_steppedPage == page && m_step.isValid() && step.isValid() && step != m_step;
    m_steppedPage = page;
    m_step = step;
    if (!stepped)
        return;
    // A day of the month grid that has the keyboard says the step itself: it moves to the newly
    // selected day.
    QWidget* focus = QApplication::focusWidget();
    if (page == SchedulePage::month && focus && focus->objectName() == QLatin1String("monthGrid"))
        return;
    speakStatus(m_stepStatus, text);
}

void PlannerHome::refresh(bool showsBar)
{
    const PlannerState& state = m_planner.state();
    const SchedulePage page = state.page;
    m_header->setPage(page);
    const bool weekPage = page == SchedulePage::agenda || page == SchedulePage::week;
    const bool summary = PlannerSettings::read(m_planner.store(), PlannerSettings::showWeekSummary);
    const bool current = PlannerNavigation::isViewingCurrentWeek(m_planner);
    m_summary->setVisible(weekPage && summary);
    m_compactRow->setVisible(weekPage && !summary);
    if (weekPage) {
        // Two numbers of the week's tasks: none of them is made for these.
        const auto [count, minutes] = m_planner.weeklyCountAndMinutes();
        m_summary->setValues({state.weekStart.toTimeZone(m_planner.zone()).date(), current, count, minutes});
        m_compact->setIsCurrentWeek(current);
    }
    announceStep(state, current);
    m_schedulePicker->setVisible(isScheduleView(page));
    m_schedulePicker->setPage(page);
    m_taskPicker->setVisible(isTaskView(page));
    m_taskPicker->setPage(page);
    showPage(page);
    if (m_page.refresh)
        m_page.refresh();
    m_bar->setVisible(showsBar);
    m_bar->setPage(page);
}
