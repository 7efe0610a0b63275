#pragma once
// The banner that stands in for the desktop's notification bubble when the session has none: a
// small card at the top of the application's main window, above any sheet or message box open
// over it, that goes away by itself or on a click.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

class InAppBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleMs = 6000;

    // Shows a banner (replacing one that is showing) at the top of the main window, or at the top
    // of the primary screen when the application has no window.
    static InAppBanner* show(const QString& title, const QString& body);
    // The banner on screen, if any.
    static InAppBanner* current();
    // The window a banner belongs to: the top of the active window's chain of owners (a sheet's or
    // a message box's owner, up to the window that has none), else the first visible window that
    // is not a dialog; null when the application shows no window.
    static QWidget* hostWindow();

    QString title() const { return m_title; }
    QString body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    InAppBanner(const QString& title, const QString& body);
    void place(QWidget* host);

    QString m_title;
    QString m_body;
    static QPointer<InAppBanner> s_current;
};

}  // namespace platform
