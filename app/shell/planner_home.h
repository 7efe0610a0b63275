#pragma once
// The planner home: the scrolling column of header, week summary (or compact week row), page
// picker and the current page, with the compact navigation bar along its bottom whenever the
// window shows no sidebar.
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

// The courses of the displayed week flagged for a low professor rating; empty unless the
// highlight setting is on.
QSet<QString> lowRatedCourseIDs(const PlannerController& planner);

class PlannerHome : public QWidget {
    Q_OBJECT
public:
    // Empty until the first refresh(), which its host runs as soon as it has built it.
    explicit PlannerHome(PlannerController& planner, QWidget* parent = nullptr);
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

private:
    void showPage(SchedulePage page);

    PlannerController& m_planner;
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
