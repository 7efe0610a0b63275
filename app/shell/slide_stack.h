#pragma once
// A layer that shows exactly one full-size screen and replaces it with a horizontal slide: the
// leaving screen moves out towards its transition's removal edge while the new one comes in from
// its insertion edge, both over the same motion. A replacement during a slide starts from where
// the screens stand.
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "platform/ui/motion.h"

class SlideStack : public QWidget {
    Q_OBJECT
public:
    explicit SlideStack(QWidget* parent = nullptr);

    // Shows `screen` (taking ownership). `insertion` says where it comes in from, `removal` where
    // the current one leaves to; without a motion the change is immediate. The old screen is
    // deleted once it has left.
    void setScreen(QWidget* screen, const platform::Transition& insertion, const platform::Transition& removal,
                   const platform::Motion* motion);
    QWidget* screen() const { return m_current; }
    bool isSliding() const;
    // Ends a running slide at once (both screens at their final places).
    void finishSlide();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint offscreen(platform::Edge edge) const;
    void place(double t);

    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QPoint m_currentFrom;
    QPoint m_leavingFrom;
    QPoint m_leavingTo;
    QVariantAnimation m_animation;
};
