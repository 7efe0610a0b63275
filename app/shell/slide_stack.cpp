/*
 * Slides one full-size child out while another comes in, both driven by a single animation from 0
 * to 1. setScreen() fixes the end points, place() moves both screens at each step, and
 * finishSlide() drops the old screen, whether the animation ran out or a caller cut it short.
 */
#include "shell/slide_stack.h"

#include <QResizeEvent>

SlideStack::SlideStack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("slideStack"));
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { place(v.toDouble()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { finishSlide(); });
}

// Leading and trailing follow the layout direction: at a width of 400, Leading is x = -400 left to
// right and x = 400 right to left.
QPoint SlideStack::offscreen(platform::Edge edge) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (edge) {
    case platform::Edge::Leading: return QPoint(rtl ? width() : -width(), 0);
    case platform::Edge::Trailing: return QPoint(rtl ? -width() : width(), 0);
    case platform::Edge::Top: return QPoint(0, -height());
    case platform::Edge::Bottom: return QPoint(0, height());
    }
    return {};
}

bool SlideStack::isSliding() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

// The screen must be a new, non-null widget, because the one shown before is scheduled for
// deletion.
void SlideStack::setScreen(QWidget* screen, const platform::Transition& insertion, const platform::Transition& removal,
                           const platform::Motion* motion)
{
    // A slide still running: the screen that was leaving goes now.
    if (m_leaving) {
        m_leaving->hide();
        m_leaving->deleteLater();
    }
    m_animation.stop();
    m_leaving = m_current;
    m_current = screen;
    screen->setParent(this);
    screen->resize(size());
    // The first screen has nothing to replace, and a hidden stack has nobody watching, so both
    // change at once.
    const bool animated = motion && motion->durationMs > 0 && isVisible() && m_leaving;
    if (!animated) {
        if (m_leaving) {
            m_leaving->hide();
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        screen->move(0, 0);
        screen->show();
        return;
    }
    // Taken from where it stands, not from the origin: a screen interrupted at x = 120 leaves from
    // 120 without a jump.
    m_leavingFrom = m_leaving->pos();
    m_leavingTo = removal.moves ? offscreen(removal.removalEdge) : m_leavingFrom;
    m_currentFrom = insertion.moves ? offscreen(insertion.insertionEdge) : QPoint(0, 0);
    // Clicks go to the new screen only; the leaving one is a picture on its way out.
    m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    screen->move(m_currentFrom);
    screen->show();
    screen->raise();
    m_animation.setDuration(motion->durationMs);
    m_animation.setEasingCurve(motion->curve);
    m_animation.start();
}

void SlideStack::place(double t)
{
    // With a start of x = 400, t = 0.25 gives 400 - 100 = 300.
    if (m_current)
        m_current->move(m_currentFrom + (QPoint(0, 0) - m_currentFrom) * t);
    if (m_leaving)
        m_leaving->move(m_leavingFrom + (m_leavingTo - m_leavingFrom) * t);
}

void SlideStack::finishSlide()
{
    // Stopping midway does not emit finished(), so the clean-up below cannot be left to that
    // signal.
    if (m_animation.state() == QAbstractAnimation::Running)
        m_animation.stop();
    if (m_leaving) {
        m_leaving->hide();
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    if (m_current)
        m_current->move(0, 0);
}

void SlideStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_current)
        m_current->resize(size());
    if (m_leaving)
        m_leaving->resize(size());
    // During a slide the position belongs to place().
    if (!isSliding() && m_current)
        m_current->move(0, 0);
}
