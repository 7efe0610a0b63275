/*
 * Builds and paints form controls whose painted colours are read at each repaint, so a theme
 * change needs little more than an update; the search field keeps its colours in a palette and has
 * them set again. A card button paints nothing itself: its face shows the content, and an overlay
 * on top reads the button's pressed and focused state. In the search bar, the field's text drives
 * the clear button's visibility and the outgoing signal. The hand-painted text buttons use the
 * same gaps and symbol boxes in their size hints and their painting, so those numbers must change
 * together.
 */
#include "kit/form_controls.h"
#include "kit/menu_text.h"
#include "kit/text_fields.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

#include <cmath>

#include "catalog/app_theme.h"
#include "kit/kit_button.h"
#include "kit/focus_order.h"
#include "kit/live_status.h"
#include "kit/painting.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

// CardButton

namespace {

// Lies over the face: tints it while pressed and outlines it while the button has focus.
class CardButtonOverlay : public QWidget {
public:
    // The overlay is a child of the button it reads, so the two go away together and m_button
    // needs no guard.
    explicit CardButtonOverlay(CardButton* button) : QWidget(button), m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_button->isDown() && !m_button->hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Cuts the face down to the card proper: a 200 by 100 button with an inset of 10 on every
        // side leaves 180 by 80. The further step of 1 makes room for the ring, whose pen is 2
        // wide and centred on the path, so its outer edge meets the card's edge.
        const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(m_button->outlineInset()));
        const QPainterPath path = roundedCardPath(card.adjusted(1, 1, -1, -1), m_button->cornerRadius());
        if (m_button->isDown())
            p.fillPath(path, platform::withOpacity(AppPalette::ink(), 0.06));
        if (m_button->hasFocus()) {
            p.setPen(QPen(AppPalette::accent(), 2));
            p.drawPath(path);
        }
    }

private:
    CardButton* m_button;
};

}  // namespace

CardButton::CardButton(QWidget* face, double cornerRadius, QWidget* parent)
    : KitButton(parent), m_face(face), m_corner(cornerRadius)
{
    // From here the button owns the face and deletes it with itself. The face must not be null, as
    // the size methods ask it without checking.
    m_face->setParent(this);
    // The face only shows; presses go to the button.
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Texts on the face keep the page's roles (a button would make them button text).
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    m_overlay = new CardButtonOverlay(this);
    m_overlay->raise();
    // The overlay looks at isDown() only while painting, so it needs a repaint at both ends of a
    // press. The empty qOverload picks the update() that takes no arguments.
    connect(this, &QAbstractButton::pressed, m_overlay, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, m_overlay, qOverload<>(&QWidget::update));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), so a face with wrapping text can grow taller as the
    // button gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes the height that belongs to the preferred width, not the hint's own height: a face hinting
// 300 by 80 that needs 96 at width 300 gives 300 by 96.
QSize CardButton::sizeHint() const
{
    const QSize hint = m_face->sizeHint();
    return {hint.width(), heightForWidth(hint.width())};
}

QSize CardButton::minimumSizeHint() const
{
    return m_face->minimumSizeHint();
}

bool CardButton::hasHeightForWidth() const
{
    return true;
}

// Asks the face, then the face's layout (whose total includes its margins). If neither ties height
// to width, the hinted height is returned for every width.
int CardButton::heightForWidth(int width) const
{
    if (m_face->hasHeightForWidth())
        return m_face->heightForWidth(width);
    if (m_face->layout() && m_face->layout()->hasHeightForWidth())
        return m_face->layout()->totalHeightForWidth(width);
    return m_face->sizeHint().height();
}

// Moves only the tint and the ring; the face still fills the whole button.
void CardButton::setOutlineInset(QMargins inset)
{
    m_inset = inset;
    m_overlay->update();
}

void CardButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_face->setGeometry(rect());
    m_overlay->setGeometry(rect());
}

// The focus belongs to the button, so the overlay gets no focus event of its own and has to be
// told to draw the ring; focusOutEvent has it removed the same way.
void CardButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_overlay->update();
}

void CardButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_overlay->update();
}

