/*
 * Builds the application's fonts from a text style or a point size. A style is first turned into a
 * size and a weight, and each builder ends in the roundedFont overload that takes points, so
 * family, rounding and weight folding are decided there.
 */
#include "platform/ui/fonts.h"

#include <QFontDatabase>

namespace platform {

double textStyleSize(TextStyle style)
{
    switch (style) {
    case TextStyle::LargeTitle: return 34;
    case TextStyle::Title: return 28;
    case TextStyle::Title2: return 22;
    case TextStyle::Title3: return 20;
    case TextStyle::Headline: return 17;
    case TextStyle::Body: return 17;
    case TextStyle::Callout: return 16;
    case TextStyle::Subheadline: return 15;
    case TextStyle::Footnote: return 13;
    case TextStyle::Caption: return 12;
    case TextStyle::Caption2: return 11;
    }
    return 17;
}

FontWeight textStyleDefaultWeight(TextStyle style)
{
    // Headline and Body are both 17 points, so weight alone tells them apart: Semibold becomes
    // QFont::Bold in qtWeight.
    return style == TextStyle::Headline ? FontWeight::Semibold : FontWeight::Regular;
}

QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::UltraLight:
    case FontWeight::Thin:
    case FontWeight::Light: return QFont::Light;
    case FontWeight::Regular: return QFont::Normal;
    case FontWeight::Medium: return QFont::Medium;
    case FontWeight::Semibold:
    case FontWeight::Bold:
    case FontWeight::Heavy:
    case FontWeight::Black: return QFont::Bold;
    }
    // Reached only by a value outside the enum, since the switch names each enumerator.
    return QFont::Normal;
}

QString roundedFamily()
{
    return QStringLiteral("Quicksand");
}

QFont roundedFont(double points, FontWeight weight)
{
    QFont f(roundedFamily());
    f.setStyleHint(QFont::SansSerif);
    // Qt rejects a pixel size of zero or less, so 0.4, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(qtWeight(weight));
    return f;
}

QFont roundedFont(TextStyle style)
{
    return roundedFont(textStyleSize(style), textStyleDefaultWeight(style));
}

QFont roundedFont(TextStyle style, FontWeight weight)
{
    return roundedFont(textStyleSize(style), weight);
}

QFont monospacedDigitFont(double points, FontWeight weight)
{
    // Quicksand's digits are proportional; a monospaced fallback keeps counters from jittering.
    QFont f = roundedFont(points, weight);
    f.setStyleHint(QFont::Monospace);
    return f;
}

}  // namespace platform
