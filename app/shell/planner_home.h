#pragma once
// The planner home: the scrolling column of header, week summary (or compact week row), page
// picker and the current page, with the compact navigation bar along its bottom whenever the
// window shows no sidebar.
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include "shell/hosted_screens.h"
#include "shell/schedule_page.h"

class PlannerController;
class PlannerHeader;
class WeekSummaryCard;
class CompactWeekNavigation;
class PagePicker;
class PrimaryNavigationBar;
class QScrollArea;
class QVBoxLayout;
class TodoListView;

// The courses of the displayed week flagged for a low professor rating; empty unless the
// highlight setting is on.
QSet<QString> lowRatedCourseIDs(const PlannerController& planner);

// The to-do page outlives the planner home that shows it: making it lays out every open task, and
// a home is made anew whenever the settings or a course's details close. A home shows the page
// kept here, brought back to the state of a new page; the page it leaves comes back here.
class TodoPageKeeper : public QObject {
    Q_OBJECT
public:
    // A page kept aside waits, hidden, in `holder`: within the window, so that going and coming
    // back changes nothing it inherits (fonts, palette, screen), which would make it measure
    // every row again.
    TodoPageKeeper(PlannerController& planner, QWidget* holder);

    // The kept page, as a new page would show; a new one when there is none yet, or when the
    // kept one is still on screen (in a home sliding away).
    HostedScreen take();
    // The same for the copy of the home under the settings, which takes the kept page even from
    // the home still showing it: opening the settings hides every other screen in the same turn,
    // so the page changes hands unseen, and the copy shows the same rows without making them.
    HostedScreen lend();
    bool keeps(const QWidget* page) const;
    // Takes the kept page back, out of the home that held it.
    void giveBack();
    // The settings are closing through their own exit, and the home that replaces them in this
    // turn is to find the page here: a page lent to the copy under them comes back now.
    void reclaim();

private:
    HostedScreen reuse();

    PlannerController& m_planner;
    QWidget* m_holder;
    QPointer<TodoListView> m_page;
    std::function<void()> m_refresh;
    bool m_lent = false;
};

class PlannerHome : public QWidget {
    Q_OBJECT
public:
    // Empty until the first refresh(), which its host runs as soon as it has built it. With a
    // keeper, the to-do page comes from it and goes back to it; the copy under the settings
    // (`isCopy`) borrows the page from the keeper instead.
    explicit PlannerHome(PlannerController& planner, TodoPageKeeper* todoPages = nullptr, bool isCopy = false,
                         QWidget* parent = nullptr);
    ~PlannerHome() override;
    // Re-renders from the planner's state and settings; `showsBar` attaches the compact bar.
    void refresh(bool showsBar);

    PlannerHeader* header() const { return m_header; }
    WeekSummaryCard* weekSummary() const { return m_summary; }
    CompactWeekNavigation* compactWeekNavigation() const { return m_compact; }
    PagePicker* schedulePicker() const { return m_schedulePicker; }
    PagePicker* taskPicker() const { return m_taskPicker; }
    PrimaryNavigationBar* navigationBar() const { return m_bar; }
    QWidget* pageContent() const { return m_page.widget; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(SchedulePage page);
    void leavePage();
    // Shows a new page in the column laid out at its final width from the start; false when the
    // column is not on screen (the page then appears with it).
    bool layOutOnce(QWidget* page);

    PlannerController& m_planner;
    QPointer<TodoPageKeeper> m_todoPages;
    bool m_isCopy;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
    PlannerHeader* m_header;
    WeekSummaryCard* m_summary;
    CompactWeekNavigation* m_compact;
    QWidget* m_compactRow;
    PagePicker* m_schedulePicker;
    PagePicker* m_taskPicker;
    PrimaryNavigationBar* m_bar;
    HostedScreen m_page;
    std::optional<SchedulePage> m_shownPage;
};
