/*
 * Draws five option controls with QPainter and handles their input. The segmented picker and the
 * menu picker each keep an index as their state. Clicks, keys, menu actions and assistive presses
 * go through pick(), which is where picked() is emitted, while the setters change the index
 * silently. Every painted control here works out its geometry from its current size and asks for
 * its colours at paint time, so a theme change needs only a repaint; the text field's palette is
 * the exception and is set again. Size hints and painting share the same room figures, which must
 * change together.
 */
#include "kit/option_controls.h"
#include "kit/text_fields.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "catalog/app_theme.h"
#include "kit/menu_text.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

QFont segmentFont()
{
    return roundedTextFont(13, FontWeight::Semibold);
}

constexpr int kSegmentHeight = 32;
constexpr int kSegmentInset = 3;

}  // namespace

// The accessible name starts as all labels joined, such as "Day, Week", which names the group
// until a caller sets something more telling. The fixed vertical policy holds the picker at the
// height of its size hint, while the expanding one lets the segments share the free width.
SegmentedPicker::SegmentedPicker(const QStringList& labels, QWidget* parent) : QWidget(parent), m_labels(labels)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(labels.join(QStringLiteral(", ")));
    repaintOnThemeChange(this);
}

// Out-of-range indexes and the current one are ignored, so setting the same choice again tells
// assistive technology nothing. The index is stored before accessibleItemsChanged(), because that
// may read accessibleItems() at once.
void SegmentedPicker::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    m_current = index;
    update();
    accessibleItemsChanged();
}

void SegmentedPicker::setLabels(const QStringList& labels)
{
    if (labels == m_labels)
        return;
    m_labels = labels;
    // Keeps the selection by position, not by text, and pulls it back when the list shrinks: index
    // 4 with three new labels becomes 2. With no labels the inner max gives 0 instead of -1, so
    // clamp never gets a lower bound above its upper one. No picked() is emitted even when the
    // index moves.
    m_current = std::clamp(m_current, 0, std::max(0, int(labels.size()) - 1));
    updateGeometry();
    update();
    accessibleItemsChanged();
}

// Must split the width as paintEvent() and segmentAt() do, so that what is read out, painted and
// clicked agree. The max avoids dividing by zero when there are no labels.
QRectF SegmentedPicker::segmentRect(int index) const
{
    const double segmentWidth = width() / double(std::max<qsizetype>(1, m_labels.size()));
    return {index * segmentWidth, 0, segmentWidth, double(height())};
}

QList<PaintedAccessibleItem> SegmentedPicker::accessibleItems() const
{
    QList<PaintedAccessibleItem> items;
    for (int i = 0; i < m_labels.size(); ++i) {
        // At most one item is focused: the chosen one, and only while the picker itself has the
        // keyboard. The picker is a single focus stop, and the arrows move the choice within it.
        PaintedAccessibleItem item{segmentRect(i), m_labels[i], {}, {}, QAccessible::RadioButton, hasFocus() && i == m_current};
        item.checked = i == m_current;
        items.append(item);
    }
    return items;
}

void SegmentedPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The item rectangles derive from the widget's size, so the ones assistive technology read
    // before are out of date.
    accessibleItemsChanged();
}

void SegmentedPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The chosen segment is told after the focus event the picker sends for itself, which would
    // otherwise come last and be read as a container without its choice.
    QMetaObject::invokeMethod(this, [this] { accessibleItemsChanged(); }, Qt::QueuedConnection);
}

void SegmentedPicker::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    accessibleItemsChanged();
}

