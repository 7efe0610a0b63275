// Tall fills and outlines painted in row bands give exactly the pixels of one paint, and stay on
// the painting thread.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "kit/painting.h"
#include "platform/ui/colors.h"

namespace {

// A background whose every pixel differs, so that a blend that rounds another way shows.
QImage noisyBackground(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The seed is fixed, so each run paints over the same noise and a mismatch can be reproduced.
    quint32 state = 777;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence runs on without
            // overflow trouble.
            state = state * 1664525u + 1013904223u;
            const auto channel = [state](int shift) { return int(state >> shift) & 0xff; };
            // Alpha comes from the top byte of the state, so the background mixes translucent
            // pixels with nearly opaque ones and the blend is checked against varied alpha as well
            // as varied colour.
            image.setPixelColor(x, y, QColor(channel(8), channel(16), channel(0), channel(24)));
        }
    }
    return image;
}

// One shape and what the banding is told about it. The bounds must hold everything paint touches,
// the pen's width included: the thick outline strokes a path from 10 to 256 across with a pen of
// 3, reaching 8.5 to 257.5, and its bounds run from 8 to 258.
struct BandedShape {
    const char* name;
    QRectF bounds;
    double cornerRadius;
    bool outline;
    std::function<void(QPainter&)> paint;
};

// The returned closures copy the fill, rectangle and radius they use, so the list stays valid
// after this call has returned and its helper lambdas are gone. For ellipses the corner radius
// given is half the side, such as 130 for the circle 260 wide.
QList<BandedShape> tallShapes(const QColor& fill)
{
    const auto roundedFill = [fill](QRectF r, double radius) {
        return [=](QPainter& p) { p.fillPath(roundedCardPath(r, radius), fill); };
    };
    const auto ring = [fill](QRectF r, double radius, double width) {
        return [=](QPainter& p) {
            p.setPen(QPen(fill, width));
            p.setBrush(Qt::NoBrush);
            p.drawPath(roundedCardPath(r, radius));
        };
    };
    const auto ellipse = [fill](QRectF r) {
        return [=](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(r);
        };
    };
    const auto rect = [fill](QRectF r) { return [=](QPainter& p) { p.fillRect(r, fill); }; };
    return {
        {"column of one pixel", QRectF(120, 0, 1, 300), 0, false, rect(QRectF(120, 0, 1, 300))},
        {"column between pixels", QRectF(30.75, 10.5, 1.5, 270.25), 0, false,
         rect(QRectF(30.75, 10.5, 1.5, 270.25))},
        {"rounded panel", QRectF(4, 6, 320, 84), 21, false, roundedFill(QRectF(4, 6, 320, 84), 21)},
        {"tall rounded card", QRectF(10.5, 3.25, 200, 290), 24, false,
         roundedFill(QRectF(10.5, 3.25, 200, 290), 24)},
        {"capsule", QRectF(40, 100, 34, 30), 15, false, roundedFill(QRectF(40, 100, 34, 30), 15)},
        {"circle off the pixel grid", QRectF(200.5, 120.25, 40, 40), 20, false,
         ellipse(QRectF(200.5, 120.25, 40, 40))},
        {"large circle", QRectF(20, 20, 260, 260), 130, false, ellipse(QRectF(20, 20, 260, 260))},
        {"hairline outline", QRectF(2, 2, 330, 200), 24, true, ring(QRectF(2.5, 2.5, 329, 199), 24, 1)},
        {"thick outline", QRectF(8, 8, 250, 280), 24, true, ring(QRectF(10, 10, 246, 276), 24, 3)},
    };
}

// The kernel's count covers the calling thread alone and only grows over its life, so a single
// reading says little: callers subtract two readings taken on the same thread.
long voluntarySwitchesOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

}  // namespace