void CardButton::paintEvent(QPaintEvent*)
{
    // The face and the overlay draw everything.
}

// SearchBar

namespace {

class ClearButton : public KitButton {
public:
    explicit ClearButton(QWidget* parent) : KitButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // With TabFocus alone a mouse click does not bring the focus here, so hasFocus() in the
        // bar's click handler tells whether the keyboard had reached the button.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.setOpacity(0.6);
        paintSymbol(p, QStringLiteral("xmark.circle.fill"), rect(), symbolPointsBesideText(15), AppPalette::secondaryInk());
    }
};

}  // namespace

SearchBar::SearchBar(const QString& placeholder, double fontPoints, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 0, 15, 0);
    row->setSpacing(10);
    auto* magnifier = new SymbolBadge(QStringLiteral("magnifyingglass"), symbolPointsBesideText(fontPoints),
                                      &AppPalette::secondaryInk, QSize(20, 20));
    m_field = new QLineEdit;
    // Before anything asks for the field's accessible interface (setting its name does).
    tellFocusBeforeCaret(m_field);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(placeholder);
    m_field->setFrame(false);
    m_field->setFont(roundedTextFont(fontPoints, FontWeight::Medium));
    m_clear = new ClearButton(this);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAccessibleName(tr("Clear search"));
    // An explicit hide survives the bar being shown, so the button stays away until the first text
    // arrives.
    m_clear->hide();
    // The row has to be filled before orderAsLaidOut(), which reads the order from the layout. The
    // hidden clear button is still ordered, because that code goes by focus policy and not by
    // visibility.
    row->addWidget(magnifier);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    // Made first, the clear button would be read and reached before the field it clears.
    FocusOrder::orderAsLaidOut(this);
    // Typing, setText() and clear() all come through here. The Tab order is set only on the step
    // from empty to filled: typing "ab" sets it at "a" and skips it at "b", when the button is no
    // longer hidden.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Right after the field in the Tab order, wherever the bar's screen has put its stops.
        if (!text.isEmpty() && m_clear->isHidden())
            QWidget::setTabOrder(m_field, m_clear);
        // Done before the signal goes out, so listeners find the button already matching the text.
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    // A click keeps the keyboard focus where it is. From the keyboard the button hides under the
    // focus: the field it emptied takes it, and says what happened.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // Before the button hides, which would hand the focus on to whatever Qt finds next.
        if (m_clear->hasFocus())
            focusWithResult(m_field, tr("Search cleared"));
        // This emits textChanged with an empty text, and the handler above then hides the button
        // and informs the bar's listeners.
        m_field->clear();
    });
    applyColors();
    onThemeChange(this, [this] {
        applyColors();
        update();
    });
}

QString SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(const QString& text)
{
    m_field->setText(text);
}

// A palette stores colour values, so this must run again after each theme change. The transparent
// base lets the card painted by the bar show through the field.
void SearchBar::applyColors()
{
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, AppPalette::ink());
    pal.setColor(QPalette::PlaceholderText, AppPalette::secondaryInk());
    pal.setColor(QPalette::Highlight, AppPalette::accent());
    m_field->setPalette(pal);
}

void SearchBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(p, QRectF(rect()), 17, AppPalette::card());
}

// WideActionButton

WideActionButton::WideActionButton(const QString& text, const QString& trailingSymbol,
                                   std::function<QColor(bool)> textColor, std::function<QColor(bool)> fill,
                                   QWidget* parent)
    : KitButton(parent), m_symbol(trailingSymbol), m_textColor(std::move(textColor)), m_fill(std::move(fill))
{
    setText(text);
    setFont(roundedTextFont(16, FontWeight::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Text, a gap of 10, a symbol box of 20 and 40 of side room: a text 100 wide gives 170.
QSize WideActionButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text()) + 10 + 20 + 40)), int(std::ceil(fm.height() + 34))};
}

