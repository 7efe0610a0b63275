/*
 * Paints a settings card, switch and divider by hand, and assembles rows and labels from kit
 * widgets. Colours come from the theme while painting, so no widget here stores a resolved colour.
 * The card's shadow description drives three things at once: the room below the card, the layout
 * margin that keeps content out of that room, and the painting. In a row, a user's click travels
 * from the switch through its clicked signal to the row's toggled signal, while values set from
 * code stop at the switch.
 */
#include "kit/settings_kit.h"

#include <QPainter>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

// SettingsCard

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent)
{
    m_body = new QVBoxLayout(this);
    // The bottom margin adds the shadow's room to the inset, so the content ends 18 points above
    // the card's painted edge and not in the shadow.
    m_body->setContentsMargins(kInset, kInset, kInset, shadowRoom() + kInset);
    m_body->setSpacing(16);
    repaintOnThemeChange(this);
}

CardShadow SettingsCard::shadow()
{
    return CardShadow{platform::srgb(0, 0, 0, 0.05), 18.0, QPointF(0, 8)};
}

int SettingsCard::shadowRoom()
{
    // Rounded up, so that a fractional shadow margin still gets a whole pixel. Being derived from
    // shadow(), it follows any change to the blur or offset.
    return qCeil(cardShadowMargins(shadow()).bottom());
}

QRectF SettingsCard::cardRect() const
{
    return QRectF(rect()).adjusted(0, 0, 0, -shadowRoom());
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // The shadow goes first: the card's fill then covers the part that lies beneath it.
    paintCardShadow(p, card, kCornerRadius, shadow());
    p.fillPath(roundedCardPath(card, kCornerRadius), AppPalette::card());
}

// ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : KitButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setTint(ColorFn tint)
{
    m_tint = std::move(tint);
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(p, *this);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor fill = isChecked() ? (m_tint ? m_tint() : AppPalette::accent()) : sliderTrackColor();
    paintCapsule(p, track, fill);
    // The knob keeps 2 points from the track's edge. At 51 × 31 the track is 49 × 29 starting at
    // 1, so the knob is 25 wide and sits at x = 3 when off and at 50 - 2 - 25 = 23 when on.
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    // The knob's shadow is the same disc one point lower, drawn first so that just its lower rim
    // shows under the white one.
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(focusRingColor(fill, Qt::white), 2));
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), track.height() / 2, track.height() / 2);
    }
}

// ToggleRow

ToggleRow::ToggleRow(const QString& title, const QString& detail, bool checked, const QString& symbol,
                     double symbolPoints, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    if (!symbol.isEmpty()) {
        // The tile's fill is a function, so the 11 % accent is worked out anew when the tile
        // paints and follows the theme.
        auto* tile = new SymbolBadge(symbol, symbolPoints, &AppPalette::accent, QSize(46, 46),
                                     SymbolBadge::Shape::RoundedSquare, [] {
                                         QColor c = AppPalette::accent();
                                         c.setAlphaF(0.11);
                                         return c;
                                     }, 14);
        tile->setFixedSize(46, 46);
        row->addWidget(tile, 0, Qt::AlignVCenter);
        m_tile = tile;
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleLabel = new ThemedLabel(title, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true);
    texts->addWidget(titleLabel);
    m_detail = new ThemedLabel(detail, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    // Only once it has a parent: shown before, it would open as a window of its own for a moment
    // and take the keyboard from the planner's.
    m_detail->setHidden(detail.isEmpty());
    m_switch = new ToggleSwitch;
    m_switch->setChecked(checked);
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // clicked, not toggled: only the user's changes are reported.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { emit toggled(on); });
}

void ToggleRow::setDetail(const QString& detail)
{
    m_detail->setText(detail);
    // An empty detail is hidden rather than left blank, so the layout gives it neither a line nor
    // spacing and the title stays centred beside the switch.
    m_detail->setVisible(!detail.isEmpty());
}

void ToggleRow::showChecked(bool checked)
{
    // setChecked emits the button's own toggled signal but not clicked, which is the one the row
    // forwards, so nothing is reported.
    m_switch->setChecked(checked);
}

// Labels

ThemedLabel* makeKicker(const QString& text, QWidget* parent)
{
    return new ThemedLabel(text, roundedTextFont(11, FontWeight::Bold, 1.4), &AppPalette::secondaryInk, false, parent);
}

ThemedLabel* makeGroupHeading(const QString& text, QWidget* parent)
{
    return new ThemedLabel(text, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true, parent);
}

// SettingsDivider

QColor settingsDividerColor(double darkOpacity)
{
    // The opacity passed in counts in dark mode alone; light mode has its fixed accent tint.
    if (AppPalette::isDarkMode())
        return platform::srgb(1, 1, 1, darkOpacity);
    QColor accent = AppPalette::accent();
    accent.setAlphaF(0.19);
    return accent;
}

SettingsDivider::SettingsDivider(double darkOpacity, QWidget* parent) : QWidget(parent), m_darkOpacity(darkOpacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), settingsDividerColor(m_darkOpacity));
}
