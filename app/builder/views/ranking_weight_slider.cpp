/*
 * Shows one weight as text and slider position, and writes slider moves back through a pair of
 * bound functions. The widget keeps no copy of the weight: a move calls the setter, then the
 * refresh reads the getter again and updates the text, the spoken value and the slider from it.
 * The same refresh serves changes made elsewhere, and it moves the slider with signals blocked so
 * that reading never turns into writing.
 */
#include "builder/views/ranking_weight_slider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/views/ranking_controls_logic.h"
#include "kit/controls.h"
#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

RankingWeightSlider::RankingWeightSlider(const QString& title, const QString& detail, const QString& icon,
                                         std::function<double()> value, std::function<void(double)> setValue,
                                         bool isEnabled, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_setValue(std::move(setValue))
{
    setObjectName(QStringLiteral("rankingWeightSlider"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SymbolBadge(icon, 15, &AppPalette::accent, QSize(38, 38), SymbolBadge::Shape::Circle,
                                      [] { return platform::withOpacity(AppPalette::accent(), 0.1); }),
                      0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(title, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink));
    texts->addWidget(new ThemedLabel(detail, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true));
    header->addLayout(texts, 1);
    header->setAlignment(texts, Qt::AlignVCenter);
    m_valueText = new ThemedLabel(QString(), platform::monospacedDigitFont(13, FontWeight::Bold), &AppPalette::accent);
    m_valueText->setObjectName(QStringLiteral("weightValue"));
    header->addWidget(m_valueText, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_slider = new ThemedSlider;
    m_slider->setObjectName(QStringLiteral("weightSlider"));
    // Steps of one (0…20) so that it can only land on multiples of 5; a screen reader hears the
    // weight itself ("60 percent emphasis", 60 of 0…100), not the step.
    m_slider->setSpokenStep(5);
    m_slider->setRange(0, 20);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(2);
    m_slider->setAccessibleName(title);
    stack->addWidget(m_slider);
    // The value is read back after the write, so if the setter stores something else or refuses
    // the change, the slider and text follow what is stored and not what was dragged.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        if (m_setValue)
            m_setValue(weightForSliderStep(step));
        refresh();
    });

    setEnabled(isEnabled);
    // The first refresh must come after the label and the slider exist, because it uses both
    // without a check.
    refresh();
    applyColors();
    onThemeChange(this, [this] { applyColors(); });
}

// A missing getter counts as a weight of 0. The text keeps the stored weight rounded to a whole
// number, so 62.5 reads 63% while the slider stands at step 13, which is 65.
void RankingWeightSlider::refresh()
{
    const double value = m_value ? m_value() : 0.0;
    m_valueText->setText(weightPercentText(value));
    const auto shown = shownWeight(value);
    m_slider->setSpokenValue(weightAccessibilityValue(value), shown ? std::optional<double>(double(*shown)) : std::nullopt);
    const int step = weightSliderStep(value);
    // A stored weight between steps (62.5) stays as stored until the slider is moved.
    if (m_slider->value() != step) {
        // Without the blocker this call would run the slot above and overwrite a stored 62.5 with
        // 65 just by showing it.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(step);
    }
}

void RankingWeightSlider::applyColors()
{
    m_slider->update();
}
