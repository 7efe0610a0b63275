#pragma once
// The rounded type of the application (Quicksand) at the platform's sizes and weights.
#include <QFont>

namespace platform {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// The platform's text styles and their sizes in points.
enum class TextStyle { LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption, Caption2 };

// Size in points (one point is one device-independent pixel here).
double textStyleSize(TextStyle style);
FontWeight textStyleDefaultWeight(TextStyle style);

// Quicksand ships Light, Regular, Medium and Bold: the nine weights fold onto those four.
QFont::Weight qtWeight(FontWeight weight);

QFont roundedFont(double points, FontWeight weight = FontWeight::Regular);
QFont roundedFont(TextStyle style);
QFont roundedFont(TextStyle style, FontWeight weight);
// Plain digits of equal width for times and counters.
QFont monospacedDigitFont(double points, FontWeight weight = FontWeight::Regular);

QString roundedFamily();

}  // namespace platform
