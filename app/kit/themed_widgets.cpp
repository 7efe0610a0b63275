/*
 * Supplies the themed building blocks of the kit: labels, badges, panels, buttons, a spinner and a
 * time picker. Widgets hold colour functions rather than colours and call them while painting, so
 * a theme change mostly needs a repaint; those that keep colours in a palette, the label and the
 * time picker, rebuild it instead. Both ways hang on one listener to the stored theme settings.
 * Label measuring goes through a process-wide cache keyed by what decides the size. Buttons share
 * a pattern: disabled look first, then fill, content and a focus ring where it suits the shape.
 */
#include "kit/themed_widgets.h"

#include <functional>

#include <QHBoxLayout>
#include <QHash>
#include <QMovie>
#include <QPicture>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"

namespace {

QColor separatorGrey()
{
    return AppPalette::isDarkMode() ? platform::srgb(0.33, 0.33, 0.35, 0.6) : platform::srgb(0.24, 0.24, 0.26, 0.29);
}

}  // namespace

// Runs `refresh` after a change of either theme setting. The owner is the connection's context
// object, so Qt drops the connection when the owner is destroyed; that is why callbacks may
// capture the owner's `this`. Each call adds another connection, so call it once per owner and
// purpose.
void onThemeChange(QObject* owner, std::function<void()> refresh)
{
    QObject::connect(&platform::UserDefaults::standard(), &platform::UserDefaults::changed, owner,
                     [refresh = std::move(refresh)](const QString& key) {
                         if (key == QLatin1String("appTheme") || key == QLatin1String("appDarkMode"))
                             refresh();
                     });
}

void repaintOnThemeChange(QWidget* widget)
{
    // update() schedules a paint but no new layout, which suffices as long as the theme changes
    // colours and not sizes.
    onThemeChange(widget, [widget] { widget->update(); });
}

QColor prominentFill()
{
    return AppPalette::isDarkMode() ? AppPalette::accent() : AppPalette::ink();
}

QFont roundedTextFont(double points, platform::FontWeight weight, double tracking)
{
    QFont font = platform::roundedFont(points, weight);
    // Tracking is absolute, in pixels added between letters, not a percentage. Zero leaves the
    // font's own spacing untouched.
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// ThemedLabel

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, ColorFn color, bool wraps, QWidget* parent)
    : QLabel(parent), m_color(std::move(color))
{
    // Set before the text, so that markup in it is shown literally and never guessed to be rich
    // text. The measure cache also relies on this format.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setWordWrap(wraps);
    applyColor();
    onThemeChange(this, [this] { applyColor(); });
}

void ThemedLabel::setColorFn(ColorFn color)
{
    m_color = std::move(color);
    applyColor();
}

void ThemedLabel::applyColor()
{
    // Without a colour function the label keeps the palette it has.
    if (!m_color)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_color());
    pal.setColor(QPalette::Text, m_color());
    setPalette(pal);
}

namespace {

// Text measures by what decides them (see ThemedLabel::measureKey).
QHash<QString, QSize>& textMeasures()
{
    static QHash<QString, QSize> measures;
    // The cache is emptied whole once it has passed 20000 entries, which bounds its memory without
    // tracking age. This happens before a lookup begins, so no iterator is in use then. Nothing
    // locks it: it belongs to the GUI thread.
    if (measures.size() > 20000)
        measures.clear();
    return measures;
}

}  // namespace

// Returns the size stored under `key`, measuring and storing it the first time. An empty key means
// the result must not be remembered, so it is measured on each call. Whatever influences the
// measure has to be part of the key, or one label would get another's size.
QSize rememberedMeasure(const QString& key, const std::function<QSize()>& measure)
{
    if (key.isEmpty())
        return measure();
    auto& measures = textMeasures();
    auto found = measures.constFind(key);
    if (found == measures.cend())
        found = measures.insert(key, measure());
    return *found;
}

// Shows the child unless it will come up by itself: when the parent is not visible yet and the
// child is not hidden, showing the parent shows the child too. Without a parent, show() opens it
// as a window.
void showInParent(QWidget* child)
{
    const QWidget* parent = child->parentWidget();
    if (!parent || parent->isVisible() || child->isHidden())
        child->show();
}

