/*
 * Fades a widget in by animating an opacity effect from 0 to 1; any graphics effect the widget
 * already had is replaced.
 */
#include "kit/fades.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

void fadeInWidget(QWidget* widget, const platform::Motion& motion)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    // Starting at zero keeps the widget from flashing at full strength before the animation's
    // first step.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(motion.durationMs);
    animation->setEasingCurve(motion.curve);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Removing the effect deletes it and returns the widget to normal painting, without the detour
    // through an offscreen picture.
    QObject::connect(
        animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
