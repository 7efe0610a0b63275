#pragma once
// Gives the keyboard back when a sheet or a message box over a window closes: the control that had
// the focus when it opened (else the window) is focused again and its window made active, so the
// window's shortcuts work at once. Without a window manager nothing else does it, and the
// keyboard would reach nothing until the user clicked the window.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class DialogFocusReturn final : public QObject {
    Q_OBJECT
public:
    // Watches the dialogs opened over `window` (a sheet's own sheets and boxes included).
    explicit DialogFocusReturn(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsDialog(const QWidget* dialog) const;
    void dialogShown(QWidget* dialog);
    void dialogHidden(QWidget* dialog);
    // Asks again for the keyboard for `window` while nothing else has it.
    void reactivate(QPointer<QWidget> window, int triesLeft);

    QWidget* m_window;
    // The control that had the focus as each open dialog appeared; null when none had it.
    QHash<const QObject*, QPointer<QWidget>> m_openers;
};
