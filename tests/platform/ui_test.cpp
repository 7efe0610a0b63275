/*
 * Pins the values that the UI helpers for fonts, colours, motion and links give for chosen inputs.
 * The tests are independent, except that the link test swaps a process-wide opener and has to put
 * the old one back.
 */
#include <QFontInfo>
#include <gtest/gtest.h>

#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"
#include "platform/ui/link_opener.h"
#include "platform/ui/motion.h"

using namespace platform;

TEST(Fonts, RoundedFamilyResolvesWithFoldedWeights)
{
    const QFont body = roundedFont(TextStyle::Body);
    EXPECT_EQ(QFontInfo(body).family(), QStringLiteral("Quicksand"));
    EXPECT_EQ(body.pixelSize(), 17);
    EXPECT_EQ(roundedFont(TextStyle::Headline).weight(), QFont::Bold);  // semibold folds onto Bold
    // Six requested weights land on four: UltraLight shares Light, and Semibold and Black share
    // Bold.
    const struct { FontWeight in; QFont::Weight out; } rows[] = {
        {FontWeight::UltraLight, QFont::Light}, {FontWeight::Light, QFont::Light},
        {FontWeight::Regular, QFont::Normal},   {FontWeight::Medium, QFont::Medium},
        {FontWeight::Semibold, QFont::Bold},    {FontWeight::Black, QFont::Bold},
    };
    for (const auto& row : rows)
        EXPECT_EQ(qtWeight(row.in), row.out);
}

TEST(Colors, OpacityAndBlend)
{
    const QColor c = srgb(0.2, 0.4, 0.6, 0.5);
    // The opacity multiplies the alpha already there, 0.5 × 0.5 = 0.25, instead of replacing it.
    EXPECT_NEAR(withOpacity(c, 0.5).alphaF(), 0.25, 1e-3);
    EXPECT_EQ(blend(Qt::black, Qt::white, 0.0), QColor(Qt::black));
    EXPECT_EQ(blend(Qt::black, Qt::white, 2.0), QColor(Qt::white));  // clamped
}

TEST(Motion, SpringsSettleNearTheirResponse)
{
    // A response of 0.36 s must give a duration above 360 ms but below 600 ms.
    const Motion swipe = springMotion(0.36, 0.85);
    EXPECT_GT(swipe.durationMs, 360);
    EXPECT_LT(swipe.durationMs, 600);
    EXPECT_EQ(easeInOutMotion(0.22).durationMs, 220);
    EXPECT_EQ(easeInOutMotion(0.22).curve.type(), QEasingCurve::InOutQuad);
}

TEST(LinkOpener, OpensOnlyWebLinksThroughTheInstalledOpener)
{
    QList<QUrl> opened;
    // This opener accepts whatever it gets, so a false result below is openLink's own refusal, and
    // the single recorded URL shows that refused links never got here. It refers to the local
    // list, hence the restore before the test returns.
    const LinkOpener previous = setLinkOpener([&](const QUrl& url) { opened << url; return true; });
    EXPECT_TRUE(openLink(QUrl(QStringLiteral("https://www.orvane.edu/course-schedule/"))));
    EXPECT_FALSE(openLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(openLink(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_EQ(opened.size(), 1);
    setLinkOpener(previous);
}
