#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QSessionManager>
#include <QVBoxLayout>

#include "kit/notice_strip.h"
#include "platform/defaults/user_defaults.h"
#include "shell/content_view.h"
#include "kit/focus_order.h"
#include "shell/dialog_focus_return.h"
#include "shell/planner_commands.h"
#include "shell/planner_controller.h"
#include "shell/planner_texts.h"
#include "shell/unsaved_changes_prompt.h"

MainWindow::MainWindow(QWidget* parent) : MainWindow(PlannerEnvironment{}, parent) {}

MainWindow::MainWindow(PlannerEnvironment environment, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TamberPlan"));
    setObjectName(QStringLiteral("mainWindow"));
    m_root = new AdaptivePlannerRoot(std::move(environment), PlannerLayout{kDefaultWidth, kDefaultHeight});
    // The notice takes its own room above the planner (the planner is arranged for what is left),
    // so that it covers no control in any width, and it shows over every page.
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("windowContent"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_storeNotice = new NoticeStrip;
    m_storeNotice->setObjectName(QStringLiteral("storeFailureNotice"));
    column->addWidget(m_storeNotice);
    column->addWidget(m_root, 1);
    setCentralWidget(central);
    configureWindow(this);
    m_commands = new PlannerCommands(menuBar(), [this] { return focusedActions(); }, this);
    // The content opens at the desktop size; a menu bar inside the window adds its own height.
    resize(kDefaultWidth, kDefaultHeight + (menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height()));
    m_root->contentView()->setOnActionsChanged([this] { m_commands->refresh(); });
    new DialogFocusReturn(this);
    new FocusKeeper(this);

    platform::UserDefaults* store = &m_root->planner().store();
    connect(store, &platform::UserDefaults::writeStateChanged, this, &MainWindow::showStoreState);
    connect(store, &platform::UserDefaults::changed, this, [this](const QString& key) {
        if (mayChangeUnreadableListNotice(key))
            showStoreState();
    });
#ifndef QT_NO_SESSIONMANAGER
    // A desktop session that ends through its session manager asks here first, where it lets the
    // window ask the user (Cancel stops the logout); without that leave the planner ends as at
    // SIGTERM.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this, store](QSessionManager& manager) {
        if (!store->hasUnsavedChanges() || store->retryWrite() || !manager.allowsInteraction())
            return;
        if (!confirmClosingWithUnsavedChanges(this, *store))
            manager.cancel();
        manager.release();
    });
#endif
    showStoreState();
}

std::optional<PlannerActions> MainWindow::focusedActions() const
{
    if (!isActiveWindow())
        return std::nullopt;
    return m_root->contentView()->actions();
}

void MainWindow::showStoreState()
{
    platform::UserDefaults& store = m_root->planner().store();
    if (const std::optional<platform::StoreFailure> failure = store.writeFailure()) {
        // Changes stored while another program keeps changing the file are not said to be unsaved.
        const bool stored = failure->cause == platform::StoreFailure::Cause::keepsChanging && !store.hasUnsavedChanges();
        const StoreFailureNotice words = stored ? fileKeepsChangingNotice(*failure) : storeFailureNotice(*failure);
        m_storeNotice->showNotice(words.title, words.detail);
    } else if (const std::optional<QString> kept = store.keptAsideAtStart()) {
        const StoreFailureNotice words = keptAsideAtStartNotice(*kept);
        m_storeNotice->showNotice(words.title, words.detail);
    } else if (const std::optional<StoreFailureNotice> unreadable = unreadableListNotice(store)) {
        m_storeNotice->showNotice(unreadable->title, unreadable->detail);
    } else {
        m_storeNotice->clearNotice();
    }
}

void MainWindow::showReminderFileNotice(const QString& title, const QString& detail)
{
    if (!m_reminderNotice) {
        m_reminderNotice = new NoticeStrip;
        m_reminderNotice->setObjectName(QStringLiteral("reminderFileNotice"));
        auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
        column->insertWidget(column->indexOf(m_storeNotice) + 1, m_reminderNotice);
    }
    m_reminderNotice->showNotice(title, detail);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Coming back to the window (the application becoming active) is a moment to try again at
    // once, without waiting for an edit or for the store's own next try.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        platform::UserDefaults& store = m_root->planner().store();
        if (store.writeFailure())
            store.retryWrite();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (confirmClosingWithUnsavedChanges(this, m_root->planner().store()))
        event->accept();
    else
        event->ignore();
}
