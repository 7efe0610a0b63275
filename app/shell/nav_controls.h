#pragma once
// The planner's navigation controls: the sidebar of wide windows, the compact bar of narrow ones,
// the page header and the page pickers. They draw what they are given and report choices through
// callbacks; the planner decides what a choice does.
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/kit_button.h"
#include "shell/navigation_tabs.h"
#include "shell/schedule_page.h"

class ThemedLabel;

// A selectable navigation button: a sidebar row, a picker segment or a compact tab. Selected, it
// is filled with the selection fill (ink in light mode, the accent in dark mode) under a white
// label; its accessibility state then says "checked".
class NavButton : public KitButton {
    Q_OBJECT
public:
    enum class Kind { SidebarRow, Segment, Tab };
    NavButton(Kind kind, const QString& title, const QString& icon, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    QString m_icon;
    // The title's advance and line height in its font, for the text they were measured for:
    // layouts ask for the size hint many times, and each measure shapes the text anew.
    mutable std::optional<QString> m_measuredText;
    mutable double m_titleAdvance = 0;
    mutable double m_titleHeight = 0;
};

// The fixed column at the leading edge of wide windows: product name and term, the six pages in
// three sections, the number of courses in the timetable and the settings row.
class PlannerSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 224;
    PlannerSidebar(std::function<void(SchedulePage)> onSelect, std::function<void()> onSettings,
                   QWidget* parent = nullptr);
    void setValues(SchedulePage page, bool showsSettings, qint64 courseCount);
    NavButton* pageButton(SchedulePage page) const;
    NavButton* settingsButton() const { return m_settings; }
    QString courseCountText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(SchedulePage)> m_onSelect;
    std::function<void()> m_onSettings;
    QList<std::pair<SchedulePage, NavButton*>> m_rows;
    NavButton* m_settings = nullptr;
    ThemedLabel* m_count = nullptr;
};

// The compact bar along the bottom of narrow windows: Schedule, Tasks and Map.
class PrimaryNavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit PrimaryNavigationBar(std::function<void(PrimaryNavigationTab)> onTab, QWidget* parent = nullptr);
    void setPage(SchedulePage page);
    NavButton* tabButton(PrimaryNavigationTab tab) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<std::pair<PrimaryNavigationTab, NavButton*>> m_tabs;
};

// The top row of every page: kicker, title and the round settings button.
class PlannerHeader : public QWidget {
    Q_OBJECT
public:
    PlannerHeader(std::function<void()> onSettings, QWidget* parent = nullptr);
    void setPage(SchedulePage page);

private:
    ThemedLabel* m_kicker;
    ThemedLabel* m_title;
};

// The segmented page picker under the header of the schedule and task pages.
class PagePicker : public QWidget {
    Q_OBJECT
public:
    PagePicker(const QList<SchedulePage>& pages, std::function<void(SchedulePage)> onSelect, QWidget* parent = nullptr);
    void setPage(SchedulePage page);
    NavButton* segment(SchedulePage page) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<std::pair<SchedulePage, NavButton*>> m_segments;
};