// All segments are as wide as the widest label plus 28, since painting divides the width evenly.
// Three labels, the widest 50, ask for 3 * 78 = 234 by 32.
QSize SegmentedPicker::sizeHint() const
{
    const QFontMetrics metrics(segmentFont());
    int widest = 0;
    for (const QString& label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return {int(m_labels.size()) * (widest + 28), kSegmentHeight};
}

QSize SegmentedPicker::minimumSizeHint() const
{
    return {int(m_labels.size()) * 44, kSegmentHeight};
}

// Returns -1 when there is nothing to hit, which pick() ignores. It multiplies before dividing to
// stay in whole numbers: with three labels in a width of 300, x = 250 gives 750 / 300 = 2. The
// clamp keeps a point on or past an edge in the nearest segment.
int SegmentedPicker::segmentAt(const QPoint& point) const
{
    if (m_labels.isEmpty() || width() <= 0)
        return -1;
    return std::clamp(int(point.x() * m_labels.size() / width()), 0, int(m_labels.size()) - 1);
}

// The shared path for clicks, arrow keys and assistive presses. Out-of-range indexes are dropped
// here, so callers need not check. Choosing the selected segment again repaints but emits nothing,
// unlike MenuPicker::pick().
void SegmentedPicker::pick(int index)
{
    if (index < 0 || index >= m_labels.size())
        return;
    const bool changed = index != m_current;
    m_current = index;
    update();
    if (!changed)
        return;
    accessibleItemsChanged();
    emit picked(index);
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    pick(segmentAt(event->position().toPoint()));
}

// The arrows stop at the ends and do not wrap: Left on the first segment asks for -1, which pick()
// drops. Other keys go to the base class so they can travel on to the parent.
void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        pick(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        pick(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    painter.fillPath(roundedCardPath(track, 10), AppPalette::softTint());
    if (m_labels.isEmpty())
        return;
    const double segmentWidth = track.width() / double(m_labels.size());
    painter.setFont(segmentFont());
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF segment(track.left() + i * segmentWidth, track.top(), segmentWidth, track.height());
        const bool selected = i == m_current;
        if (selected)
            painter.fillPath(roundedCardPath(segment.adjusted(kSegmentInset, kSegmentInset, -kSegmentInset, -kSegmentInset), 8),
                             prominentFill());
        painter.setPen(selected ? QColor(Qt::white) : AppPalette::ink());
        painter.drawText(segment, Qt::AlignCenter, m_labels[i]);
    }
    if (hasFocus()) {
        // The stroke is 1.5 wide and centred on its path, so insetting the path by 0.75 keeps the
        // whole ring inside the widget, where it is not clipped.
        QPen pen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5);
        painter.setPen(pen);
        painter.drawPath(roundedCardPath(track.adjusted(0.75, 0.75, -0.75, -0.75), 10));
    }
}

MenuPicker::MenuPicker(QWidget* parent) : KitButton(parent)
{
    setFont(roundedTextFont(14, FontWeight::Semibold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(QAccessible::ComboBox);
    connect(this, &QAbstractButton::clicked, this, &MenuPicker::openMenu);
    repaintOnThemeChange(this);
}

void MenuPicker::setEntries(const QList<Entry>& entries)
{
    // Read before m_entries is replaced, because currentValue() looks the index up in the old
    // list.
    const QVariant current = currentValue();
    m_entries = entries;
    // The fallback when no entry carries the old value: the first entry, or -1 for an empty list.
    // Where several entries carry it, the first match wins. Nothing is emitted, so a caller that
    // must know of a fallback has to ask currentValue().
    m_current = entries.isEmpty() ? -1 : 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].value == current) {
            m_current = i;
            break;
        }
    }
    showCurrent();
}

// A value that no entry carries leaves the shown entry as it was; clearCurrent() is the way to
// show none.
void MenuPicker::setCurrentValue(const QVariant& value)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].value == value) {
            m_current = i;
            showCurrent();
            return;
        }
    }
}

void MenuPicker::clearCurrent()
{
    m_current = -1;
    showCurrent();
}

void MenuPicker::showCurrent()
{
    // The size hint follows the current label's width, so a new choice may need a new layout as
    // well as a repaint.
    updateGeometry();
    update();
    setAccessibleValue(currentLabel());
}

