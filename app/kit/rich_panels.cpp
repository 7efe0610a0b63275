#include "kit/rich_panels.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

ClickablePanel::ClickablePanel(double cornerRadius, ColorFn fill, QWidget* parent)
    : RoundedPanel(cornerRadius, std::move(fill), parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// The base class is not called, so the event stays accepted and does not travel on to a widget
// around the panel.
void ClickablePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before it is cleared, because the release of any button ends the pressed look. A click
    // needs the left button pressed and let go inside the panel, so dragging out cancels it.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickablePanel::keyPressEvent(QKeyEvent* event)
{
    // These keys act on the press itself and never set the pressed look.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    // Other keys go to the base class, so that they can still reach the widgets around the panel.
    RoundedPanel::keyPressEvent(event);
}

void ClickablePanel::paintEvent(QPaintEvent* event)
{
    // The base paints first; the tint and the ring then lie over its fill, though still under the
    // child widgets.
    RoundedPanel::paintEvent(event);
    if (!m_pressed && !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1.5 wide pen reaches 0.75 beyond its path, so an inset of 1 keeps the whole ring inside
    // the widget.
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
    // The same margins as in bodyRect(), so that a layout in the panel stays on the painted body
    // and off the room left for the shadow. Change both together.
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
    // No shadow is drawn when the function is unset or when it returns nothing. m_colors has no
    // such check and must be set.
    if (const auto shadow = m_shadow ? m_shadow() : std::nullopt)
        paintCardShadow(p, body, m_corner, *shadow);
    const QList<QColor> colors = m_colors();
    if (colors.isEmpty())
        return;
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    // One colour needs its own branch, since the even spacing below would divide by colors.size()
    // - 1 = 0. Three colours land at 0, 0.5 and 1.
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
    // Out-of-range values are cut to the ends: 1.3 shows as full, -0.2 as empty.
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    update();
}

void ProgressCapsule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCapsule(p, QRectF(rect()), m_track());
    // The fill is at least as wide as it is high, so its ends stay round: 2% of a 200 wide bar
    // would be 4, but 7 is drawn. At zero just the track shows.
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
    // The accessible name, the size hint and the picture each depend on the text, so all three are
    // renewed here.
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

namespace {

// A FittingLabel's natural size: its text on one line at full size.
QSize fittingTextHint(const QFont& font, const QString& text)
{
    const QFontMetricsF fm(font);
    // Rounding up and adding 2 leaves slack, so text given its hinted width is not shrunk: an
    // advance of 80.3 asks for 83.
    return QSize(int(std::ceil(fm.horizontalAdvance(text))) + 2, int(std::ceil(fm.height())));
}

// The size `font` is drawn at so that `text` fits `width`, down to `minimumScale` of it.
double fittedSize(const QFont& font, const QString& text, int width, double minimumScale)
{
    // pointSizeF() is -1 for a font set in pixels, so the result is in whichever unit the font
    // uses.
    const double full = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // The second test covers empty text, which would otherwise lead to a division by zero.
    if (natural <= width || natural <= 0)
        return full;
    // A 14 point text 200 wide in a space of 150 gets 10.5. In a space of 100 with a minimum scale
    // of 0.6 it stops at 8.4, and the caller elides the rest.
    return full * std::max(minimumScale, width / natural);
}

// One line of `text` in `box`, shrunk to fit (see fittedSize) and elided past that.
void paintFittedText(QPainter& p, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                     double minimumScale, Qt::Alignment alignment)
{
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont fitted = font;
    const double size = fittedSize(font, text, box.width(), minimumScale);
    if (font.pointSizeF() > 0)
        fitted.setPointSizeF(size);
    else
        fitted.setPixelSize(std::max(1, int(std::round(size))));
    p.setFont(fitted);
    p.setPen(color);
    const QFontMetricsF fm(fitted);
    p.drawText(QRectF(box), alignment | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

QSize FittingLabel::sizeHint() const
{
    return fittingTextHint(m_font, m_text);
}

QSize FittingLabel::minimumSizeHint() const
{
    // Lets a layout squeeze the label far below its text's width; shrinking and eliding make up
    // for it.
    return QSize(10, sizeHint().height());
}


double FittingLabel::fittedPointSize() const
{
    // Depends on the current width, so the answer holds once the label has been laid out, and
    // until its next resize.
    return fittedSize(m_font, m_text, width(), m_minimumScale);
}

void FittingLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintFittedText(p, rect(), m_text, m_font, m_color(), m_minimumScale, m_alignment);
}

// SymbolTextPill

namespace {

// A layout item that stands in for a widget of fixed measures: it takes part in the layout as
// the widget's own item would (never empty, so the spacing applies next to it) and keeps the
// rectangle the widget would get. A size that cannot grow is centred in the space given, as a
// widget item does.
class StandInItem : public QLayoutItem {
public:
    StandInItem(QSize hint, QSize minimum, QSize maximum, Qt::Orientations expanding)
        : m_hint(hint), m_minimum(minimum), m_maximum(maximum), m_expanding(expanding)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSize() const override { return m_minimum; }
    QSize maximumSize() const override { return m_maximum; }
    Qt::Orientations expandingDirections() const override { return m_expanding; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_rect; }
    void setGeometry(const QRect& r) override
    {
        // An item fixed at 20 × 20 and given 30 × 40 at (0, 0) ends up at (5, 10). Less room than
        // the maximum is taken whole.
        const QSize s = r.size().boundedTo(m_maximum);
        m_rect = QRect(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
    }

private:
    QSize m_hint;
    QSize m_minimum;
    QSize m_maximum;
    Qt::Orientations m_expanding;
    QRect m_rect;
};

}  // namespace

SymbolTextPill::SymbolTextPill(const QString& symbol, const QString& text, const Look& look, QWidget* parent)
    : RoundedPanel(look.cornerRadius, look.fill, parent), m_symbol(symbol), m_text(text), m_look(look)
{
    setAccessibleName(text);
    // The row a panel of a symbol badge and a fitting label has: stretch, symbol, text, stretch.
    // The symbol's badge has its box's fixed size; the text's label grows sideways only, keeps its
    // line's height and shrinks to 10 points wide.
    const QSize textHint = fittingTextHint(look.font, text);
    // The layout takes ownership of both items when they are added; the members just point to them
    // for painting.
    m_symbolItem = new StandInItem(look.symbolBox, look.symbolBox, look.symbolBox, {});
    m_textItem = new StandInItem(textHint, QSize(10, textHint.height()), QSize(QLAYOUTSIZE_MAX, textHint.height()),
                                 Qt::Horizontal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.padding);
    row->setSpacing(look.spacing);
    row->addStretch(1);
    row->addItem(m_symbolItem);
    row->addItem(m_textItem);
    row->addStretch(1);
    repaintOnThemeChange(this);
}

void SymbolTextPill::paintEvent(QPaintEvent* event)
{
    // Must finish before the painter below opens, as a widget takes one active painter at a time.
    // The inner block ends the symbol's painter for the same reason.
    RoundedPanel::paintEvent(event);
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintSymbol(p, m_symbol, QRectF(m_symbolItem->geometry()), m_look.symbolPoints, m_look.color());
    }
    // As a FittingLabel draws itself in its rectangle.
    QPainter p(this);
    // The rectangle comes from the row layout, so the text follows a resize without any code here.
    paintFittedText(p, m_textItem->geometry(), m_text, m_look.font, m_look.color(), m_look.minimumScale, Qt::AlignLeft);
}
