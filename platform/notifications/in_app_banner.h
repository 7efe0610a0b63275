#pragma once
// The banner that stands in for the desktop's notification bubble when the session has none: a
// small card at the top of the application's main window, above any sheet or message box open
// over it, that goes away by itself or on a click.
//
// It never takes the keyboard by itself. F6 in any window of the application moves the keyboard
// to its "Dismiss" button (as F6 reaches a browser's notification bar); there Escape, Space or
// Return dismisses it and gives the keyboard back where it was. It stays while it has the keyboard.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace platform {

class InAppBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleMs = 6000;
    // While assistive technology listens: long enough to hear it out and reach it with F6.
    static constexpr int kVisibleWithAssistiveTechnologyMs = 20000;

    // Shows a banner (replacing one that is showing) at the top of the main window, or at the top
    // of the primary screen when the application has no window.
    // `prepare` is given the banner before it shows (the application tells assistive technology).
    static InAppBanner* show(const QString& title, const QString& body,
                             const std::function<void(InAppBanner*)>& prepare = {});
    // The banner on screen, if any.
    static InAppBanner* current();
    // The window a banner belongs to: the top of the active window's chain of owners (a sheet's or
    // a message box's owner, up to the window that has none), else the first visible window that
    // is not a dialog; null when the application shows no window.
    static QWidget* hostWindow();

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    QToolButton* dismissButton() const { return m_dismiss; }
    // Moves the keyboard to the banner's "Dismiss" button (what F6 does).
    void takeKeyboard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InAppBanner(const QString& title, const QString& body);
    void place(QWidget* host);

    QString m_title;
    QString m_body;
    QToolButton* m_dismiss;
    QTimer m_hide;
    // Where the keyboard was before F6 brought it here; it goes back there when the banner goes.
    QPointer<QWidget> m_returnFocus;
    bool m_hadKeyboard = false;
    static QPointer<InAppBanner> s_current;
};

}  // namespace platform