// Paints each shape whole on one copy of the background and in bands on another, then wants equal
// images: 5 fills, 9 shapes, 2 antialiasing settings and 2 offsets make 180 comparisons.
TEST(KitRowBands, BandsPaintThePixelsOfOnePaint)
{
    // Translucent fills matter here: a row covered by two neighbouring bands would be blended
    // twice and differ, while opaque white would hide the overlap.
    const QList<QColor> fills = {QColor(Qt::white), platform::srgb(0.2, 0.45, 0.9),
                                 platform::srgb(0.91, 0.31, 0.25, 0.19), platform::grey(1, 0.14),
                                 platform::srgb(0, 0, 0, 0.055)};
    const QImage background = noisyBackground(QSize(360, 320));
    for (const QColor& fill : fills) {
        for (const BandedShape& shape : tallShapes(fill)) {
            for (const bool antialiased : {true, false}) {
                // The second offset pushes some shapes past the top edge: the column that starts
                // at 0 then starts at -13. Bounds are given in the painter's own coordinates,
                // before this move.
                for (const QPoint offset : {QPoint(0, 0), QPoint(7, -13)}) {
                    SCOPED_TRACE(std::string(shape.name) + " " + fill.name(QColor::HexArgb).toStdString()
                                 + (antialiased ? " antialiased" : " aliased") + " offset "
                                 + std::to_string(offset.y()));
                    // Both images share the background's pixels until a painter writes to them, so
                    // the background itself stays unchanged for the next combination.
                    QImage direct = background;
                    QImage banded = background;
                    for (QImage* image : {&direct, &banded}) {
                        QPainter p(image);
                        p.translate(offset);
                        p.setRenderHint(QPainter::Antialiasing, antialiased);
                        if (image == &direct)
                            shape.paint(p);
                        else
                            paintInRowBands(p, shape.bounds, shape.cornerRadius, shape.outline, shape.paint);
                    }
                    ASSERT_EQ(banded, direct);
                }
            }
        }
    }
    // The plain rectangle fill, on whole pixels and between them.
    for (const QRectF& r : {QRectF(3, 1, 50, 310), QRectF(60.25, 0.5, 7.5, 300.75)}) {
        QImage direct = background;
        QImage banded = background;
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before the images are compared; the braces below do the same for the banded
        // one.
        QPainter(&direct).fillRect(r, platform::srgb(0.3, 0.6, 0.2, 0.4));
        {
            QPainter p(&banded);
            fillRectInRowBands(p, r, platform::srgb(0.3, 0.6, 0.2, 0.4));
        }
        EXPECT_EQ(banded, direct) << r.x();
    }
}

// Qt's raster engine hands a tall fill to its thread pool and blocks until the pool is done, a
// voluntary context switch of the painting thread; the bands must not.
TEST(KitRowBands, TallShapesStayOnThePaintingThread)
{
    // One image takes all the painting of this test and its pixels are not compared; only the
    // context switches count.
    QImage image = noisyBackground(QSize(360, 320));
    const QColor fill = platform::srgb(0.91, 0.31, 0.25, 0.19);
    const auto paintAll = [&](bool banded) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (const BandedShape& shape : tallShapes(fill)) {
            if (banded)
                paintInRowBands(p, shape.bounds, shape.cornerRadius, shape.outline, shape.paint);
            else
                shape.paint(p);
        }
        // These two fills go through the bands in both modes, so the shapes above are the only
        // thing that changes between the two measurements.
        fillRectInRowBands(p, QRectF(3, 1, 1, 310), fill);
        fillRectInRowBands(p, QRectF(60.25, 0.5, 7.5, 300.75), fill);
    };
    paintAll(true);  // anything loaded on first use is loaded now
    const long before = voluntarySwitchesOfThisThread();
    paintAll(true);
    const long banded = voluntarySwitchesOfThisThread() - before;
    paintAll(false);
    // The total since the first reading less the banded share. With readings of 10, 10 and 14,
    // banded is 0 and direct is 4.
    const long direct = voluntarySwitchesOfThisThread() - before - banded;
    // If painting whole never made this thread wait, a count of zero for the bands would prove
    // nothing, so the test is skipped instead of passing.
    if (direct == 0)
        GTEST_SKIP() << "this Qt fills tall shapes on the painting thread itself";
    EXPECT_EQ(banded, 0) << "painted in one go, the shapes waited for the pool " << direct << " times";
}
