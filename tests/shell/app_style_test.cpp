// The application's style draws exactly what Fusion draws, including the icon it reads late.
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>

#include "shell/app_style.h"

// Creates the application's style and a plain Fusion style side by side and asks both for the same
// icon, once for a left-to-right menu bar and once for a right-to-left one. Each pair must agree
// in its sizes, in its pixmaps and when painted into an image.
TEST(AppStyle, MenuBarOverflowIconIsFusionsAtEverySizeAndDirection)
{
    const std::unique_ptr<QStyle> app(makeAppStyle());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenuBar leftToRight;
    QMenuBar rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    for (QMenuBar* bar : {&leftToRight, &rightToLeft}) {
        // No style option is passed, so the bar is the only argument that carries a direction.
        const QIcon ours = app->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, bar);
        const QIcon theirs = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, bar);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        for (const int side : {8, 12, 16, 32}) {
            for (const qreal scale : {1.0, 2.0}) {
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                    SCOPED_TRACE(testing::Message() << bar->layoutDirection() << " " << side << " " << scale << " " << mode);
                    // The size is in logical pixels: side 16 at scale 2.0 asks for up to 32 by 32
                    // device pixels.
                    const QImage a = ours.pixmap(QSize(side, side), scale, mode).toImage();
                    const QImage b = theirs.pixmap(QSize(side, side), scale, mode).toImage();
                    // Two null images compare equal, so the comparison below would pass with
                    // nothing drawn.
                    ASSERT_FALSE(b.isNull());
                    EXPECT_EQ(a, b);
                    EXPECT_EQ(ours.actualSize(QSize(side, side), mode), theirs.actualSize(QSize(side, side), mode));
                }
            }
        }
        // Painted into a button-sized box, as the overflow button does.
        QImage painted[2];
        int k = 0;
        for (const QIcon* icon : {&ours, &theirs}) {
            QImage& image = painted[k++];
            image = QImage(20, 20, QImage::Format_ARGB32_Premultiplied);
            // A new QImage's pixels are uninitialised; unfilled, they would make the comparison
            // random.
            image.fill(Qt::transparent);
            QPainter p(&image);
            // The 2-pixel margin (2 + 16 + 2 = 20) also catches drawing outside the rectangle.
            icon->paint(&p, QRect(2, 2, 16, 16));
        }
        EXPECT_EQ(painted[0], painted[1]);
    }
    // Other icons are the base style's own.
    EXPECT_EQ(app->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
              fusion->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}
