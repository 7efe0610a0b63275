/*
 * Paints an antialiased circle that fills a fixed square, calling its colour function at each
 * paint, and lets mouse events pass to what lies beneath.
 */
#include "kit/accent_dot.h"

#include <QPainter>

AccentDot::AccentDot(int diameter, ColorFn color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
}

void AccentDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color());
    p.drawEllipse(QRectF(rect()));
}
