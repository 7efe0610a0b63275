#pragma once
// The planner's window: the menu bar with the planner commands, the notice that tells when the
// planner's data cannot be stored, and the adaptive root with the planner screen.
//
// While the store cannot write its file, one notice above the planner says why and where, and
// that the changes are kept; it goes when a write succeeds. The store retries on its own; the
// window also retries whenever it becomes the active window. Closing the window (and with it
// Ctrl+Q and the menu's Quit, which close every window) asks first while changes cannot be
// stored (see confirmClosingWithUnsavedChanges).
#include <QMainWindow>
#include <optional>

#include "shell/adaptive_planner_root.h"
#include "shell/planner_navigation.h"

class NoticeStrip;
class PlannerCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1180;
    static constexpr int kDefaultHeight = 820;
    static constexpr int kMinimumWidth = kMinimumWindowWidth;
    static constexpr int kMinimumHeight = kMinimumWindowHeight;

    // Over the standard store and the system clock, without services.
    explicit MainWindow(QWidget* parent = nullptr);
    explicit MainWindow(PlannerEnvironment environment, QWidget* parent = nullptr);

    AdaptivePlannerRoot* root() const { return m_root; }
    PlannerCommands* commands() const { return m_commands; }
    NoticeStrip* storeNotice() const { return m_storeNotice; }
    // Says what became of the reminders' file (lostReminderFileNotice) in a notice of its own
    // below the store's, made the first time; it stays for this run.
    void showReminderFileNotice(const QString& title, const QString& detail);
    NoticeStrip* reminderNotice() const { return m_reminderNotice; }
    // The planner's actions while this window is the focused one; none otherwise.
    std::optional<PlannerActions> focusedActions() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showStoreState();

    AdaptivePlannerRoot* m_root;
    PlannerCommands* m_commands;
    NoticeStrip* m_storeNotice;
    NoticeStrip* m_reminderNotice = nullptr;
};