// QFont::key() writes the sizes out as decimal text, which costs more than all the rest of a
// remembered measure: the keys of the last few fonts asked are kept. Equal fonts have equal keys.
QString rememberedFontKey(const QFont& font)
{
    // Searched in order, comparing fonts instead of building their keys. At 32 entries the one
    // added longest ago makes way, even if it was used a moment before.
    static QList<std::pair<QFont, QString>> keys;
    for (const auto& [known, key] : std::as_const(keys)) {
        if (known == font)
            return key;
    }
    if (keys.size() >= 32)
        keys.removeFirst();
    keys.append({font, font.key()});
    return keys.constLast().second;
}

// Builds the cache key of one measure, or an empty string when the label must be measured afresh.
// `kind` keeps the three measures apart: 's' for the size hint, 'm' for the minimum, 'h' for a
// height at `width`. The first two pass 0 as the width.
QString ThemedLabel::measureKey(char kind, int width) const
{
    // Only plain text that is neither selectable nor a picture: the one way QLabel measures by
    // font and text alone.
    if (textFormat() != Qt::PlainText
        || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        || !pixmap().isNull() || movie() || !picture().isNull())
        return {};
    const QMargins m = contentsMargins();
    // Everything besides font and text that the measure may depend on. A further property that
    // changes the label's size must be added here, or a stale size is returned after it changes.
    const qint32 numbers[] = {kind,     width,        int(alignment()), int(wordWrap()), margin(),        indent(),
                              frameWidth(), m.left(), m.top(),          m.right(),       m.bottom(),      minimumWidth(),
                              minimumHeight(), maximumWidth(), int(layoutDirection())};
    const QString fontKey = rememberedFontKey(font());
    const QString label = text();
    QString key;
    // The numbers go in as they lie in memory, two characters each.
    const qsizetype numberBytes = sizeof(numbers);
    // Fifteen numbers of 4 bytes make 60 bytes, hence 30 characters. This block has a fixed
    // length, so it needs no separator after it.
    const qsizetype numberChars = numberBytes / 2;
    key.reserve(numberChars + fontKey.size() + label.size() + 1);
    key.append(reinterpret_cast<const QChar*>(numbers), numberChars);
    key += fontKey;
    // Separates the font's key from the text, so that a key ending in "A" with the text "BC"
    // cannot equal one ending in "AB" with the text "C".
    key += u'\x1f';
    key += label;
    return key;
}

QSize ThemedLabel::sizeHint() const
{
    // Polishing may change the font through the style, and the key reads the font, so it has to
    // come first.
    ensurePolished();
    return rememberedMeasure(measureKey('s', 0), [this] { return QLabel::sizeHint(); });
}

QSize ThemedLabel::minimumSizeHint() const
{
    ensurePolished();
    return rememberedMeasure(measureKey('m', 0), [this] { return QLabel::minimumSizeHint(); });
}

int ThemedLabel::heightForWidth(int width) const
{
    // The cache stores sizes, so the height travels in a QSize with a width of 0.
    return rememberedMeasure(measureKey('h', width), [this, width] { return QSize(0, QLabel::heightForWidth(width)); })
        .height();
}

// SymbolBadge

SymbolBadge::SymbolBadge(const QString& symbol, double points, ColorFn color, QSize box, Shape shape, ColorFn fill,
                         double cornerRadius, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_points(points), m_color(std::move(color)),
      m_box(box.isEmpty() ? QSize(int(std::ceil(points)), int(std::ceil(points))) : box), m_shape(shape),
      m_fill(std::move(fill)), m_corner(cornerRadius)
{
    // Given no box, the badge is a square of the symbol's points rounded up: 18.5 points give 19 ×
    // 19. A box with one side of 0 counts as none too.
    setFixedSize(m_box);
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);
}

void SymbolBadge::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // A shape without a fill function paints nothing behind the symbol.
    if (m_shape != Shape::None && m_fill) {
        const QColor fill = m_fill();
        if (m_shape == Shape::Circle) {
            paintFilledEllipse(p, box, fill);
        } else {
            // The key carries all that the drawing uses: rectangle, corner and colour. Anything
            // else the drawing comes to depend on belongs in the key as well, or an old picture
            // would be reused.
            paintShapesCached(p, box, shapeCacheKey(u"badge", {box.x(), box.y(), box.width(), box.height(), m_corner}, {fill}),
                              [&](QPainter& q) {
                                  q.setPen(Qt::NoPen);
                                  q.setBrush(fill);
                                  q.drawPath(roundedCardPath(box, m_corner));
                              });
        }
    }
    paintSymbol(p, m_symbol, box, m_points, m_color());
}