QVariant MenuPicker::currentValue() const
{
    // The bounds check covers the -1 left by clearCurrent() or an empty list, giving an invalid
    // QVariant.
    return m_current >= 0 && m_current < m_entries.size() ? m_entries[m_current].value : QVariant();
}

QStringList MenuPicker::accessibleChoices() const
{
    QStringList labels;
    for (const Entry& entry : m_entries)
        labels.append(entry.label);
    return labels;
}

QString MenuPicker::currentLabel() const
{
    return m_current >= 0 && m_current < m_entries.size() ? m_entries[m_current].label : QString();
}

// Emits even when the entry is already the current one, so choosing the checked menu item again is
// still reported.
void MenuPicker::pick(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_current = index;
    showCurrent();
    emit picked(m_entries[index].value);
}

// Builds the menu afresh at each opening, so its labels and check mark match the entries of that
// moment. Each action captures its index by value, as the loop variable is gone by the time it is
// triggered.
void MenuPicker::openMenu()
{
    QMenu menu(this);
    for (int i = 0; i < m_entries.size(); ++i) {
        QAction* action = addLiteralAction(&menu, m_entries[i].label);
        action->setCheckable(true);
        action->setChecked(i == m_current);
        connect(action, &QAction::triggered, this, [this, i] { pick(i); });
    }
    execMenuBelow(&menu, this);
}

void MenuPicker::setLook(Look look)
{
    m_look = std::move(look);
    updateGeometry();
    update();
}

// Being disabled outranks the look's own colour. The look's function is called at each request, so
// its answer can follow the theme.
QColor MenuPicker::textColor() const
{
    if (!isEnabled())
        return AppPalette::secondaryInk();
    return m_look.textColor ? m_look.textColor() : AppPalette::accent();
}

namespace {

// The settings look's insets: 10 before the label, the chevron in the last 26.
constexpr QMargins kMenuPickerInsets(10, 0, 26, 0);
constexpr int kMenuChevronRoom = 20;

double symbolBoxWidth(const QFont& font)
{
    return std::ceil(font.pixelSize() * 1.2);
}

}  // namespace

// The settings insets already hold the chevron's room in their right 26, so kMenuChevronRoom is
// taken off only with custom padding. For a 14 pixel font a leading symbol takes ceil(16.8) + 6 =
// 23: a settings face 120 wide then has its text from 33 to 94.
QRectF MenuPicker::textBox() const
{
    QRectF box = QRectF(rect());
    if (m_look.padding)
        box = box.marginsRemoved(QMarginsF(*m_look.padding));
    else
        box = box.marginsRemoved(QMarginsF(kMenuPickerInsets));
    if (m_look.padding && m_look.chevron)
        box.setRight(box.right() - kMenuChevronRoom);
    if (!m_look.leadingSymbol.isEmpty())
        box.setLeft(box.left() + symbolBoxWidth(font()) + 6);
    return box;
}

QSize MenuPicker::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Caps the label's share at 260 so one long entry cannot stretch the layout; paintEvent()
    // elides text that does not fit.
    const int label = std::min(metrics.horizontalAdvance(currentLabel()), 260);
    const int symbol = m_look.leadingSymbol.isEmpty() ? 0 : int(symbolBoxWidth(font())) + 6;
    // The 44 added here exceeds the 36 of side insets, leaving 8 spare so that rounding does not
    // elide a label that fits. A label 100 wide without a symbol asks for 144 and gets a text box
    // of 108.
    if (!m_look.padding)
        return {label + symbol + 12 + 14 + 18, 30};
    const QMargins& pad = *m_look.padding;
    return {label + 2 + symbol + (m_look.chevron ? kMenuChevronRoom : 0) + pad.left() + pad.right(),
            metrics.height() + pad.top() + pad.bottom()};
}

void MenuPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double corner = m_look.cornerRadius < 0 ? box.height() / 2 : m_look.cornerRadius;
    const QColor fill = AppPalette::softTint();
    paintRoundedFill(painter, box, corner, fill);
    const QColor tint = textColor();
    const QRectF text = textBox();
    if (m_look.chevron) {
        // The symbol box is 16 wide. In the settings look it ends 8 from the edge, so it starts 2
        // after the text box; with padding it ends at the padding, 4 after the text.
        const double right = m_look.padding ? box.right() - m_look.padding->right() : box.right() - 8;
        paintSymbol(painter, QStringLiteral("chevron.up.chevron.down"), QRectF(right - 16, box.top(), 16, box.height()), 12, tint);
    }
    if (!m_look.leadingSymbol.isEmpty()) {
        const double size = symbolBoxWidth(font());
        paintSymbol(painter, m_look.leadingSymbol, QRectF(text.left() - 6 - size, box.top(), size, box.height()),
                    symbolPointsBesideText(font().pixelSize()), tint);
    }
    painter.setFont(font());
    painter.setPen(tint);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(currentLabel(), Qt::ElideRight, int(text.width())));
    if (hasFocus()) {
        painter.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5));
        // The ring runs 0.75 inside the fill, so its radius shrinks by the same amount to stay
        // parallel. The max keeps a square look, with radius 0, from asking for a negative one.
        painter.drawPath(roundedCardPath(box.adjusted(0.75, 0.75, -0.75, -0.75), std::max(0.0, corner - 0.75)));
    }
}

namespace {

constexpr double kSwitchWidth = 44;
constexpr double kSwitchHeight = 26;

}  // namespace

SwitchRow::SwitchRow(const QString& label, QWidget* parent) : KitButton(parent)
{
    setText(label);
    // QAbstractButton then flips the checked state on a click and reports it; this class only
    // paints isChecked().
    setCheckable(true);
    setFont(roundedTextFont(15, FontWeight::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(label);
    repaintOnThemeChange(this);
}

void SwitchRow::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

int SwitchRow::symbolRoom() const
{
    return m_symbol.isEmpty() ? 0 : int(std::ceil(font().pixelSize() * 1.2)) + 6;
}

QSize SwitchRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {symbolRoom() + metrics.horizontalAdvance(text()) + 12 + int(kSwitchWidth),
            std::max(int(kSwitchHeight) + 4, metrics.height())};
}

// Narrower than the full label, as heightForWidth() lets the text wrap. At 124 wide, 68 remain for
// text without a symbol.
QSize SwitchRow::minimumSizeHint() const
{
    return {int(kSwitchWidth) + 80, int(kSwitchHeight) + 4};
}

int SwitchRow::heightForWidth(int width) const
{
    // Must equal the text box width in paintEvent(), or the text would wrap into a different
    // number of lines than the height allows for. A row 300 wide without a symbol leaves 300 - 44
    // - 12 = 244. The floor of 40 keeps a very narrow or zero width from giving a useless measure.
    const int textWidth = std::max(40, width - int(kSwitchWidth) - 12 - symbolRoom());
    // The wrapped text's height by font, text and width: layouts ask again and again, and every
    // row of this kind with the same label answers the same.
    const QString label = text();
    // The prefix and the separators keep the parts from running together into another
    // measurement's key. Anything that comes to affect the wrapped height must be added to the
    // key, or an old height would be returned.
    QString key = QStringLiteral("switch\x1f");
    key += rememberedFontKey(font());
    key += u'\x1f';
    key += QString::number(textWidth);
    key += u'\x1f';
    key += label;
    const auto measure = [&] {
        const QFontMetrics metrics(font());
        return QSize(0, metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, label).height());
    };
    const int textHeight = rememberedMeasure(key, measure).height();
    // Never lower than the switch with 2 above and below it, so a one-line label does not squeeze
    // the track.
    return std::max(int(kSwitchHeight) + 4, textHeight + 4);
}

