#pragma once
// The planner screen: the sidebar on wide windows beside the content column, which holds the
// theme's canvas, exactly one full-size screen (the planner home or the overlay that the priority
// of the planner's state chooses) and the confetti on top. It owns no data: the controller holds
// the state and the settings; this widget shows them and forwards the user's choices.
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/focus_order.h"
#include "kit/planner_layout.h"
#include "shell/hosted_screens.h"
#include "shell/overlay_stack.h"
#include "shell/planner_navigation.h"

class ConfettiBurstView;
class PlannerController;
class PlannerHome;
class PlannerSidebar;
class SlideStack;
class PageKeeper;

class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(PlannerController& planner, QWidget* parent = nullptr);
    // First arranged for `layout` (the window content's expected size).
    ContentView(PlannerController& planner, PlannerLayout layout, QWidget* parent = nullptr);
    ~ContentView() override;

    PlannerController& planner() const { return m_planner; }
    // The window content's size, from the root; decides the sidebar.
    void setWindowLayout(PlannerLayout layout);
    // The actions this planner offers the menu commands now.
    PlannerActions actions();
    // Called with the actions after every change (the menu re-reads them).
    void setOnActionsChanged(std::function<void()> onChanged) { m_onActionsChanged = std::move(onChanged); }

    PlannerScreen shownScreen() const { return m_screen; }
    QWidget* screenWidget() const;
    PlannerHome* home() const;
    PlannerSidebar* sidebar() const { return m_sidebar; }
    SlideStack* stack() const { return m_stack; }
    ConfettiBurstView* confetti() const { return m_confetti; }
    QWidget* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the keyboard was when a change began.
    struct FocusBefore {
        QWidget* focus = nullptr;
        PlannerScreen screen = PlannerScreen::home;
        SchedulePage page = SchedulePage::agenda;
        bool inScreen = false;
        bool inSidebar = false;
        bool inPage = false;
    };
    FocusBefore focusBefore() const;
    // After a change of screen or page, the keyboard goes to a named control that belongs there:
    // back to the control that opened what closed, else the first control of the page or screen.
    void moveFocus(const FocusBefore& before, bool screenChanged);
    QWidget* firstControl() const;
    // The control that names `page` outside it: the segment of the picker holding `near`, else
    // the sidebar's item, else the compact bar's tab; null when none shows.
    QWidget* pageItem(SchedulePage page, QWidget* near) const;
    void render(PlannerAnimation animation);
    void scheduleRender();
    HostedScreen buildScreen(PlannerScreen screen);
    // The planner home; the one under the settings is a copy and makes its own pages.
    HostedScreen buildHome(bool copy);
    void placeColumn();
    // The settings screen and the copy of the home beneath it, made in an idle turn before they
    // are asked for: opening the settings then only refreshes and shows them.
    void prepareSettingsAhead();
    void dropSpareSettings();

    PlannerController& m_planner;
    PlannerLayout m_layout;
    PlannerSidebar* m_sidebar;
    QWidget* m_columnHost;
    QWidget* m_column;
    SlideStack* m_stack;
    ConfettiBurstView* m_confetti;
    PlannerScreen m_screen = PlannerScreen::home;
    bool m_hasScreen = false;
    QString m_detailID;
    HostedScreen m_current;
    PageKeeper* m_keptPages = nullptr;
    bool m_renderPending = false;
    bool m_alertOpen = false;
    bool m_editorOpen = false;
    std::function<void()> m_onActionsChanged;
    HostedScreen m_spareSettings;
    // What the spare was made for; one made for another state is not used.
    bool m_sparePicking = false;
    bool m_spareHasEvents = false;
    QTimer* m_spareTimer = nullptr;
    QList<QPointer<QWidget>> m_staleSpares;
    // The page the keyboard was last moved for.
    SchedulePage m_focusPage = SchedulePage::agenda;
    // The control that had the keyboard on each screen when another one covered it.
    struct Opener {
        FocusOrder::Mark mark;
        SchedulePage page = SchedulePage::agenda;
    };
    QMap<PlannerScreen, Opener> m_openers;
    // A page command (a page key, the menu's page items) is being carried out.
    bool m_pageCommand = false;
};
