/*
 * Draws a small capsule with a symbol and a short text, and works out the size it needs. The size
 * functions and the static paint function share the same font, paddings and icon width, so a chip
 * given its natural size shows its text unscaled. In a narrower rectangle, paint first shrinks the
 * text and then cuts it with an ellipsis.
 */
#include "builder/views/ranking_chip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "kit/painting.h"
#include "catalog/app_theme.h"
#include "platform/ui/fonts.h"

namespace {

constexpr double kHorizontalPadding = 10;
constexpr double kVerticalPadding = 7;
constexpr double kFontSize = 10;
constexpr double kIconSpacing = 5;
constexpr double kMinimumScale = 0.8;

QFont chipFont(double scale = 1.0)
{
    QFont f = platform::roundedFont(kFontSize, platform::FontWeight::Bold);
    // Pixel sizes are whole numbers, and rounding down keeps the text from growing past its room:
    // a scale of 0.95 gives 9 pixels, not 10.
    if (scale != 1.0)
        f.setPixelSize(std::max(1, int(std::floor(kFontSize * scale))));
    return f;
}

double iconWidth()
{
    return symbolPointsBesideText(kFontSize);
}

}  // namespace

RankingChip::RankingChip(const QString& icon, const QString& text, QWidget* parent)
    : QWidget(parent), m_content{icon, text}
{
    setObjectName(QStringLiteral("rankingChip"));
    setAccessibleName(text);
    // The size hint is the upper limit for the width, but a layout may make the chip narrower;
    // paint copes with that.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

double RankingChip::height()
{
    return QFontMetricsF(chipFont()).height() + 2 * kVerticalPadding;
}

QSizeF RankingChip::naturalSize(const RankingChipContent& content)
{
    const double textWidth = QFontMetricsF(chipFont()).horizontalAdvance(content.text);
    // Rounded up so that a fraction of a point lost in the width does not trigger shrinking.
    return QSizeF(std::ceil(2 * kHorizontalPadding + iconWidth() + kIconSpacing + textWidth), height());
}

QSize RankingChip::sizeHint() const
{
    return naturalSize(m_content).toSize();
}

void RankingChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_content);
}

void RankingChip::paint(QPainter& p, const QRectF& rect, const RankingChipContent& content)
{
    paintCapsule(p, rect, AppPalette::softTint());
    const QColor ink = AppPalette::ink();
    const QRectF inner = rect.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const double icon = iconWidth();
    paintSymbol(p, content.icon, QRectF(inner.left(), inner.top(), icon, inner.height()), icon, ink);
    const QRectF textRect(inner.left() + icon + kIconSpacing, rect.top(), std::max(0.0, inner.width() - icon - kIconSpacing),
                          rect.height());
    QFont font = chipFont();
    const double full = QFontMetricsF(font).horizontalAdvance(content.text);
    // A text 100 wide with room for 90 is scaled by 0.9 to 9 pixels. With room for 50 the scale
    // stops at 0.8, or 8 pixels, and the elision below cuts what still does not fit.
    if (full > textRect.width() && full > 0)
        font = chipFont(std::max(kMinimumScale, textRect.width() / full));
    const QFontMetricsF fm(font);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(content.text, Qt::ElideRight, textRect.width()));
    p.restore();
}
