// Shapes painted from a remembered picture give exactly the pixels of shapes filled in place.
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <gtest/gtest.h>

#include "kit/painting.h"
#include "platform/ui/colors.h"

namespace {

// A background whose every pixel differs, so that a blend that rounds another way shows.
QImage noisyBackground(QImage::Format format, QSize size)
{
    QImage image(size, format);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // RGB32 keeps no alpha, so its pixels are made opaque; the premultiplied format gets
            // varied alpha from the top byte of the state.
            const int alpha = format == QImage::Format_ARGB32_Premultiplied ? int(state >> 24) : 255;
            image.setPixelColor(x, y, QColor(int(state >> 8) & 0xff, int(state >> 16) & 0xff, int(state) & 0xff, alpha));
        }
    }
    return image;
}

// The bounds must cover all that paint draws. The solid rectangle is passed on to
// paintShapesCached and stays empty unless a shape names one.
struct Shape {
    const char* name;
    std::function<void(QPainter&)> paint;
    QRectF bounds;
    QRect solid = {};
};

}  // namespace

// For each combination, one direct paint is the reference and three calls to paintShapesCached
// under the same key must each reproduce it exactly, so the in-place, picture-making and reusing
// paths are all compared.
TEST(KitShapeCache, RememberedShapesMatchShapesFilledInPlace)
{
    const QList<QColor> fills = {QColor(Qt::white), platform::srgb(0.2, 0.45, 0.9), platform::srgb(0.5, 0.5, 0.5, 0.22),
                                 platform::srgb(0, 0, 0, 0.12), platform::srgb(0.9, 0.3, 0.4, 0.8)};
    // Edges on half, whole and quarter pixels, so antialiased borders differ from one rectangle to
    // the next. Even the widest, 230 by 118, fits the 260 by 160 image when moved by 13 and 29.
    const QList<QRectF> rects = {QRectF(0.5, 0.5, 199, 61), QRectF(3, 7, 140, 44), QRectF(10.25, 4.75, 37.5, 22),
                                 QRectF(2, 2, 30, 30), QRectF(0, 0, 230, 118)};
    int compared = 0;
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (const QColor& fill : fills) {
            for (const QRectF& r : rects) {
                // A radius never exceeds half the shorter side: 37.5 by 22 gives 11 and 30 by 30
                // gives 15, while 199 by 61 keeps the full 18.
                const double corner = std::min({18.0, r.width() / 2, r.height() / 2});
                // These closures hold references to the loop's fill, rectangle and corner, so the
                // list must not outlive this iteration. The second entry paints just what the
                // first does but also names its interior as solid.
                const QList<Shape> shapes = {
                    {"rounded", [&](QPainter& p) { p.fillPath(roundedCardPath(r, corner), fill); }, r},
                    {"rounded around its interior", [&](QPainter& p) { p.fillPath(roundedCardPath(r, corner), fill); }, r,
                     roundedCardInterior(r, corner)},
                    {"ellipse",
                     [&](QPainter& p) {
                         p.setPen(Qt::NoPen);
                         p.setBrush(fill);
                         p.drawEllipse(r);
                     },
                     r},
                    {"capsule", [&](QPainter& p) { paintCapsule(p, r, fill); }, r},
                    {"ring",
                     [&](QPainter& p) {
                         // A pen of 1.5 reaches 0.75 beyond the path on both sides, which is why
                         // the ring's bounds are the rectangle grown by 1.
                         p.setPen(QPen(fill, 1.5));
                         p.setBrush(Qt::NoBrush);
                         p.drawPath(roundedCardPath(r, corner));
                     },
                     r.adjusted(-1, -1, 1, 1)},
                };
                for (const Shape& shape : shapes) {
                    for (const double opacity : {1.0, 0.45}) {
                        for (const QPoint offset : {QPoint(0, 0), QPoint(13, 29)}) {
                            SCOPED_TRACE(std::string(shape.name) + " " + fill.name(QColor::HexArgb).toStdString() + " opacity "
                                         + std::to_string(opacity) + " format " + std::to_string(int(format)) + " at "
                                         + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                                         + std::to_string(r.width()) + "x" + std::to_string(r.height()));
                            // Pictures left by an earlier combination must not serve this one. The
                            // key below holds no position or size, and three of the rectangles
                            // share the corner 18, so their keys are equal for the same shape and
                            // fill.
                            QPixmapCache::clear();
                            const QImage background = noisyBackground(format, QSize(260, 160));
                            QImage direct = background;
                            {
                                QPainter p(&direct);
                                p.translate(offset);
                                p.setRenderHint(QPainter::Antialiasing);
                                p.setOpacity(opacity);
                                shape.paint(p);
                            }
                            // Three times: a shape seen once is painted in place, the second
                            // paint makes the picture and the third one reuses it.
                            for (int round = 0; round < 3; ++round) {
                                // Each round starts from the untouched background; painting over
                                // the previous round would blend translucent fills twice.
                                QImage cached = background;
                                {
                                    QPainter p(&cached);
                                    p.translate(offset);
                                    p.setRenderHint(QPainter::Antialiasing);
                                    p.setOpacity(opacity);
                                    paintShapesCached(p, shape.bounds, QString::fromLatin1(shape.name) + fill.name(QColor::HexArgb)
                                                                           + QString::number(corner),
                                                      shape.paint, shape.solid, fill);
                                }
                                ASSERT_EQ(cached, direct) << "round " << round;
                                ++compared;
                            }
                        }
                    }
                }
            }
        }
    }
    // The product is formats, fills, rectangles, shapes, opacities, offsets and rounds, 3000 in
    // all. It has to be updated whenever one of those lists changes length.
    EXPECT_EQ(compared, 2 * 5 * 5 * 5 * 2 * 2 * 3);
}

// Counts how often the closure really runs, which tells a copied picture from a fresh paint where
// the pixels alone could not.
TEST(KitShapeCache, ScaledPaintersAndOtherKeysArePaintedAfresh)
{
    QPixmapCache::clear();
    const QRectF r(0, 0, 40, 20);
    int painted = 0;
    const auto paint = [&](QPainter& p) {
        ++painted;
        p.fillRect(r, Qt::red);
    };
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Painted in place when first seen, into the picture the second time, then copied.
        for (int i = 0; i < 4; ++i)
            paintShapesCached(p, r, QStringLiteral("a"), paint);
        EXPECT_EQ(painted, 2);
        paintShapesCached(p, r, QStringLiteral("b"), paint);
        EXPECT_EQ(painted, 3);
        // The key is one already remembered, yet the changed opacity makes the closure run again.
        p.setOpacity(0.5);
        paintShapesCached(p, r, QStringLiteral("a"), paint);
        EXPECT_EQ(painted, 4);
        p.setOpacity(1);
        // Under a scale all three calls run the closure, taking the count from 4 to 7; unscaled,
        // the third would have been a copy.
        p.scale(2, 2);
        for (int i = 0; i < 3; ++i)
            paintShapesCached(p, r, QStringLiteral("a"), paint);
        EXPECT_EQ(painted, 7);
        // The scale has to go first: under it, a move of 0.5 would be one whole device pixel and
        // no longer test a position between pixels.
        p.resetTransform();
        p.translate(0.5, 0);
        paintShapesCached(p, r, QStringLiteral("a"), paint);
        EXPECT_EQ(painted, 8);
    }
    // The last pixel of the 80 by 40 image is reached only by the scaled paints, since 40 by 20
    // unscaled ends at pixel 39, 19. Red here shows that they filled the doubled size.
    EXPECT_EQ(image.pixelColor(79, 39), QColor(Qt::red));
}
