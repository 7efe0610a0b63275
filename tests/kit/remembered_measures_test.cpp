// Measures the kit remembers (by font, text and width) still follow a label's text and font.
#include <QApplication>
#include <gtest/gtest.h>

#include "kit/option_controls.h"
#include "kit/themed_widgets.h"

using platform::FontWeight;

TEST(KitRememberedMeasures, FontKeysAreQtsOwn)
{
    const QFont small = roundedTextFont(12, FontWeight::Bold);
    const QFont large = roundedTextFont(20, FontWeight::Bold);
    const QFont tracked = roundedTextFont(12, FontWeight::Bold, 1.0);
    QFont struck = small;
    struck.setStrikeOut(true);
    for (const QFont& font : {small, large, tracked, struck, small})
        EXPECT_EQ(rememberedFontKey(font), font.key()) << font.toString().toStdString();
    EXPECT_NE(rememberedFontKey(small), rememberedFontKey(struck));
}

TEST(KitRememberedMeasures, SwitchRowAndLabelHeightsFollowTextAndFont)
{
    const QString shortText = QStringLiteral("Show");
    const QString longText = QStringLiteral("Show this on the calendar and in the morning summary as well");
    SwitchRow row(shortText);
    row.setFont(roundedTextFont(12, FontWeight::Bold));
    const int oneLine = row.heightForWidth(160);
    row.setText(longText);
    const int wrapped = row.heightForWidth(160);
    EXPECT_GT(wrapped, oneLine);
    EXPECT_GT(row.heightForWidth(120), wrapped);
    row.setFont(roundedTextFont(20, FontWeight::Bold));
    EXPECT_GT(row.heightForWidth(160), wrapped);
    // Another row with the first text and font answers as the first did.
    SwitchRow twin(shortText);
    twin.setFont(roundedTextFont(12, FontWeight::Bold));
    EXPECT_EQ(twin.heightForWidth(160), oneLine);

    ThemedLabel label(shortText, roundedTextFont(12, FontWeight::Bold), [] { return QColor(Qt::black); }, true);
    const int labelLine = label.heightForWidth(120);
    label.setText(longText);
    const int labelWrapped = label.heightForWidth(120);
    EXPECT_GT(labelWrapped, labelLine);
    label.setFont(roundedTextFont(20, FontWeight::Bold));
    EXPECT_GT(label.heightForWidth(120), labelWrapped);
}
