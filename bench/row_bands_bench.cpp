// The tall fills and outlines of the planner's first frame, painted in one go (Qt's raster engine
// hands each to its thread pool in pieces and waits) and in row bands (each band few enough spans
// to stay on the painting thread), onto a window-sized image. The figure is the CPU time of the
// whole process, the pool's threads included; pin it to one core (taskset -c N) to see what a
// hand-off costs where the pool has no core of its own.
//
//   BM_TallShape/<shape>/0   painted in one go
//   BM_TallShape/<shape>/1   painted in row bands
//
// Shapes: 0 the sidebar's edge (a translucent column of one pixel), 1 the agenda's connector
// (between pixels), 2 the agenda's icon circle, 3 the day picker's panel, 4 the week card's
// outline, 5 a capsule button, 6 a card shadow's mask.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <functional>

#include "kit/painting.h"
#include "platform/ui/colors.h"
#include "bench_main.h"

namespace {

struct TallShape {
    QRectF bounds;
    double cornerRadius;
    bool outline;
    bool mask;  // painted on a grey mask, as a card's shadow is made
    std::function<void(QPainter&)> paint;
};

TallShape tallShape(int which)
{
    const QColor tint = platform::srgb(0.91, 0.31, 0.25, 0.19);
    const QColor outline = platform::grey(0, 0.08);
    switch (which) {
    case 0:
        return {QRectF(223, 0, 1, 820), 0, false, false, [=](QPainter& p) { p.fillRect(QRect(223, 0, 1, 820), tint); }};
    case 1:
        return {QRectF(404.75, 31, 1.5, 150), 0, false, false,
                [=](QPainter& p) { p.fillRect(QRectF(404.75, 31, 1.5, 150), tint); }};
    case 2:
        return {QRectF(1006, 567.5, 40, 40), 20, false, false, [=](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(tint);
                    p.drawEllipse(QRectF(1006, 567.5, 40, 40));
                }};
    case 3: {
        const QPainterPath panel = roundedCardPath(QRectF(342, 360, 720, 89), 21);
        return {QRectF(342, 360, 720, 89), 21, false, false, [=](QPainter& p) { p.fillPath(panel, tint); }};
    }
    case 4: {
        const QPainterPath card = roundedCardPath(QRectF(342.5, 118.5, 719, 155), 24);
        return {QRectF(342, 118, 720, 156), 24, true, false, [=](QPainter& p) {
                    p.setPen(QPen(outline, 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(card);
                }};
    }
    case 5:
        return {QRectF(968, 226, 34, 30), 15, false, false, [=](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(tint);
                    p.drawRoundedRect(QRectF(968, 226, 34, 30), 15, 15);
                }};
    default:
        return {QRectF(33, 33, 49, 49), 24, false, true, [](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(Qt::white);
                    p.drawRoundedRect(QRectF(33, 33, 49, 49), 24, 24);
                }};
    }
}

void BM_TallShape(benchmark::State& state)
{
    const TallShape shape = tallShape(int(state.range(0)));
    const bool banded = state.range(1) != 0;
    QImage image = shape.mask ? QImage(115, 115, QImage::Format_Grayscale8)
                              : QImage(1180, 820, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) {
        if (banded)
            paintInRowBands(painter, shape.bounds, shape.cornerRadius, shape.outline, shape.paint);
        else
            shape.paint(painter);
    }
}
BENCHMARK(BM_TallShape)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