// NumberBadge

NumberBadge::NumberBadge(int number, QWidget* parent)
    : NumberBadge(QString::number(number), 30, 13, [] { return AppPalette::accent(); }, parent)
{
}

NumberBadge::NumberBadge(const QString& text, int diameter, double textPoints, ColorFn fill, QWidget* parent)
    : QWidget(parent), m_text(text), m_diameter(diameter), m_textPoints(textPoints), m_fill(std::move(fill))
{
    // The disc does not grow with its text: a caller with longer text must choose the diameter and
    // point size to fit.
    setFixedSize(diameter, diameter);
    repaintOnThemeChange(this);
}

void NumberBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawEllipse(QRectF(rect()));
    p.setFont(roundedTextFont(m_textPoints, platform::FontWeight::Bold));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// CapsuleBadge

CapsuleBadge::CapsuleBadge(const QString& text, ColorFn color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(std::move(color))
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize CapsuleBadge::sizeHint() const
{
    // Must stay the font that paintEvent uses, or the text no longer fits. The additions leave 9
    // points at each side of the text and 5 above and below.
    const QFontMetrics fm(roundedTextFont(10, platform::FontWeight::Bold));
    return {fm.horizontalAdvance(m_text) + 18, fm.height() + 10};
}

void CapsuleBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = m_color();
    paintCapsule(p, rect(), platform::withOpacity(color, 0.11));
    p.setFont(roundedTextFont(10, platform::FontWeight::Bold));
    p.setPen(color);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// Rule

Rule::Rule(ColorFn overlay, QWidget* parent) : QWidget(parent), m_overlay(std::move(overlay))
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void Rule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), separatorGrey());
    // Laid over the grey just painted, so a translucent overlay tints the line and an opaque one
    // replaces it. The overlay is called unconditionally and must be set.
    p.fillRect(rect(), m_overlay());
}

// RoundedPanel

