#include "shell/dialog_focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWindow>

DialogFocusReturn::DialogFocusReturn(QWidget* window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

bool DialogFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && qobject_cast<QDialog*>(widget) && ownsDialog(widget)) {
            if (type == QEvent::Show)
                dialogShown(widget);
            else
                dialogHidden(widget);
        }
    }
    return false;
}

bool DialogFocusReturn::ownsDialog(const QWidget* dialog) const
{
    for (const QWidget* w = dialog->parentWidget(); w; w = w->parentWidget())
        if (w == m_window)
            return true;
    return false;
}

void DialogFocusReturn::dialogShown(QWidget* dialog)
{
    if (m_openers.contains(dialog))
        return;
    // The dialog is not active yet: the focus is still where it was when it was asked for.
    QWidget* focus = QApplication::focusWidget();
    m_openers.insert(dialog, focus && !dialog->isAncestorOf(focus) ? focus : nullptr);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { m_openers.remove(dialog); });
}

void DialogFocusReturn::dialogHidden(QWidget* dialog)
{
    if (dialog->isVisible() || !m_openers.contains(dialog))
        return;  // minimised, or never seen opening
    const QPointer<QWidget> opener = m_openers.take(dialog);
    // Only when the keyboard was in the dialog: with another window of the application active, or
    // with the application in the background, the focus stays where the user has put it.
    QWidget* active = QApplication::activeWindow();
    if ((active && active != dialog) || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    QWidget* target = opener && opener->isVisible() && opener->isEnabled() ? opener.data() : nullptr;
    QWidget* window = target ? target->window() : dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        return;  // another sheet or box holds the keyboard
    window->activateWindow();
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
    // The answer may not come: the window system can hand the window the keyboard while the
    // dialog is still modal to it, and the application then keeps no active window at all. It
    // is looked at again, and asked again, while nothing else has the keyboard.
    reactivate(window, 10);
}

void DialogFocusReturn::reactivate(QPointer<QWidget> window, int triesLeft)
{
    QTimer::singleShot(50, this, [this, window, triesLeft] {
        if (!window || !window->isVisible() || QApplication::activeWindow() == window.data())
            return;
        // Unless another window of this application has the keyboard meanwhile (for half a second
        // at most, the window asks even if the user went on to another application).
        if (QApplication::activeWindow() || QApplication::activeModalWidget())
            return;
        // The window system may have given the window the keyboard while the dialog still held
        // it modal: the window has it, but its widgets were never told. Told now.
        if (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == window->windowHandle())
            QApplication::setActiveWindow(window);
        else
            window->activateWindow();
        if (triesLeft > 1)
            reactivate(window, triesLeft - 1);
    });
}
