/*
 * Sizes and paints a button from its own font and a fill function that it calls on each paint, so
 * a theme change needs just a repaint.
 */
#include "kit/prominent_button.h"

#include <QFontMetrics>
#include <QPainter>

#include "kit/controls.h"

namespace {
constexpr int kHorizontalPadding = 14;
constexpr int kMinimumHeight = 34;
}  // namespace

ProminentTextButton::ProminentTextButton(const QString& text, const QFont& font, ColorFn fill, QWidget* parent)
    : KitButton(parent), m_font(font), m_fill(std::move(fill))
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

QSize ProminentTextButton::sizeHint() const
{
    const QFontMetrics fm(m_font);
    // A font 18 high gives max(32, 34) = 34; one 24 high gives 38.
    return {fm.horizontalAdvance(text()) + 2 * kHorizontalPadding, std::max(fm.height() + 14, kMinimumHeight)};
}

void ProminentTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(p, *this);
    const QColor fill = m_fill();
    p.fillPath(roundedCardPath(rect(), 9), isDown() ? fill.darker(118) : fill);
    if (hasFocus()) {
        // The ring is inset by 2 and its radius drops from 9 to 7, so its corners run parallel to
        // the button's.
        p.setPen(QPen(focusRingColor(fill, Qt::white), 2));
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(2, 2, -2, -2), 7));
    }
    p.setFont(m_font);
    p.setPen(Qt::white);
    const QFontMetrics fm(m_font);
    // Half of the hint's padding may be used up before the text is elided.
    p.drawText(rect(), Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, width() - kHorizontalPadding));
}