RoundedPanel::RoundedPanel(double cornerRadius, ColorFn fill, QWidget* parent)
    : QWidget(parent), m_corner(cornerRadius), m_fill(std::move(fill))
{
    repaintOnThemeChange(this);
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point inwards, a one-point outline centred on this edge covers exactly the outermost
    // pixel row instead of being cut in half.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A negative corner asks for a capsule: a panel 41 high has a box of 40 and so a radius of 20,
    // which also follows later changes of height.
    const double corner = m_corner < 0 ? box.height() / 2 : m_corner;
    const QColor fill = m_fill();
    paintRoundedFill(p, box, corner, fill);
    if (m_outline) {
        p.setPen(QPen(m_outline(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedCardPath(box, corner));
    }
}

// CardColumn

CardColumn::CardColumn(ColorFn background, double cornerRadius, ColorFn cardFill, CardShadow shadow, QWidget* parent)
    : QWidget(parent), m_background(std::move(background)), m_corner(cornerRadius), m_cardFill(std::move(cardFill)),
      m_shadow(std::move(shadow))
{
    repaintOnThemeChange(this);
}

void CardColumn::addCard(QWidget* card)
{
    // Registers the card for a painted background without placing it in a layout or taking
    // ownership. The list holds guarded pointers, so a card deleted later turns null and is
    // skipped when painting. A card added twice is painted twice.
    m_cards.append(card);
}

void CardColumn::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (m_background)
        p.fillRect(rect(), m_background());
    const QColor fill = m_cardFill();
    for (const QPointer<QWidget>& card : m_cards) {
        // Hidden, not "not visible": an offscreen grab paints widgets that were never shown.
        if (!card || card->isHidden())
            continue;
        // The card may be nested deeper, but it has to be a descendant of this column for the
        // mapping to hold.
        const QRectF box(card->mapTo(this, QPoint(0, 0)), card->size());
        // Only cards near the exposed area: a long page repaints cheaply while scrolling.
        if (!box.adjusted(-40, -40, 40, 40).intersects(event->rect()))
            continue;
        // The 40 points of tolerance above are there for the shadow, which reaches past the card.
        // A card ending at y = 100 is still painted for an exposed area starting at 130, but not
        // for one starting at 150. A shadow reaching further than 40 would need a larger
        // tolerance.
        paintCardBackground(p, box, m_corner, fill, m_shadow);
    }
}

// FilledButton

FilledButton::FilledButton(const QString& symbol, const QString& text, const QFont& font, ColorFn textColor,
                           ColorFn fill, double cornerRadius, QMargins padding, QWidget* parent)
    : KitButton(parent), m_symbol(symbol), m_font(font), m_textColor(std::move(textColor)),
      m_fill(std::move(fill)), m_corner(cornerRadius), m_padding(padding)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize FilledButton::sizeHint() const
{
    const QFontMetrics fm(m_font);
    // The symbol's box is 1.2 times the font's pixel size, 24 for a 20-pixel font. QFont reports
    // -1 for a font sized in points, so the button needs one sized in pixels.
    const int symbol = qRound(m_font.pixelSize() * 1.2);
    return {fm.horizontalAdvance(text()) + symbol + 8 + m_padding.left() + m_padding.right(),
            std::max(fm.height(), symbol) + m_padding.top() + m_padding.bottom()};
}

QSize FilledButton::minimumSizeHint() const
{
    // Far narrower than the hint, so a tight layout may squeeze the button; the paint code then
    // elides the text.
    return {sizeHint().height() * 2, sizeHint().height()};
}

void FilledButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(p, *this);
    QColor fill = m_fill();
    if (isDown())
        fill = platform::withOpacity(fill, 0.8);
    const QRectF box(rect());
    paintRoundedFill(p, box, m_corner, fill);
    if (hasFocus()) {
        const QColor ring = platform::withOpacity(m_textColor(), 0.6);
        const QRectF ringBox = box.adjusted(2, 2, -2, -2);
        // The ring's pen reaches 0.75 beyond its path, so the cached area is one point larger on
        // each side. The key can leave out the position because the ring box starts at (2, 2) in
        // any size.
        paintShapesCached(p, ringBox.adjusted(-1, -1, 1, 1),
                          shapeCacheKey(u"ring", {ringBox.width(), ringBox.height(), m_corner - 2, 1.5}, {ring}),
                          [&](QPainter& q) {
                              q.setPen(QPen(ring, 1.5));
                              q.setBrush(Qt::NoBrush);
                              q.drawPath(roundedCardPath(ringBox, m_corner - 2));
                          });
    }
    p.setFont(m_font);
    // Measured as the painter draws it, rounded up: a width rounded down elides a text that fits.
    const QFontMetricsF fm = QFontMetricsF(p.fontMetrics());
    const double symbolBox = m_font.pixelSize() * 1.2;
    // Symbol, gap of 8 and text are centred as one group, the text being capped at what the other
    // two leave. In a button 120 wide with a symbol box of 24, a text of 60.3 gets 62, the group
    // is 94 wide and starts at 13; a longer text is cut at 88.
    const double textWidth = std::min<double>(std::ceil(fm.horizontalAdvance(text())) + 1, width() - symbolBox - 8);
    const double total = symbolBox + 8 + textWidth;
    const double x = (width() - total) / 2;
    const QColor ink = m_textColor();
    paintSymbol(p, m_symbol, QRectF(x, 0, symbolBox, height()), m_font.pixelSize(), ink);
    // Set again after paintSymbol, so the text does not depend on the state in which that call
    // leaves the painter.
    p.setFont(m_font);
    p.setPen(ink);
    p.drawText(QRectF(x + symbolBox + 8, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textWidth));
}

// CircleSymbolButton

CircleSymbolButton::CircleSymbolButton(const QString& symbol, double points, ColorFn symbolColor, ColorFn fill,
                                       int diameter, QWidget* parent)
    : KitButton(parent), m_symbol(symbol), m_points(points), m_symbolColor(std::move(symbolColor)),
      m_fill(std::move(fill)), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    repaintOnThemeChange(this);
}

void CircleSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(p, *this);
    QColor fill = m_fill();
    if (isDown())
        fill = platform::blend(fill, m_symbolColor(), 0.12);
    // One point inwards leaves room for the outer half of the 2-point focus ring, which is centred
    // on this circle.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (hasFocus()) {
        // A ring of the accent around the button (or its symbol's colour where the accent would
        // not stand out): a faint line inside a dark fill could not be seen.
        p.setPen(QPen(focusRingColor(fill, m_symbolColor()), 2));
        p.setBrush(fill);
        p.drawEllipse(circle);
    } else {
        paintFilledEllipse(p, circle, fill);
    }
    paintSymbol(p, m_symbol, rect(), m_points, m_symbolColor());
}

// PaintedButton

PaintedButton::PaintedButton(Shape shape, ColorFn fill, ColorFn foreground, QWidget* parent)
    : KitButton(parent), m_shape(shape), m_fill(std::move(fill)), m_foreground(std::move(foreground))
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab but not focused by a click, unlike the kit's buttons with StrongFocus, so
    // clicking draws no ring.
    setFocusPolicy(Qt::TabFocus);
}

void PaintedButton::setSymbol(const QString& symbolName, double points)
{
    m_symbol = symbolName;
    m_symbolPoints = points;
    // The size hint depends on the symbol and its points, so the layout has to ask again.
    updateGeometry();
}

void PaintedButton::setPadding(double horizontal, double vertical)
{
    m_padH = horizontal;
    m_padV = vertical;
    updateGeometry();
}

void PaintedButton::setFixedDiameter(int diameter)
{
    setFixedSize(diameter, diameter);
}

QSize PaintedButton::sizeHint() const
{
    // A symbol takes precedence over the text here and in paintEvent. A symbol of 16 points with a
    // padding of 8 each way asks for 32 × 32.
    if (!m_symbol.isEmpty())
        return QSizeF(m_symbolPoints, m_symbolPoints).toSize() + QSize(int(2 * m_padH), int(2 * m_padV));
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + 2 * m_padH)), int(std::ceil(fm.height() + 2 * m_padV)));
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    applyDisabledLook(p, *this);
    // Multiplied into the painter's opacity rather than set, so that any fading already in force
    // is kept.
    if (isDown())
        p.setOpacity(p.opacity() * 0.7);
    const QRectF r(rect());
    const QColor fill = m_fill ? m_fill() : QColor(Qt::transparent);
    if (m_shape == Shape::Circle) {
        paintFilledEllipse(p, r, fill);
    } else {
        paintCapsule(p, r, fill);
    }
    const QColor fg = m_foreground ? m_foreground() : QColor(Qt::black);
    if (!m_symbol.isEmpty()) {
        paintSymbol(p, m_symbol, r, m_symbolPoints, fg);
    } else {
        p.setFont(font());
        p.setPen(fg);
        p.drawText(r, Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        // Inside the shape, in a colour that stands out against the fill.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(focusRingColor(fill, fg), 2));
        // The radius shrinks by the same 2.5 as the rectangle, which keeps the ring parallel to
        // the shape: a 32-point circle gets a ring box of 27 with a radius of 13.5, again a full
        // circle.
        const double radius = std::min(r.width(), r.height()) / 2 - 2.5;
        p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), radius, radius);
    }
}

// ActivitySpinner

ActivitySpinner::ActivitySpinner(ColorFn color, QWidget* parent)
    : QWidget(parent), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come twice without a hide between them, as when a window is restored. The
    // check keeps a second timer from starting, whose id would overwrite the first.
    if (!m_timer)
        m_timer = startTimer(83);  // twelve spokes a second
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No timer runs while the spinner is hidden, so it costs nothing then. The step is kept, and
    // the turning resumes where it stopped.
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void ActivitySpinner::timerEvent(QTimerEvent*)
{
    m_step = (m_step + 1) % 12;
    update();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color ? m_color() : QColor(Qt::gray);
    const double side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        // The newest spoke is solid; the ones behind it fade out.
        const int age = (m_step - i + 12) % 12;
        // Adding 12 before the remainder keeps the age from going negative. At step 2, spoke 2 has
        // age 0 and is solid, spoke 1 has age 1 and 93 % opacity, and spoke 3 has age 11 and 23 %.
        p.setPen(QPen(platform::withOpacity(color, 1.0 - age * 0.07), side * 0.09, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(i * 30.0);
        // Points up from the centre and is turned 30 degrees per spoke. The round cap adds 0.045
        // of the side, so the tip ends at 0.495, just inside the half side available.
        p.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        p.restore();
    }
}

// CaptionedTimePicker

namespace {

// The field's own frame: a compact rounded box with a visible outline in both modes, an accent
// ring while the field has the keyboard, and the disabled look while disabled.
class TimeFieldFrame : public QWidget {
public:
    explicit TimeFieldFrame(QTimeEdit* field, QWidget* parent = nullptr) : QWidget(parent), m_field(field)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kPadH, kPadV, kPadH - 2, kPadV);
        layout->addWidget(field);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Focus events go to the field and not to its frame, yet the frame draws the ring, so it
        // watches them and repaints. The filter does not consume them.
        field->installEventFilter(this);
    }

    static constexpr int kPadH = 10;
    static constexpr int kPadV = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        applyDisabledLook(p, *this);
        // Leaves room for the outer half of the 2-point line drawn while focused.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QPainterPath path = roundedCardPath(box, 9);
        p.fillPath(path, AppPalette::card());
        const bool focused = m_field->hasFocus();
        p.setPen(QPen(focused ? AppPalette::accent() : fieldBorderColor(), focused ? 2 : 1));
        p.drawPath(path);
    }

