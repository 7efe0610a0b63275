#pragma once
// Fading a freshly shown widget in, for in-place switches of a page's content.
#include <QWidget>

#include "platform/ui/motion.h"

// Fades `widget` in from transparent along `motion`. The opacity effect is removed when the
// fade ends, so the widget paints (and grabs) without it afterwards.
void fadeInWidget(QWidget* widget, const platform::Motion& motion);
