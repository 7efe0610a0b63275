#pragma once
// The "Sync" page of the settings: choose iCloud or a private GitHub repository, switch sync on
// and off, save or forget the GitHub connection, sync at once, read how the last exchange went,
// and open the GitHub setup guide. It holds no sync logic and stores nothing: every effect is a
// call on the coordinator, whose state it shows and follows.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "sync/planner_sync_observable.h"
#include "sync/views/github_sync_setup_guide.h"

class ActivitySpinner;
class QLabel;
class QLineEdit;
class QAbstractButton;
class QStackedWidget;
class RoundedPanel;
class SegmentedPicker;
class SwitchRow;
class SymbolBadge;
class ThemedLabel;

class SyncSettingsView : public QWidget {
    Q_OBJECT
public:
    // Without a coordinator the page finds the window's own when it first comes on screen.
    explicit SyncSettingsView(PlannerSyncObservable* sync = nullptr, QWidget* parent = nullptr);

    PlannerSyncMode provider() const { return m_provider; }
    // The open guide, while it is shown.
    GitHubSyncSetupGuide* guide() const { return m_guide; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void attach(PlannerSyncObservable* sync);
    void appear();
    void refresh();
    void onModeChanged();
    void changeProvider(PlannerSyncMode provider);
    void onSwitch(bool on);
    QCoro::Task<> saveGitHub();
    QCoro::Task<> forgetToken();
    void openGuide();

    QPointer<PlannerSyncObservable> m_sync;
    PlannerSyncMode m_provider = PlannerSyncMode::iCloud;
    PlannerSyncMode m_seenMode = PlannerSyncMode::disabled;
    bool m_credentialCallRunning = false;
    QPointer<GitHubSyncSetupGuide> m_guide;

    SwitchRow* m_switch = nullptr;
    SegmentedPicker* m_picker = nullptr;
    QWidget* m_serviceCards = nullptr;
    QWidget* m_iCloudCard = nullptr;
    QWidget* m_gitHubCard = nullptr;
    QLineEdit* m_owner = nullptr;
    QLineEdit* m_repository = nullptr;
    QLineEdit* m_token = nullptr;
    QAbstractButton* m_save = nullptr;
    QAbstractButton* m_forget = nullptr;
    SymbolBadge* m_headerSymbol = nullptr;
    ThemedLabel* m_headerTitle = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    ThemedLabel* m_status = nullptr;
    ThemedLabel* m_lastSynced = nullptr;
    QAbstractButton* m_syncNow = nullptr;
};

// The text of the "Last synced" line: the locale's abbreviated date with its short time.
QString lastSyncedText(const QDateTime& at);
