/*
 * The card's rectangles are measured with these fonts and its text is drawn with them, so changing
 * a size, weight or letter spacing here moves the layout together with the look.
 */
#pragma once
// The option card's type, shared by its layout and its painting.
#include <QFont>

#include "platform/ui/fonts.h"

inline QFont optionCardTitleFont()
{
    QFont f = platform::roundedFont(10, platform::FontWeight::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}
inline QFont optionCardSummaryFont() { return platform::roundedFont(13, platform::FontWeight::Semibold); }
inline QFont optionCardMatchLabelFont()
{
    QFont f = platform::roundedFont(8, platform::FontWeight::Bold);
    // Absolute spacing is added per letter and counts in the measured width.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    return f;
}
inline QFont optionCardMatchValueFont() { return platform::roundedFont(17, platform::FontWeight::Bold); }
inline QFont optionCardCodeFont() { return platform::roundedFont(12, platform::FontWeight::Bold); }
inline QFont optionCardSectionFont() { return platform::roundedFont(11, platform::FontWeight::Semibold); }
