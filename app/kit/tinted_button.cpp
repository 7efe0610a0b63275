/*
 * Draws a flat button whose background, focus ring and content share one colour function, asked
 * again at each paint so a theme switch needs only a repaint. An empty symbol selects the text
 * form, both when measuring and when painting.
 */
#include "kit/tinted_button.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/colors.h"

TintedButton::TintedButton(const QString& text, const QFont& font, ColorFn tint, QWidget* parent)
    : KitButton(parent), m_font(font), m_tint(std::move(tint))
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

TintedButton::TintedButton(const QString& symbol, double symbolPoints, int side, ColorFn tint, QWidget* parent)
    : KitButton(parent), m_symbol(symbol), m_symbolPoints(symbolPoints), m_side(side), m_tint(std::move(tint))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

QSize TintedButton::sizeHint() const
{
    if (!m_symbol.isEmpty())
        return {m_side, m_side};
    const QFontMetrics fm(m_font);
    // The 36-point floor wins for small fonts: a font height of 20 gives 34, so 36 is used, while
    // 24 gives 38.
    return {fm.horizontalAdvance(text()) + 28, std::max(fm.height() + 14, 36)};
}

void TintedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint must hold a callable, since calling an empty std::function throws.
    const QColor tint = m_tint();
    p.fillPath(roundedCardPath(rect(), 8), platform::withOpacity(tint, isDown() ? 0.26 : 0.15));
    if (hasFocus()) {
        p.setPen(QPen(platform::withOpacity(tint, 0.6), 1.5));
        // Inset by 1.5, the 1.5-wide stroke covers 0.75 to 2.25 from the edge, so the widget's
        // bounds don't clip it.
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 7));
    }
    if (!m_symbol.isEmpty()) {
        paintSymbol(p, m_symbol, rect(), symbolPointsBesideText(m_symbolPoints), tint);
        return;
    }
    p.setFont(m_font);
    p.setPen(tint);
    p.drawText(rect(), Qt::AlignCenter, text());
}
