#pragma once
// The planner home: the scrolling column of header, week summary (or compact week row), page
// picker and the current page, with the compact navigation bar along its bottom whenever the
// window shows no sidebar.
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

#include "shell/hosted_screens.h"
#include "shell/schedule_page.h"

class PlannerController;
class PlannerHeader;
class WeekSummaryCard;
class CompactWeekNavigation;
class PagePicker;
class PrimaryNavigationBar;
class QLabel;
class QScrollArea;
struct PlannerState;
class QVBoxLayout;
class TodoListView;

// The courses of the displayed week flagged for a low professor rating; empty unless the
// highlight setting is on.
QSet<QString> lowRatedCourseIDs(const PlannerController& planner);

// Some pages outlive the planner home that shows them: making the to-do page lays out every open
// task, the grades page builds a whole course screen, and the agenda measures the selected day's
// rows, while a home is made anew whenever the settings open (the copy under them) or close, or a
// course's details close. A home shows the page of its kind kept here, brought back to the state
// of a new page; the page it leaves comes back here.
class PageKeeper : public QObject {
    Q_OBJECT
public:
    // A page kept aside waits, hidden, in `holder`: within the window, so that going and coming
    // back changes nothing it inherits (fonts, palette, screen), which would make it measure
    // every row again.
    PageKeeper(PlannerController& planner, QWidget* holder);
    // Where kept pages wait; other screens made ahead may wait there too.
    QWidget* holder() const { return m_holder; }

    static bool keepsPagesOf(SchedulePage page);
    // The kept page of that kind, as a new page would show; a new one when there is none yet,
    // when the kept one would differ from a new one in what it was made with, or when it is
    // still on screen (in a home sliding away).
    // `viewBelowTop` tells a new agenda page how much of it its view can show while the window opens.
    HostedScreen take(SchedulePage page, int viewBelowTop = 0);
    // The same for the copy of the home under the settings, which takes the kept page even from
    // the home still showing it: opening the settings hides every other screen in the same turn,
    // so the page changes hands unseen, and the copy shows the same page without making it.
    HostedScreen lend(SchedulePage page);
    bool keeps(const QWidget* page) const;
    // Makes the page of that kind now, kept aside, unless one is kept already: its first visit
    // then finds it made. With a `size`, laid out at it, the size a home will show it at, and
    // with a `viewHeight`, what it shows first in a view that tall made as well.
    void makeAhead(SchedulePage page, QSize size = {}, int viewHeight = 0);
    // Takes the kept page back, out of the home that held it.
    void giveBack(QWidget* page);
    // The settings are closing through their own exit, and the home that replaces them in this
    // turn is to find its page here: a page lent to the copy under them comes back now.
    void reclaim();

private:
    struct Kept {
        QPointer<QWidget> page;
        std::function<void()> refresh;
        bool lent = false;
    };
    HostedScreen make(SchedulePage page, int viewBelowTop = 0);
    HostedScreen reuse(SchedulePage kind, Kept& kept);
    bool reusable(SchedulePage kind, const QWidget* page) const;

    PlannerController& m_planner;
    QWidget* m_holder;
    std::map<SchedulePage, Kept> m_kept;
};

class PlannerHome : public QWidget {
    Q_OBJECT
public:
    // Empty until the first refresh(), which its host runs as soon as it has built it. With a
    // keeper, the pages it keeps come from it and go back to it; the copy under the settings
    // (`isCopy`) borrows them from the keeper instead.
    explicit PlannerHome(PlannerController& planner, PageKeeper* keptPages = nullptr, bool isCopy = false,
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
    void showEvent(QShowEvent* event) override;

private:
    void showPage(SchedulePage page);
    // Puts a kept page after the controls above it in the window's Tab chain.
    void chainKeptPage();
    // The week and month grids painted ahead, then the grades and to-do pages made ahead.
    void paintAhead();
    // Makes the to-do page ahead, kept aside for its first visit, once the stored tasks are read
    // and their titles measured; asks again later (`triesLeft` more times) while they are not.
    void makeTodoPageAhead(int triesLeft);
    void leavePage();
    // Shows a new page in the column laid out at its final width from the start; false when the
    // column is not on screen (the page then appears with it).
    bool layOutOnce(QWidget* page, SchedulePage kind);
    // The width of a page shown in a column `columnWidth` wide.
    int pageWidthIn(int columnWidth) const;
    // The size a page of that kind laid out once is given: its page width, with room to spare.
    QSize laidOutPageSize(SchedulePage page) const;
    // While the window opens, how far below the top of a page shown now the view can reach at most.
    int viewBelowPageTop() const;
    // The window's column host, whose width the column is cut from; null outside a window's home.
    const QWidget* columnHost() const;
    // The width a page of that kind is shown at in this home, whatever the column is now: the week
    // and month span a wider column than the other pages.
    int pageWidthFor(SchedulePage page) const;
    // Has a screen reader say the new week or month after a step on the same page.
    void announceStep(const PlannerState& state, bool currentWeek);

    PlannerController& m_planner;
    QPointer<PageKeeper> m_keptPages;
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
    // The week or month last shown, and on which page: a change on the same page is a step.
    QLabel* m_stepStatus;
    std::optional<SchedulePage> m_steppedPage;
    QDate m_step;
};
