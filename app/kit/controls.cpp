/*
 * Provides the theme-dependent colours of the controls, the contrast test that picks a readable
 * focus ring, and a slider with its own painting and its own accessibility interface. The slider
 * only stores its spoken words, number and step; SpokenSliderInterface reads them afresh at each
 * question and moves the slider through setValue. A factory installed by the first slider built
 * makes these interfaces.
 */
#include "kit/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

#include "catalog/app_theme.h"
#include "kit/shown_text_interface.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

namespace {

// Turns one sRGB channel in 0..1 into linear light: a straight line near black, a power curve
// above it.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

void applyDisabledLook(QPainter& painter, const QWidget& widget)
{
    if (!widget.isEnabled())
        painter.setOpacity(painter.opacity() * kDisabledOpacity);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the colours does not matter. Equal colours give 1, black against white gives
    // 1.05 / 0.05 = 21, and the added 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool colorsTooClose(const QColor& a, const QColor& b)
{
    return contrastRatio(a, b) < 1.6;
}

// A fill of alpha below 0.5 is judged as the bare card, any other as its mix with the card,
// because the ring must stand out against what is really seen.
QColor focusRingColor(const QColor& fill, const QColor& foreground)
{
    const QColor accent = AppPalette::accent();
    // A transparent fill shows the card behind it.
    const QColor seen = fill.alphaF() < 0.5 ? AppPalette::card() : platform::blend(AppPalette::card(), fill, fill.alphaF());
    return colorsTooClose(accent, seen) ? foreground : accent;
}

QColor sliderTrackColor()
{
    return AppPalette::isDarkMode() ? platform::grey(1.0, 0.24) : platform::withOpacity(AppPalette::ink(), 0.14);
}

QColor fieldBorderColor()
{
    return AppPalette::isDarkMode() ? platform::grey(1.0, 0.26) : platform::withOpacity(AppPalette::ink(), 0.2);
}

// The slider as assistive technology reads it: its number on the setting's scale and, once it
// has words for its value, those words as its value and its text, as a spin button.
class SpokenSliderInterface : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public ShownTextInterface {
public:
    explicit SpokenSliderInterface(ThemedSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    QAccessible::Role role() const override
    {
        // The role depends on the words at the moment of asking, so it can change during the
        // slider's life; interface_cast offers the text interface under the same condition and
        // must stay in step.
        return slider()->m_spokenWords.isEmpty() ? QAccessible::Slider : QAccessible::SpinBox;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the exact base is needed before the pointer becomes void*: with several base
        // classes each one lies at its own address, and the caller converts straight back to the
        // interface it asked for.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface && !slider()->m_spokenWords.isEmpty())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    using ShownTextInterface::text;
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return words();
        return QAccessibleWidget::text(t);
    }

    // Value
    QVariant currentValue() const override
    {
        const ThemedSlider* s = slider();
        // Without words a stored number is ignored and the position counts: position 13 with a
        // step of 5 answers 65.
        if (s->m_spokenWords.isEmpty())
            return s->value() * s->m_spokenStep;
        return s->m_spokenNumber.value_or(s->value() * s->m_spokenStep);
    }
    void setCurrentValue(const QVariant& value) override
    {
        // The reverse of currentValue: with a step of 5, 65 becomes position 13 and 63 (12.6)
        // rounds to 13 as well. QSlider limits the result to its range. The step must not be zero.
        slider()->setValue(int(std::lround(value.toDouble() / slider()->m_spokenStep)));
    }
    QVariant maximumValue() const override { return slider()->maximum() * slider()->m_spokenStep; }
    QVariant minimumValue() const override { return slider()->minimum() * slider()->m_spokenStep; }
    QVariant minimumStepSize() const override { return slider()->singleStep() * slider()->m_spokenStep; }

    QString shownText() const override { return words(); }

private:
    ThemedSlider* slider() const { return static_cast<ThemedSlider*>(widget()); }
    QString words() const
    {
        const ThemedSlider* s = slider();
        return s->m_spokenWords.isEmpty() ? QString::number(s->value() * s->m_spokenStep) : s->m_spokenWords;
    }
};

namespace {

QAccessibleInterface* spokenSliderFactory(const QString&, QObject* object)
{
    // ThemedSlider has no Q_OBJECT, so its class name reads as QSlider and only a dynamic_cast
    // tells it apart. The cast also fails while the QSlider base is still being constructed. Null
    // leaves the object to Qt's other factories.
    if (auto* slider = dynamic_cast<ThemedSlider*>(object))
        return new SpokenSliderInterface(slider);
    return nullptr;
}

}  // namespace

ThemedSlider::ThemedSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // The static's initialiser runs once per process, so further sliders do not install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&spokenSliderFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // An interface made while this was still a plain QSlider is dropped: the next question gets
    // the kit's.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(this);
        iface && !dynamic_cast<SpokenSliderInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    repaintOnThemeChange(this);
}

QSize ThemedSlider::sizeHint() const
{
    return {160, 28};
}

QSize ThemedSlider::minimumSizeHint() const
{
    return {60, 28};
}

void ThemedSlider::setSpokenValue(const QString& words, std::optional<double> number)
{
    // Nothing is announced here; the new values are found at the next question. Empty words turn
    // the control back into a plain slider for assistive technology.
    m_spokenWords = words;
    m_spokenNumber = number;
}

void ThemedSlider::setSpokenStep(double unit)
{
    m_spokenStep = unit;
}

void ThemedSlider::setTint(std::function<QColor()> tint)
{
    m_tint = std::move(tint);
    update();
}

void ThemedSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(p, *this);
    const double knob = 22;
    // Half the knob plus one pixel is kept free at both ends, so the knob is not cut off at the
    // minimum or maximum.
    const double left = knob / 2 + 1;
    const double right = width() - knob / 2 - 1;
    const double cy = height() / 2.0;
    // At least 1, so that a slider whose minimum equals its maximum does not divide by zero.
    const int span = std::max(1, maximum() - minimum());
    // sliderPosition() follows the knob during a drag even when tracking is off and value() lags
    // behind. For a range of 0 to 20 at position 13 in a width of 160, the fraction is 0.65 and x
    // is 12 + 136 * 0.65 = 100.4.
    const double fraction = std::clamp(double(sliderPosition() - minimum()) / span, 0.0, 1.0);
    const double x = left + (right - left) * fraction;

    const QRectF track(left, cy - 2, right - left, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(sliderTrackColor());
    p.drawRoundedRect(track, 2, 2);
    p.setBrush(m_tint ? m_tint() : AppPalette::accent());
    p.drawRoundedRect(QRectF(left, cy - 2, x - left, 4), 2, 2);

    const QRectF knobRect(x - knob / 2, cy - knob / 2, knob, knob);
    // A soft edge so the white knob stands off a white card.
    p.setBrush(platform::grey(0, AppPalette::isDarkMode() ? 0.45 : 0.16));
    // Drawn before the knob, slightly larger and one pixel lower, so only a thin rim of it stays
    // visible.
    p.drawEllipse(knobRect.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(isSliderDown() ? platform::grey(0.93) : QColor(Qt::white));
    p.drawEllipse(knobRect);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(AppPalette::accent(), 2));
        p.drawEllipse(knobRect.adjusted(-2.5, -2.5, 2.5, 2.5));
    }
}

QColor cardOutlineColor()
{
    return AppPalette::isDarkMode() ? platform::grey(1.0, 0.14) : platform::withOpacity(AppPalette::accent(), 0.19);
}
