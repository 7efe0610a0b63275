#include "shell/main_window.h"

#include <QApplication>
#include <QMenuBar>

#include "shell/content_view.h"
#include "shell/dialog_focus_return.h"
#include "shell/planner_commands.h"

MainWindow::MainWindow(QWidget* parent) : MainWindow(PlannerEnvironment{}, parent) {}

MainWindow::MainWindow(PlannerEnvironment environment, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TamberPlan"));
    setObjectName(QStringLiteral("mainWindow"));
    m_root = new AdaptivePlannerRoot(std::move(environment), PlannerLayout{kDefaultWidth, kDefaultHeight});
    setCentralWidget(m_root);
    configureWindow(this);
    m_commands = new PlannerCommands(menuBar(), [this] { return focusedActions(); }, this);
    // The content opens at the desktop size; a menu bar inside the window adds its own height.
    resize(kDefaultWidth, kDefaultHeight + (menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height()));
    m_root->contentView()->setOnActionsChanged([this] { m_commands->refresh(); });
    new DialogFocusReturn(this);
}

std::optional<PlannerActions> MainWindow::focusedActions() const
{
    if (!isActiveWindow())
        return std::nullopt;
    return m_root->contentView()->actions();
}
