/*
 * Derives the box's height, the content's offset and its opacity from one number, the progress
 * from 0 (hidden) to 1 (shown). setRevealed() jumps to the target or starts the animation, whose
 * ticks come back through setProgress(). The content is in no layout: place() positions it by hand
 * whenever the progress or the box's size changes.
 */
#include "kit/reveal_box.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QVariantAnimation>
#include <cmath>

RevealBox::RevealBox(QWidget* content, platform::Transition transition, bool revealed, QWidget* parent)
    : QWidget(parent), m_content(content), m_transition(transition), m_revealed(revealed),
      m_progress(revealed ? 1.0 : 0.0), m_animation(new QVariantAnimation(this))
{
    content->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setProgress(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The settled state: no effect left on the content, no space kept while hidden.
        if (m_content)
            m_content->setGraphicsEffect(nullptr);
        // Hiding waits until here, so that the content can be seen moving out.
        setVisible(m_revealed);
        emit settled();
    });
    // Shown only once it has a parent: shown before, it would open as a window of its own. A
    // revealed box without one shows with the layout that takes it.
    if (!revealed || parent)
        setVisible(revealed);
    place();
}

bool RevealBox::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void RevealBox::setRevealed(bool revealed, const platform::Motion* motion)
{
    // A repeated call passes this test while an animation runs; without a motion it then brings
    // the box to its end at once.
    if (revealed == m_revealed && !isAnimating())
        return;
    m_revealed = revealed;
    // Stopping midway does not emit finished(), so the handler in the constructor cannot hide the
    // box or drop the effect between two animations.
    m_animation->stop();
    const double target = revealed ? 1.0 : 0.0;
    if (!motion || motion->durationMs <= 0 || !window()->isVisible()) {
        setProgress(target);
        if (m_content)
            m_content->setGraphicsEffect(nullptr);
        setVisible(revealed);
        return;
    }
    setVisible(true);
    // An effect left by an interrupted fade is used again. The content owns it, and
    // setGraphicsEffect(nullptr) deletes it.
    if (m_transition.fades && m_content && !m_content->graphicsEffect())
        m_content->setGraphicsEffect(new QGraphicsOpacityEffect(m_content));
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->setEasingCurve(motion->curve);
    // The time shrinks with the way left: a 300 ms motion turned back at progress 0.4 takes 300 *
    // 0.4 = 120 ms to hide.
    m_animation->setDuration(std::max(1, int(std::lround(motion->durationMs * std::abs(target - m_progress)))));
    m_animation->start();
}

int RevealBox::contentHeight(int width) const
{
    if (!m_content)
        return 0;
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

QSize RevealBox::sizeHint() const
{
    const QSize hint = m_content ? m_content->sizeHint() : QSize();
    const bool vertical = m_transition.insertionEdge == platform::Edge::Top ||
                          m_transition.insertionEdge == platform::Edge::Bottom;
    // A sideways slide keeps the full height: the content crosses the space, the space stays.
    const double scale = vertical ? m_progress : (m_progress > 0 ? 1.0 : 0.0);
    return {hint.width(), int(std::ceil(hint.height() * scale))};
}

QSize RevealBox::minimumSizeHint() const
{
    // No minimum width, so the box never keeps its parent from narrowing, but the height of the
    // moment is held against squeezing.
    return {0, sizeHint().height()};
}

int RevealBox::heightForWidth(int width) const
{
    const bool vertical = m_transition.insertionEdge == platform::Edge::Top ||
                          m_transition.insertionEdge == platform::Edge::Bottom;
    const double scale = vertical ? m_progress : (m_progress > 0 ? 1.0 : 0.0);
    // Content 120 high at progress 0.25 takes 30 in a vertical slide and the full 120 in a
    // sideways one.
    return int(std::ceil(contentHeight(width) * scale));
}

void RevealBox::setProgress(double progress)
{
    m_progress = progress;
    // Looked up each time because the effect exists just during a fade; the cast gives null
    // without one.
    if (auto* effect = m_content ? qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()) : nullptr)
        effect->setOpacity(progress);
    updateGeometry();
    place();
}

void RevealBox::resizeEvent(QResizeEvent*)
{
    place();
}

bool RevealBox::event(QEvent* event)
{
    // The content's own size may change (a wrapped text, a row that appears inside it).
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void RevealBox::place()
{
    if (!m_content)
        return;
    const int w = width();
    const int h = contentHeight(w);
    const double hidden = 1.0 - m_progress;
    QPoint at(0, 0);
    // With the Top edge, content 120 high at progress 0.25 sits at y = -90, so its lowest 30 show
    // in a box 30 high.
    switch (m_revealed ? m_transition.insertionEdge : m_transition.removalEdge) {
    case platform::Edge::Top: at.setY(-int(std::lround(h * hidden))); break;
    case platform::Edge::Bottom: at.setY(int(std::lround(h * hidden))); break;
    case platform::Edge::Leading: at.setX(-int(std::lround(w * hidden))); break;
    case platform::Edge::Trailing: at.setX(int(std::lround(w * hidden))); break;
    }
    // The content keeps its full size throughout; the box clips what lies outside it, so nothing
    // inside is laid out anew as the height changes.
    m_content->setGeometry(QRect(at, QSize(w, h)));
}
