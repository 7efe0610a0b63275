// The box blur that card shadows are made with walks its lines in an order that reads memory in
// sequence; its floats must be exactly those of the direct blur (each line walked on its own,
// values outside the image read as 0), so every shadow pixel stays byte for byte the same.
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/painting.h"
#include "platform/ui/colors.h"

namespace {

// The direct blur: one line at a time, bounds checked at every read.
void directBoxBlurPass(std::vector<float>& data, int w, int h, int r, bool horizontal)
{
    if (r <= 0)
        return;
    std::vector<float> out(data.size());
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const float norm = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float {
            if (i < 0 || i >= len)
                return 0.0f;
            return horizontal ? data[size_t(line * w + i)] : data[size_t(i * w + line)];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < len; ++i) {
            const size_t idx = horizontal ? size_t(line * w + i) : size_t(i * w + line);
            out[idx] = sum * norm;
            sum += at(i + r + 1) - at(i - r);
        }
    }
    data.swap(out);
}

// The tile made the direct way.
QImage directShadowTile(double corner, const CardShadow& shadow)
{
    const int extent = int(std::ceil(1.5 * std::max(0.0, shadow.radius)));
    const int c = int(std::ceil(corner));
    const int side = 2 * (extent + c) + 1;
    QImage mask(side, side, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(extent, extent, 2 * c + 1, 2 * c + 1), corner, corner);
    }
    std::vector<float> a(size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            a[size_t(y * side + x)] = mask.constScanLine(y)[x] / 255.0f;
    const double sigma = shadow.radius / 2.0;
    const int r = std::max(0, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        directBoxBlurPass(a, side, side, r, true);
        directBoxBlurPass(a, side, side, r, false);
    }
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    const float cr = float(shadow.color.redF()), cg = float(shadow.color.greenF()),
                cb = float(shadow.color.blueF()), ca = float(shadow.color.alphaF());
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const float alpha = std::clamp(a[size_t(y * side + x)] * ca, 0.0f, 1.0f);
            line[x] = qRgba(int(cr * alpha * 255 + 0.5f), int(cg * alpha * 255 + 0.5f), int(cb * alpha * 255 + 0.5f),
                            int(alpha * 255 + 0.5f));
        }
    }
    return out;
}

TEST(CardShadow, BlurPassesAreBitForBitTheDirectOnes)
{
    QRandomGenerator random(32);
    // Sizes smaller than the box, equal to it and larger; square and not.
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 3}, {5, 5}, {9, 4}, {13, 31}, {64, 64}, {97, 97}, {120, 33}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        for (int r : {1, 2, 4, 6, 8, 11, 40}) {
            std::vector<float> values(size_t(w * h));
            for (float& v : values)  // mostly 0 or 1 like a mask, with edges in between
                v = random.bounded(3) == 0 ? float(random.generateDouble()) : float(random.bounded(2));
            for (bool horizontal : {true, false}) {
                std::vector<float> direct = values;
                std::vector<float> fast = values;
                directBoxBlurPass(direct, w, h, r, horizontal);
                boxBlurPass(fast, w, h, r, horizontal);
                ASSERT_EQ(std::memcmp(direct.data(), fast.data(), direct.size() * sizeof(float)), 0)
                    << w << "x" << h << " r " << r << (horizontal ? " horizontal" : " vertical");
            }
        }
    }
}

TEST(CardShadow, TilesAreByteForByteTheDirectOnesForEveryCornerAndShadowInUse)
{
    // The shadows the screens use, and a few beyond them; corners from a tiny card's (clamped to
    // half its height) to the largest.
    const CardShadow shadows[] = {
        optionCardShadow(),
        {platform::srgb(0, 0, 0, 0.05), 18.0, QPointF(0, 8)},
        {platform::srgb(0, 0, 0, 0.22), 18.0, QPointF(0, 8)},
        {platform::grey(0, 0.055), 22, QPointF(0, 10)},
        {platform::srgb(0, 0, 0, 0.035), 12, QPointF(0, 6)},
        {platform::grey(0, 0.045), 14, QPointF(0, 7)},
        {platform::srgb(0.2, 0.4, 0.9, 0.5), 3, QPointF(0, 1)},
        {platform::srgb(0, 0, 0, 1.0), 1, QPointF(0, 0)},
        {platform::srgb(0, 0, 0, 0.3), 0, QPointF(0, 0)},
    };
    for (const CardShadow& shadow : shadows) {
        for (double corner : {0.0, 0.5, 1.5, 4.0, 8.0, 12.5, 17.0, 19.0, 20.0, 21.0, 24.0, 30.0}) {
            const QImage direct = directShadowTile(corner, shadow);
            const QImage tile = cardShadowTile(corner, shadow);
            ASSERT_EQ(tile.size(), direct.size());
            EXPECT_EQ(tile, direct) << "corner " << corner << " radius " << shadow.radius << " alpha "
                                    << shadow.color.alphaF();
        }
    }
}

}  // namespace
