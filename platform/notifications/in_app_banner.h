#pragma once
// The banner that stands in for the desktop's notification bubble when the session has none: a
// small card at the top of the application's active window that goes away by itself or on a click.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

class InAppBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleMs = 6000;

    // Shows a banner (replacing one that is showing) over the active window, or at the top of the
    // primary screen when the application has no window.
    static InAppBanner* show(const QString& title, const QString& body);
    // The banner on screen, if any.
    static InAppBanner* current();

    QString title() const { return m_title; }
    QString body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    InAppBanner(const QString& title, const QString& body, QWidget* anchor);
    void place(QWidget* anchor);

    QString m_title;
    QString m_body;
    static QPointer<InAppBanner> s_current;
};

}  // namespace platform
