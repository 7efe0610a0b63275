#include "kit/chips.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

using platform::FontWeight;

DotChip::DotChip(const QString& text, Metrics metrics, ColorFn dot, std::function<QColor(bool)> fill,
                 std::function<QColor(bool)> textColor, QWidget* parent)
    : QAbstractButton(parent), m_metrics(metrics), m_dot(std::move(dot)), m_fill(std::move(fill)), m_text(std::move(textColor))
{
    setText(text);
    setFont(roundedTextFont(metrics.fontPoints, FontWeight::Bold));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void DotChip::setDotColor(ColorFn dot)
{
    m_dot = std::move(dot);
    update();
}

QSize DotChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double dotPart = m_dot && m_metrics.dot > 0 ? m_metrics.dot + m_metrics.spacing : 0;
    const double width = m_metrics.horizontalInset * 2 + dotPart + std::ceil(metrics.horizontalAdvance(text())) + 1;
    const double height = m_metrics.verticalInset * 2 + std::max(metrics.height(), m_metrics.dot);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void DotChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool checked = isChecked();
    paintCapsule(painter, QRectF(rect()), m_fill(checked));
    double x = m_metrics.horizontalInset;
    if (m_dot && m_metrics.dot > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot());
        painter.drawEllipse(QRectF(x, (height() - m_metrics.dot) / 2.0, m_metrics.dot, m_metrics.dot));
        x += m_metrics.dot + m_metrics.spacing;
    }
    painter.setFont(font());
    painter.setPen(m_text(checked));
    painter.drawText(QRectF(x, 0, width() - x - m_metrics.horizontalInset + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_text(checked), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
    }
}

HorizontalStrip::HorizontalStrip(double spacing, QWidget* parent) : QWidget(parent), m_content(new QWidget(this)), m_spacing(spacing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HorizontalStrip::clear()
{
    for (QWidget* widget : std::as_const(m_widgets))
        widget->deleteLater();
    m_widgets.clear();
    m_offset = 0;
    place();
}

void HorizontalStrip::addWidget(QWidget* widget)
{
    widget->setParent(m_content);
    widget->show();
    m_widgets.append(widget);
    place();
    updateGeometry();
}

QSize HorizontalStrip::sizeHint() const
{
    int width = 0, height = 0;
    for (const QWidget* widget : m_widgets) {
        width += widget->sizeHint().width() + int(m_spacing);
        height = std::max(height, widget->sizeHint().height());
    }
    return {width, height};
}

QSize HorizontalStrip::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void HorizontalStrip::place()
{
    int x = 0;
    const int h = sizeHint().height();
    for (QWidget* widget : std::as_const(m_widgets)) {
        const QSize hint = widget->sizeHint();
        widget->setGeometry(x, (h - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + int(m_spacing);
    }
    const int contentWidth = std::max(0, x - int(m_spacing));
    m_offset = std::clamp(m_offset, 0, std::max(0, contentWidth - width()));
    m_content->setGeometry(-m_offset, 0, std::max(contentWidth, width()), h);
}

void HorizontalStrip::wheelEvent(QWheelEvent* event)
{
    // Either wheel direction scrolls the strip sideways.
    const QPoint delta = event->angleDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const int before = m_offset;
    m_offset -= step / 2;
    place();
    if (m_offset == before)
        event->ignore();
    else
        event->accept();
}

void HorizontalStrip::resizeEvent(QResizeEvent*)
{
    place();
}