QSize WideActionButton::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void WideActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // Both colour functions are called without a check, so neither may be empty.
    QColor fill = m_fill(enabled);
    if (isDown())
        fill = platform::withOpacity(fill, 0.8);
    p.fillPath(roundedCardPath(rect(), 18), fill);
    const QColor ink = m_textColor(enabled);
    // The ring runs 2 inside the edge, so its radius is 16 against the fill's 18, which keeps the
    // corners parallel.
    if (hasFocus()) {
        p.setPen(QPen(platform::withOpacity(ink, 0.6), 1.5));
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(2, 2, -2, -2), 16));
    }
    const QFontMetricsF fm(font());
    const double symbolBox = 20;
    // Text and symbol are centred as one group. At width 200 a text of 99 gets 100, so x is 35 and
    // the symbol starts at 145. At the minimum width of 120 the text is held to 66 and elided if
    // longer, leaving 12 free on each side.
    const double textWidth = std::min(fm.horizontalAdvance(text()) + 1, width() - symbolBox - 10 - 24.0);
    const double x = (width() - (textWidth + 10 + symbolBox)) / 2;
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textWidth));
    paintSymbol(p, m_symbol, QRectF(x + textWidth + 10, 0, symbolBox, height()), symbolPointsBesideText(16), ink);
}

// BackTitleBar

BackTitleBar::BackTitleBar(const QString& title, const QString& backAccessibleName, std::function<void()> onBack,
                           QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* back = new CircleSymbolButton(QStringLiteral("chevron.left"), 16, &AppPalette::ink, &AppPalette::card, 42);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(backAccessibleName);
    // The callback lives in the connection. An empty one makes the click do nothing, where calling
    // it would throw.
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    m_back = back;
    auto* label = new ThemedLabel(title, roundedTextFont(18, FontWeight::Bold), &AppPalette::ink);
    label->setAlignment(Qt::AlignCenter);
    auto* placeholder = new QWidget;
    // Has to match the back button's 42: at 30 the title would sit 6 to the right of centre.
    placeholder->setFixedSize(42, 42);
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(placeholder);
}

// CapsuleMenuButton

CapsuleMenuButton::CapsuleMenuButton(ColorFn textColor, ColorFn fill, QWidget* parent)
    : KitButton(parent), m_textColor(std::move(textColor)), m_fill(std::move(fill))
{
    setFont(roundedTextFont(11, FontWeight::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The size hint is the upper limit; in a tight row the button may shrink to minimumSizeHint()
    // and elide its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The menu is looked up at click time, so it can be set or replaced later; without one a click
    // does nothing. Since the button does not own it, it must outlive its use here or be reset to
    // null.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_menu)
            popUpMenuBelow(m_menu, this);
    });
    repaintOnThemeChange(this);
}

void CapsuleMenuButton::setColors(ColorFn textColor, ColorFn fill)
{
    m_textColor = std::move(textColor);
    m_fill = std::move(fill);
    update();
}

QSize CapsuleMenuButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text()) + 1 + 5 + 12 + 20)), int(std::ceil(fm.height() + 18))};
}

// Leaves room for an ellipsis beside the chevron, the least an elided text needs.
QSize CapsuleMenuButton::minimumSizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")) + 5 + 12 + 20)), sizeHint().height()};
}

void CapsuleMenuButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.7);
    paintCapsule(p, QRectF(rect()), m_fill());
    const QColor ink = m_textColor();
    const QFontMetricsF fm(font());
    const double chevron = 12;
    // Below a width of 37 the room left for text turns negative (30 gives -7), so it is held at 0.
    const double textWidth = std::max(0.0, std::min(fm.horizontalAdvance(text()) + 1, width() - 20 - 5 - chevron));
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRectF(10, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textWidth));
    paintSymbol(p, QStringLiteral("chevron.down"), QRectF(10 + textWidth + 5, 0, chevron, height()),
                symbolPointsBesideText(11), ink);
    if (hasFocus()) {
        // Undoes the pressed state's 0.7, so the ring keeps its full strength during a press.
        p.setOpacity(1);
        p.setPen(QPen(AppPalette::accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        // Half the height of the inset rectangle, which keeps the ends round: a height of 32 gives
        // a ring 30 high with radius 15.
        const double r = height() / 2.0 - 1;
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }
}

QScrollArea* makePageScrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content, which must not be null.
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on
    return scroll;
}
