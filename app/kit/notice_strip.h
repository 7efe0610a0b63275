#pragma once
// A strip across the top of a window for a condition that stands until it is resolved (not a
// passing notification): a warning symbol, a bold title and a wrapping detail on a tinted rounded
// panel over the canvas. It shows while it has something to say and is hidden otherwise, and it
// takes its own room in a layout, so it never covers the controls below it.
//
// Assistive technology sees it as an alert whose name is the title and whose description is the
// detail. A screen reader says its title and detail once as it appears (a second later), and again
// when what it says changes (not when the same words are set again): a reader says nothing of an alert that
// shows without taking the focus, and the condition it names (changes not saved) must not go
// unheard while the focus stays where the user works.
#include <QWidget>

class QLabel;
class QTimer;
class ThemedLabel;

class NoticeStrip : public QWidget {
    Q_OBJECT
public:
    explicit NoticeStrip(QWidget* parent = nullptr);

    // Shows the notice with these words; the same words again change nothing.
    void showNotice(const QString& title, const QString& detail);
    void clearNotice();

    QString title() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void speakNotice();

    ThemedLabel* m_title;
    ThemedLabel* m_detail;
    QLabel* m_spoken;
    QTimer* m_speakLater;
};
