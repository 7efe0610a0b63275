// Measures the kit remembers (by font, text and width) still follow a label's text and font.
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kit/option_controls.h"
#include "kit/painted_text.h"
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

// Wrapped heights taken from what was measured before (the same width, or a narrower one the text
// fitted whole in one line) are the heights a fresh measure gives: compared with the same texts
// measured off the main thread, where nothing is remembered. The widths rise around each text's
// one-line width (narrowing too, under another line limit).
TEST(KitRememberedMeasures, WrappedTextHeightsAsMeasuredAfresh)
{
    const QString texts[] = {
        QStringLiteral("Lab report"),
        QStringLiteral("ANTH 044  \u2022  TASK"),
        QStringLiteral("read problem report \u65e5\u672c\u8a9e"),
        QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis"),
        QStringLiteral("trailing space "),
        QStringLiteral("two\u2028lines"),
        QStringLiteral("chapter chapter chapter \u00dcbung r\u00e9sum\u00e9 lab report read \u65e5\u672c\u8a9e read"),
    };
    const QFont fonts[] = {roundedTextFont(17, FontWeight::Bold), roundedTextFont(10, FontWeight::Bold, 1.1),
                           roundedTextFont(12, FontWeight::Medium)};
    struct Measure {
        QString text;
        QFont font;
        double width;
        int maxLines;
    };
    QList<Measure> measures;
    for (const QString& text : texts)
        for (const QFont& font : fonts) {
            const double natural = QFontMetricsF(font).horizontalAdvance(text);
            QList<double> widths{natural / 3, natural - 1, natural - 0.25, natural, natural + 0.25, natural + 1,
                                 natural + 40, natural * 3};
            for (const int maxLines : {0, 2})
                for (const double width : std::as_const(widths))
                    measures.append({text, font, width, maxLines});
            // And narrowing, with a line limit of its own.
            std::reverse(widths.begin(), widths.end());
            for (const double width : std::as_const(widths))
                measures.append({text, font, width, 3});
        }
    QList<double> fresh;
    QThread* worker = QThread::create([&] {
        for (const Measure& m : std::as_const(measures))
            fresh.append(wrappedTextHeight(m.text, m.font, m.width, m.maxLines));
    });
    worker->start();
    worker->wait();
    delete worker;
    ASSERT_EQ(fresh.size(), measures.size());
    for (qsizetype i = 0; i < measures.size(); ++i) {
        const Measure& m = measures[i];
        EXPECT_EQ(wrappedTextHeight(m.text, m.font, m.width, m.maxLines), fresh[i])
            << m.text.toStdString() << " at " << m.width << " in " << m.font.toString().toStdString();
    }
}

// A text laid out once draws, every time, what paintWrappedText draws (a line limit's elided last
// line included), and knows when it no longer is the text asked for.
TEST(KitRememberedMeasures, KeptWrappedTextDrawsAsPaintedAfresh)
{
    const QFont font = roundedTextFont(17, FontWeight::Bold);
    const QString text = QStringLiteral("read set draft r\u00e9sum\u00e9 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
                                        "\u65e5\u672c\u8a9e\u306e\u5bbf\u984c chapter lab report");
    const auto image = [](const std::function<void(QPainter&)>& paint) {
        QImage out(220, 160, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::white);
        QPainter p(&out);
        paint(p);
        return out;
    };
    for (const int maxLines : {0, 2}) {
        const WrappedText kept(text, font, 120, maxLines);
        const QImage fresh = image([&](QPainter& p) {
            EXPECT_EQ(paintWrappedText(p, QPointF(4, 6), 120, text, font, Qt::black, maxLines), kept.height());
        });
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(image([&](QPainter& p) { kept.paint(p, QPointF(4, 6), Qt::black); }), fresh) << maxLines;
        EXPECT_EQ(kept.height(), wrappedTextHeight(text, font, 120, maxLines));
        EXPECT_TRUE(kept.isFor(text, font, 120, maxLines));
        EXPECT_FALSE(kept.isFor(text, font, 121, maxLines));
        EXPECT_FALSE(kept.isFor(text + u'!', font, 120, maxLines));
        EXPECT_FALSE(kept.isFor(text, roundedTextFont(17, FontWeight::Medium), 120, maxLines));
        EXPECT_FALSE(kept.isFor(text, font, 120, maxLines + 1));
    }
}
