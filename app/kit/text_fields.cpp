#include "kit/text_fields.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

namespace {

class FocusFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && QAccessible::isActive()) {
            auto* field = static_cast<QWidget*>(watched);
            // The field has the focus already (Qt sets it before telling the widget).
            if (field->hasFocus()) {
                QAccessibleEvent focus(field, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
        }
        return false;
    }
};

}  // namespace

void tellFocusBeforeCaret(QLineEdit* field)
{
    if (field->property("tamberFocusFirst").toBool())
        return;
    field->setProperty("tamberFocusFirst", true);
    field->installEventFilter(new FocusFirst(field));
}

SoftTextField::SoftTextField(const QString& placeholder, const QFont& font, double cornerRadius, int padding,
    const QString& suffix, const QFont& suffixFont, QWidget* parent)
    : RoundedPanel(
        cornerRadius, [] { return AppPalette::softTint(); }, parent)
    , m_edit(new QLineEdit(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(8);
    m_edit->setFrame(false);
    m_edit->setFont(font);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    tellFocusBeforeCaret(m_edit);
    row->addWidget(m_edit, 1);
    if (!suffix.isEmpty()) {
        m_suffix = new ThemedLabel(
            suffix, suffixFont, [] { return AppPalette::secondaryInk(); }, false, this);
        row->addWidget(m_suffix);
    }
    applyColors();
    onThemeChange(this, [this] { applyColors(); });
}

void SoftTextField::applyColors()
{
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, AppPalette::ink());
    pal.setColor(QPalette::PlaceholderText, platform::withOpacity(AppPalette::secondaryInk(), 0.7));
    pal.setColor(QPalette::Highlight, platform::withOpacity(AppPalette::accent(), 0.35));
    pal.setColor(QPalette::HighlightedText, AppPalette::ink());
    m_edit->setPalette(pal);
    update();
}

TextButton::TextButton(const QString& text, const QFont& font, ColorFn color, QWidget* parent)
    : KitButton(parent)
    , m_font(font)
    , m_color(std::move(color))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    repaintOnThemeChange(this);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return { fm.horizontalAdvance(text()) + 16, fm.height() + 12 };
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = m_color();
    if (!isEnabled())
        ink = platform::withOpacity(AppPalette::secondaryInk(), 0.45);
    else if (isDown())
        ink = platform::withOpacity(ink, 0.6);
    if (hasFocus()) {
        p.setPen(QPen(platform::withOpacity(ink, 0.5), 1.5));
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6));
    }
    p.setFont(m_font);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}
