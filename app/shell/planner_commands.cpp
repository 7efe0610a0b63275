/*
 * Builds the application and planner menus once, then keeps their items in step with the focused
 * planner window. The window's actions are not kept: refresh and the settings, page and step
 * handlers each ask m_focused anew. refresh sets titles and enabled states at the end of
 * construction, when either menu is about to open and when the focus moves. The handlers test the
 * same conditions again before they act, so a choice follows the state at that moment, not the one
 * last drawn.
 */
#include "shell/planner_commands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "kit/menu_text.h"

PlannerCommands::PlannerCommands(QMenuBar* menuBar, FocusedActions focused, QObject* parent)
    : QObject(parent), m_focused(std::move(focused))
{
    // The application menu: where the platform keeps its settings item.
    QMenu* app = addLiteralMenu(menuBar, QStringLiteral("TamberPlan"));
    app->setObjectName(QStringLiteral("applicationMenu"));
    m_settings = addLiteralAction(app, tr("TamberPlan Settings\u2026"));
    m_settings->setObjectName(QStringLiteral("settingsCommand"));
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // On macOS, Qt uses this role to move the item into the system's application menu; the quit
    // item's role works the same way.
    m_settings->setMenuRole(QAction::PreferencesRole);
    connect(m_settings, &QAction::triggered, this, [this] {
        // Both callbacks are tested before use, since calling an empty std::function throws.
        if (const auto actions = m_focused ? m_focused() : std::nullopt; actions && actions->showSettings)
            actions->showSettings();
    });
    app->addSeparator();
    QAction* quit = addLiteralAction(app, tr("Quit TamberPlan"));
    // Ctrl+Q whatever the platform's key scheme says (some, the offscreen one among them, name no
    // key for quitting); closing the windows asks first while changes cannot be stored.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    // Added only when the platform's list lacks it, so the key is not listed twice. Placed first,
    // it becomes the primary shortcut, the one the menu displays.
    if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        quitKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcuts(quitKeys);
    quit->setObjectName(QStringLiteral("quitCommand"));
    quit->setMenuRole(QAction::QuitRole);
    // A window that refuses its close event stops the closing, and the program stays open.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    m_plannerMenu = addLiteralMenu(menuBar, tr("Planner"));
    m_plannerMenu->setObjectName(QStringLiteral("plannerMenu"));
    int digit = 1;
    for (SchedulePage page : kAllSchedulePages) {
        // The digit follows the pages' declared order, not the sidebar's: Month is Ctrl+6.
        QAction* action = addLiteralAction(m_plannerMenu, rawValue(page));
        action->setObjectName(QStringLiteral("pageCommand") + rawValue(page));
        // Qt's digit keys are consecutive, so the first page gets Key_0 + 1, which is Key_1, and
        // the sixth gets Key_6. This holds for nine pages at most; a tenth would run past Key_9.
        action->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_0 + digit++)));
        connect(action, &QAction::triggered, this, [this, page] {
            if (const auto actions = m_focused ? m_focused() : std::nullopt; actions && actions->canNavigate && actions->showPage)
                actions->showPage(page);
        });
        m_pages.append({page, action});
    }
    m_plannerMenu->addSeparator();
    // The two step items start without text; the refresh that ends the constructor gives them
    // their titles.
    m_previous = m_plannerMenu->addAction(QString());
    m_previous->setObjectName(QStringLiteral("previousCommand"));
    m_previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    m_next = m_plannerMenu->addAction(QString());
    m_next->setObjectName(QStringLiteral("nextCommand"));
    m_next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    // One handler serves both items, with the step captured by value: -1 goes back and 1 goes
    // forward.
    for (auto [action, step] : {std::pair{m_previous, -1}, std::pair{m_next, 1}}) {
        connect(action, &QAction::triggered, this, [this, step] {
            if (const auto actions = m_focused ? m_focused() : std::nullopt;
                actions && actions->canChangeWeek && actions->changeWeek)
                actions->changeWeek(step);
        });
    }
    // Titles and states are current whenever the menu opens, too.
    connect(m_plannerMenu, &QMenu::aboutToShow, this, &PlannerCommands::refresh);
    connect(app, &QMenu::aboutToShow, this, &PlannerCommands::refresh);
    connect(qApp, &QApplication::focusChanged, this, &PlannerCommands::refresh);
    refresh();
}

void PlannerCommands::refresh()
{
    // Read once for the whole pass, so that titles and enabled states all describe the same
    // window.
    const std::optional<PlannerActions> actions = m_focused ? m_focused() : std::nullopt;
    m_settings->setEnabled(actions.has_value());
    for (const auto& [page, action] : std::as_const(m_pages))
        action->setEnabled(actions && actions->canNavigate);
    // Without a focused planner this is false, so the disabled step items carry the week titles.
    const bool month = actions && actions->isViewingMonth;
    setLiteralText(m_previous, month ? tr("Previous Month") : tr("This Week"));
    setLiteralText(m_next, month ? tr("Next Month") : tr("Next Week"));
    m_previous->setEnabled(actions && actions->canChangeWeek);
    m_next->setEnabled(actions && actions->canChangeWeek);
}

// Gives null for a page that has no menu item; the constructor makes one for each page in
// kAllSchedulePages.
QAction* PlannerCommands::pageAction(SchedulePage page) const
{
    for (const auto& [p, action] : m_pages)
        if (p == page)
            return action;
    return nullptr;
}
