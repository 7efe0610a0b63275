#include "kit/rich_panels.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

ClickablePanel::ClickablePanel(double cornerRadius, ColorFn fill, QWidget* parent)
    : RoundedPanel(cornerRadius, std::move(fill), parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ClickablePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickablePanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    RoundedPanel::keyPressEvent(event);
}

void ClickablePanel::paintEvent(QPaintEvent* event)
{
    RoundedPanel::paintEvent(event);
    if (!m_pressed && !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = roundedCardPath(QRectF(rect()).adjusted(1, 1, -1, -1), 12);
    if (m_pressed)
        p.fillPath(path, platform::srgb(0.5, 0.5, 0.5, 0.08));
    if (hasFocus()) {
        p.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.55), 1.5));
        p.drawPath(path);
    }
}

GradientPanel::GradientPanel(double cornerRadius, ColorsFn colors, ShadowFn shadow, QWidget* parent)
    : QWidget(parent)
    , m_corner(cornerRadius)
    , m_colors(std::move(colors))
    , m_shadow(std::move(shadow))
{
    setContentsMargins(shadowRoom, shadowRoom / 2, shadowRoom, shadowRoom + 4);
    repaintOnThemeChange(this);
}

QRectF GradientPanel::bodyRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom, shadowRoom / 2.0, shadowRoom, shadowRoom + 4));
}

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = bodyRect();
    if (const auto shadow = m_shadow ? m_shadow() : std::nullopt)
        paintCardShadow(p, body, m_corner, *shadow);
    const QList<QColor> colors = m_colors();
    if (colors.isEmpty())
        return;
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.first());
        gradient.setColorAt(1, colors.first());
    } else {
        for (int i = 0; i < colors.size(); ++i)
            gradient.setColorAt(double(i) / (colors.size() - 1), colors.at(i));
    }
    p.fillPath(roundedCardPath(body, m_corner), gradient);
}

ProgressCapsule::ProgressCapsule(ColorFn track, ColorFn fill, QWidget* parent)
    : QWidget(parent)
    , m_track(std::move(track))
    , m_fill(std::move(fill))
{
    setFixedHeight(7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void ProgressCapsule::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    update();
}

void ProgressCapsule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCapsule(p, QRectF(rect()), m_track());
    if (m_fraction > 0)
        paintCapsule(p, QRectF(0, 0, std::max(double(height()), width() * m_fraction), height()), m_fill());
}

FittingLabel::FittingLabel(const QString& text, const QFont& font, ColorFn color, double minimumScale,
    Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(std::move(color))
    , m_minimumScale(minimumScale)
    , m_alignment(alignment)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void FittingLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize FittingLabel::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 2, int(std::ceil(fm.height())));
}

QSize FittingLabel::minimumSizeHint() const
{
    return QSize(10, sizeHint().height());
}

double FittingLabel::fittedPointSize() const
{
    const double full = m_font.pointSizeF() > 0 ? m_font.pointSizeF() : m_font.pixelSize();
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (natural <= width() || natural <= 0)
        return full;
    return full * std::max(m_minimumScale, width() / natural);
}

void FittingLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    const double size = fittedPointSize();
    if (m_font.pointSizeF() > 0)
        font.setPointSizeF(size);
    else
        font.setPixelSize(std::max(1, int(std::round(size))));
    p.setFont(font);
    p.setPen(m_color());
    const QFontMetricsF fm(font);
    p.drawText(
        QRectF(rect()), m_alignment | Qt::AlignVCenter, fm.elidedText(m_text, Qt::ElideRight, width()));
}