QRectF SwitchRow::knobTrack() const
{
    return QRectF(width() - kSwitchWidth, (height() - kSwitchHeight) / 2.0, kSwitchWidth, kSwitchHeight);
}

void SwitchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const int room = symbolRoom();
    if (room > 0)
        paintSymbol(painter, m_symbol, QRectF(0, 0, room - 6, height()), symbolPointsBesideText(font().pixelSize()),
                    AppPalette::ink());
    painter.setFont(font());
    painter.setPen(AppPalette::ink());
    const QRectF textBox(room, 0, width() - kSwitchWidth - 12 - room, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());

    const QRectF track = knobTrack();
    const QColor off = AppPalette::isDarkMode() ? platform::grey(1, 0.18) : platform::grey(0.47, 0.22);
    paintCapsule(painter, track, isChecked() ? AppPalette::accent() : off);
    const double knob = kSwitchHeight - 4;
    // The knob is 22 across with a gap of 2: within the 44 wide track it starts at 2 when off and
    // at 20 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    // The knob's shadow, then the knob: each its own picture, laid down in this order.
    for (const auto& [circle, fill] : {std::pair{QRectF(x, track.top() + 2.5, knob, knob), platform::grey(0, 0.12)},
                                       std::pair{QRectF(x, track.top() + 2, knob, knob), QColor(Qt::white)}})
        paintFilledEllipse(painter, circle, fill);
    if (hasFocus()) {
        // drawRoundedRect() fills with the painter's current brush, so it is cleared to leave the
        // switch visible under the ring.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5));
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), (kSwitchHeight + 4) / 2, (kSwitchHeight + 4) / 2);
    }
}

SoftLineEdit::SoftLineEdit(QWidget* parent) : QLineEdit(parent)
{
    tellFocusBeforeCaret(this);
    setFrame(false);
    setFont(roundedTextFont(15, FontWeight::Medium));
    setTextMargins(12, 10, 12, 10);
    // Turns off the native macOS focus ring, since paintEvent() draws its own.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyColors();
    // A palette stores fixed colours, so a repaint alone would keep the old theme's; they have to
    // be set again.
    onThemeChange(this, [this] { applyColors(); });
}

void SoftLineEdit::applyColors()
{
    QPalette p = palette();
    // The field's fill is painted beneath by paintEvent(); an opaque base could cover it and its
    // rounded corners.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, AppPalette::ink());
    p.setColor(QPalette::PlaceholderText, AppPalette::secondaryInk());
    p.setColor(QPalette::Highlight, platform::withOpacity(AppPalette::accent(), 0.35));
    p.setColor(QPalette::HighlightedText, AppPalette::ink());
    setPalette(p);
    update();
}

void SoftLineEdit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const QColor fill = AppPalette::canvas();
        paintRoundedFill(painter, box, 12, fill);
        if (hasFocus()) {
            painter.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5));
            painter.drawPath(roundedCardPath(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12));
        }
    }
    // Runs after the block above has destroyed its painter, because Qt allows one active painter
    // on a widget at a time and QLineEdit opens its own. Text, selection and caret land on top of
    // the fill.
    QLineEdit::paintEvent(event);
}

// The tint is called at each paint without a check, so it must hold a function.
ProgressTrack::ProgressTrack(ColorFn tint, QWidget* parent) : QWidget(parent), m_tint(std::move(tint))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
    repaintOnThemeChange(this);
}

void ProgressTrack::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    update();
}

void ProgressTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    paintCapsule(painter, track, platform::withOpacity(m_tint(), 0.18));
    if (m_fraction > 0) {
        QRectF filled = track;
        // A capsule narrower than its height would lose its round ends, so any progress above zero
        // shows at least a dot: 1% of a track 200 by 6 is 2 wide but is drawn 6 wide.
        filled.setWidth(std::max(track.height(), track.width() * m_fraction));
        paintCapsule(painter, filled, m_tint());
    }
}