private:
    QTimeEdit* m_field;
};

}  // namespace

TimeOfDayField::TimeOfDayField(QWidget* parent) : QTimeEdit(parent) {}

int TimeOfDayField::minuteOfDay() const
{
    const QTime t = time();
    // Minutes since midnight, from 0 to 1439: 2:30 PM gives 14 * 60 + 30 = 870. Seconds are
    // dropped.
    return t.hour() * 60 + t.minute();
}

CaptionedTimePicker::CaptionedTimePicker(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_caption = new ThemedLabel(caption, roundedTextFont(9, platform::FontWeight::Bold, 1.0), &AppPalette::secondaryInk);
    m_field = new TimeOfDayField;
    m_field->setDisplayFormat(QStringLiteral("h:mm AP"));
    // While typing, the new time is reported once the entry is finished, by Return or on leaving
    // the field, and not for each half-typed value.
    m_field->setKeyboardTracking(false);
    m_field->setFont(roundedTextFont(14, platform::FontWeight::Medium));
    m_field->setAccessibleName(caption);
    m_field->setFrame(false);
    m_field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_frame = new TimeFieldFrame(m_field);
    layout->addWidget(m_caption);
    // Compact at the leading edge, like the platform's compact picker, however wide the row.
    layout->addWidget(m_frame, 0, Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Forwards any change the field signals; showTime blocks the field's signals to stay out of
    // this path.
    connect(m_field, &QTimeEdit::timeChanged, this, [this](QTime t) { emit picked(t); });
    applyColors();
    onThemeChange(this, [this] { applyColors(); });
}

void CaptionedTimePicker::setCaptionVisible(bool visible)
{
    m_caption->setVisible(visible);
}

int CaptionedTimePicker::fieldHeight() const
{
    // The height of the framed field with its padding, without the caption.
    return m_frame->sizeHint().height();
}

void CaptionedTimePicker::showTime(const QTime& time)
{
    if (m_field->time() == time)
        return;
    // Without the block, a time set from code would come back through timeChanged as if it had
    // been picked. It ends with the function, and other listeners on the field miss this change
    // too.
    const QSignalBlocker block(m_field);
    m_field->setTime(time);
}

QTime CaptionedTimePicker::time() const
{
    return m_field->time();
}

void CaptionedTimePicker::applyColors()
{
    QPalette pal = m_field->palette();
    const QColor ink = AppPalette::ink();
    // The groups are set one by one, including Inactive, so the field looks the same when its
    // window loses focus. The fading of the Disabled group must follow this loop, which would
    // otherwise overwrite it.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Highlight, AppPalette::accent());
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
        pal.setColor(group, QPalette::Base, AppPalette::card());
        pal.setColor(group, QPalette::Button, AppPalette::card());
        pal.setColor(group, QPalette::Text, ink);
        pal.setColor(group, QPalette::ButtonText, ink);
    }
    // The platform's disabled look: the same colours, faded.
    pal.setColor(QPalette::Disabled, QPalette::Text, platform::withOpacity(ink, kDisabledOpacity));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, platform::withOpacity(ink, kDisabledOpacity));
    m_field->setPalette(pal);
    // The frame paints with theme colours of its own, which the field's palette does not reach.
    m_frame->update();
}
