/*
 * Finds the bright page in a photo, evens out its light, measures how far its rows lean and turns
 * the page back by that angle. The functions keep no state between calls; what links them is the
 * picture and the angle, since the lean measured here has the sign that the turning expects.
 * Finding the screen and measuring the lean work on a shrunk brightness grid, while lighting and
 * turning work on the full pixels. Rows are read as QRgb, so pictures must come in a 32-bit
 * format. When the evidence is weak, each measuring step falls back on a neutral answer: the whole
 * picture, no change, or a lean of 0.
 */
#include "platform/vision/page_geometry.h"

#include "platform/vision/pixel_components.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform::detail {

namespace {

int luminance(QRgb p)
{
    // The weights add up to 256, so the shift brings white to exactly 255 and the result can index
    // a 256-entry histogram.
    return (qRed(p) * 77 + qGreen(p) * 150 + qBlue(p) * 29) >> 8;
}

// The picture's brightness averaged over boxes, so that its longer side has at most `maxSide`
// pixels; `step` is the side of one box in the picture's pixels.
struct Shrunk {
    int w = 0, h = 0, step = 1;
    std::vector<uint8_t> lum;
    int at(int x, int y) const { return lum[std::size_t(y) * w + x]; }
};

// The box side is rounded up so that the longer side never exceeds `maxSide`: 4032 x 3024 at 320
// gives a step of 13 and a grid of 310 x 232. Pixels left over at the right and bottom, fewer than
// one step, are not sampled.
Shrunk shrunkLuminance(const QImage& rgb, int maxSide)
{
    Shrunk s;
    s.step = std::max(1, (std::max(rgb.width(), rgb.height()) + maxSide - 1) / maxSide);
    s.w = rgb.width() / s.step;
    s.h = rgb.height() / s.step;
    s.lum.assign(std::size_t(s.w) * s.h, 0);
    std::vector<int> sums(std::size_t(s.w));
    for (int y = 0; y < s.h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < s.step; ++dy) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y * s.step + dy));
            for (int x = 0; x < s.w * s.step; ++x)
                sums[std::size_t(x / s.step)] += luminance(row[x]);
        }
        for (int x = 0; x < s.w; ++x)
            s.lum[std::size_t(y) * s.w + x] = uint8_t(sums[std::size_t(x)] / (s.step * s.step));
    }
    return s;
}

// Picks the brightness that best separates dark from bright, by the largest variance between the
// two classes. The threshold itself belongs to the dark class, so callers must test with `>`. A
// histogram with a single filled value has no split and yields 128.
int otsu(const std::array<qint64, 256>& histogram)
{
    qint64 total = 0;
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        total += histogram[std::size_t(v)], sum += double(v) * double(histogram[std::size_t(v)]);
    double below = 0, weight = 0, best = -1;
    int threshold = 128;
    for (int v = 0; v < 256; ++v) {
        weight += double(histogram[std::size_t(v)]);
        if (weight == 0 || weight == double(total))
            continue;
        below += double(v) * double(histogram[std::size_t(v)]);
        const double m0 = below / weight, m1 = (sum - below) / (double(total) - weight);
        const double between = weight * (double(total) - weight) * (m0 - m1) * (m0 - m1);
        if (between > best)
            best = between, threshold = v;
    }
    return threshold;
}

// Separable maximum (or minimum) over a square of side 2r + 1 in a grid.
std::vector<double> extreme(const std::vector<double>& grid, int nx, int ny, int r, bool maximum)
{
    // Two one-dimensional passes give the same result as the full square with far fewer
    // comparisons. Windows are cut off at the grid's edges, so no outside value enters.
    auto pick = [maximum](double a, double b) { return maximum ? std::max(a, b) : std::min(a, b); };
    std::vector<double> across(grid.size()), out(grid.size());
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            double v = grid[std::size_t(y) * nx + x];
            for (int k = std::max(0, x - r); k <= std::min(nx - 1, x + r); ++k)
                v = pick(v, grid[std::size_t(y) * nx + k]);
            across[std::size_t(y) * nx + x] = v;
        }
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            double v = across[std::size_t(y) * nx + x];
            for (int k = std::max(0, y - r); k <= std::min(ny - 1, y + r); ++k)
                v = pick(v, across[std::size_t(k) * nx + x]);
            out[std::size_t(y) * nx + x] = v;
        }
    return out;
}

}  // namespace

QRect screenArea(const QImage& rgb)
{
    const QRect all(0, 0, rgb.width(), rgb.height());
    const Shrunk s = shrunkLuminance(rgb, 320);
    // Very long, thin pictures end here too: 3200 x 150 shrinks by 10 to a height of 15.
    if (s.w < 16 || s.h < 16)
        return all;
    std::array<qint64, 256> histogram{};
    for (uint8_t v : s.lum)
        ++histogram[v];
    const int threshold = otsu(histogram);
    std::vector<uint8_t> bright(s.lum.size());
    for (std::size_t i = 0; i < s.lum.size(); ++i)
        bright[i] = s.lum[i] > threshold;
    const std::vector<Component> parts = components(bright, s.w, s.h, [](int, int) {});
    // A flat picture of brightness 128 or less has no bright cell, as otsu then returns 128.
    if (parts.empty())
        return all;
    const Component& screen = *std::max_element(parts.begin(), parts.end(),
                                                [](const Component& a, const Component& b) { return a.count < b.count; });
    // The largest bright area must cover at least a quarter of the grid and fill at least three
    // fifths of its own bounding box, which rules out straggling shapes.
    const qint64 area = qint64(s.w) * s.h;
    // The screen is most of the photo and mostly bright within its bounds.
    if (screen.count * 4 < area || screen.count * 5 < qint64(screen.width()) * screen.height() * 3)
        return all;
    // A frame: at least three sides stand clear of the picture's edges, and what lies outside the
    // screen is dark (a band of a page that touches three edges is no frame).
    const int marginX = std::max(2, s.w / 100), marginY = std::max(2, s.h / 100);
    // Component bounds are inclusive, hence the `- 1` on the far sides. On a 310 x 232 grid the
    // margins are 3 and 2 cells.
    const bool clear[4] = {screen.x0 >= marginX, screen.y0 >= marginY, s.w - 1 - screen.x1 >= marginX,
                           s.h - 1 - screen.y1 >= marginY};
    if (std::count(std::begin(clear), std::end(clear), true) < 3)
        return all;
    // Only cells beyond the bounding box count. They must make up at least 4 % of the grid, and at
    // most a fifth of them may be bright.
    qint64 outside = 0, outsideBright = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (x < screen.x0 || x > screen.x1 || y < screen.y0 || y > screen.y1)
                ++outside, outsideBright += s.at(x, y) > threshold;
    if (outside * 25 < area || outsideBright * 5 > outside)
        return all;
    // Back in full pixels, one box is added all round because a box on the rim averages screen and
    // bezel. This also takes in the leftover pixels the grid dropped; the intersection keeps the
    // result inside the picture.
    const QRect found(screen.x0 * s.step, screen.y0 * s.step, screen.width() * s.step, screen.height() * s.step);
    return found.adjusted(-s.step, -s.step, s.step, s.step).intersected(all);
}

bool evenOutLight(QImage& rgb)
{
    const int w = rgb.width(), h = rgb.height();
    // A tile is a sixteenth of the shorter side: 1920 x 1080 gives tiles of 67 pixels, 29 by 17 of
    // them.
    const int tile = std::max(8, std::min(w, h) / 16);
    const int nx = (w + tile - 1) / tile, ny = (h + tile - 1) / tile;
    if (nx < 3 || ny < 3)
        return false;
    // Each tile's page: the brightness that 90 % of its pixels stay under.
    std::vector<double> page(std::size_t(nx) * ny);
    std::array<qint64, 256> all{};
    for (int ty = 0; ty < ny; ++ty)
        for (int tx = 0; tx < nx; ++tx) {
            std::array<int, 256> histogram{};
            int n = 0;
            for (int y = ty * tile; y < std::min(h, (ty + 1) * tile); y += 2) {
                const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = tx * tile; x < std::min(w, (tx + 1) * tile); x += 2)
                    ++histogram[std::size_t(luminance(row[x]))], ++n;
            }
            // As long as a light ground holds more than a tenth of the samples, the count stops
            // within it, however much dark text the tile has.
            int seen = 0, v = 0;
            for (; v < 255 && (seen += histogram[std::size_t(v)]) * 10 < n * 9; ++v) {
            }
            page[std::size_t(ty) * nx + tx] = std::max(1, v);
            for (int k = 0; k < 256; ++k)
                all[std::size_t(k)] += histogram[std::size_t(k)];
        }
    // Dark pages are left alone: their light changes little in absolute terms.
    qint64 total = 0, seen = 0;
    for (qint64 c : all)
        total += c;
    // The median covers the samples of all tiles; below 128 the page counts as dark.
    int median = 0;
    while (median < 255 && (seen += all[std::size_t(median)]) * 2 < total)
        ++median;
    if (median < 128)
        return false;
    // Closing over five tiles: text and blocks smaller than that are not page.
    std::vector<double> field = extreme(extreme(page, nx, ny, 2, true), nx, ny, 2, false);
    std::vector<double> smooth(field.size());
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            double sum = 0;
            int n = 0;
            for (int yy = std::max(0, y - 1); yy <= std::min(ny - 1, y + 1); ++yy)
                for (int xx = std::max(0, x - 1); xx <= std::min(nx - 1, x + 1); ++xx)
                    sum += field[std::size_t(yy) * nx + xx], ++n;
            smooth[std::size_t(y) * nx + x] = sum / n;
        }
    // Nothing has been written up to here, so returning false leaves the picture untouched. With a
    // darkest place of 200, the brightest must reach 216 for a correction.
    const auto [low, high] = std::minmax_element(smooth.begin(), smooth.end());
    if (*high < *low * 1.08)
        return false;
    const double reference = *high;
    std::vector<int> gain(static_cast<std::size_t>(w));  // per column of one row, in 1/256
    for (int y = 0; y < h; ++y) {
        // Tile values hold at tile centres, hence the half-tile shift; the clamp keeps the outer
        // half tiles level instead of extrapolating.
        const double fy = std::clamp((y + 0.5) / tile - 0.5, 0.0, double(ny - 1));
        // Stopping at `ny - 2` keeps the tile below in range; at the far edge the weight becomes 1
        // instead.
        const int y0 = std::min(int(fy), ny - 2);
        const double wy = fy - y0;
        for (int x = 0; x < w; ++x) {
            const double fx = std::clamp((x + 0.5) / tile - 0.5, 0.0, double(nx - 1));
            const int x0 = std::min(int(fx), nx - 2);
            const double wx = fx - x0;
            auto at = [&](int xx, int yy) { return smooth[std::size_t(yy) * nx + xx]; };
            const double local = (at(x0, y0) * (1 - wx) + at(x0 + 1, y0) * wx) * (1 - wy)
                                 + (at(x0, y0 + 1) * (1 - wx) + at(x0 + 1, y0 + 1) * wx) * wy;
            gain[std::size_t(x)] = int(256.0 * reference / std::max(1.0, local));
        }
        auto* row = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // One gain for all three channels keeps the hue until a channel reaches 255. With a
            // reference of 240 and a local page of 160 the gain is 384, so page pixels go from 160
            // to 240 and text at 40 only to 60.
            const int g = gain[std::size_t(x)];
            const QRgb p = row[x];
            row[x] = qRgb(std::min(255, (qRed(p) * g) >> 8), std::min(255, (qGreen(p) * g) >> 8),
                          std::min(255, (qBlue(p) * g) >> 8));
        }
    }
    return true;
}

double leanOfRows(const QImage& rgb)
{
    const Shrunk s = shrunkLuminance(rgb, 1000);
    if (s.w < 32 || s.h < 32)
        return 0;
    // Horizontal edges: the rims of rules, blocks and rows of glyphs.
    std::vector<std::pair<int, int>> edges;
    for (int y = 0; y + 1 < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (std::abs(s.at(x, y + 1) - s.at(x, y)) > 30)
                edges.emplace_back(x, y);
    if (edges.size() < 200)
        return 0;
    // Thins the edges only from 300000 up, which bounds the work of the many trial angles below.
    const int stride = std::max<int>(1, int(edges.size() / 150000));
    // The lean at which the edges fall into the fewest, fullest rows.
    const int span = s.h + s.w;
    // Sheared rows can be negative: at -5 degrees an edge at x = 999 moves up 87 rows. The offset
    // of `span` keeps every index within the bins.
    std::vector<int> bins(std::size_t(2 * span + 2));
    auto sharpness = [&](double degrees) {
        std::fill(bins.begin(), bins.end(), 0);
        // Each edge's row at this lean, rounded, in fixed point (16 fractional bits).
        const auto t = qint64(std::llround(std::tan(degrees * M_PI / 180.0) * 65536));
        // Adding x times the tangent levels a line that rises to the right, so a positive angle
        // means a counter-clockwise lean.
        for (std::size_t i = 0; i < edges.size(); i += std::size_t(stride))
            ++bins[std::size_t(((qint64(edges[i].second) << 16) + edges[i].first * t + 0x8000) >> 16) + span];
        // Squares reward concentration: 100 edges in one row score 10000, but spread over ten rows
        // only 1000. The number of edges is the same at each angle, so scores compare directly.
        double sum = 0;
        for (int b : bins)
            sum += double(b) * b;
        return sum;
    };
    // Starting from the score at 0 with a strict comparison means that a tie never introduces a
    // turn. Quarter-degree steps find the neighbourhood, then steps of 0.05 refine it.
    double best = 0, bestScore = sharpness(0);
    const double level = bestScore;
    for (double a = -5; a <= 5.001; a += 0.25)
        if (const double score = sharpness(a); score > bestScore)
            best = a, bestScore = score;
    const double coarse = best;
    for (double a = coarse - 0.25; a <= coarse + 0.25; a += 0.05)
        if (const double score = sharpness(a); score > bestScore)
            best = a, bestScore = score;
    // The winner must also beat the unturned score by 5 %, so a picture without clear rows is not
    // turned on noise.
    if (std::abs(best) < 0.1 || bestScore < level * 1.05)
        return 0;
    return best;
}

QImage turnedBack(const QImage& rgb, double degrees, QRgb fill)
{
    const int w = rgb.width(), h = rgb.height();
    QImage out(w, h, QImage::Format_RGB32);
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = w / 2.0, cy = h / 2.0;
    // Each pixel of the upright page is where the turn took it from. Along a row that source
    // moves by a fixed step, so it is followed in fixed point (16 fractional bits) rather than
    // worked out afresh for every pixel.
    constexpr int kOne = 1 << 16;
    // Rounding costs at most half of 1/65536 pixel a step, about 0.03 pixel over 4000 columns.
    // Each row starts from a freshly computed position, so the error does not build up down the
    // picture.
    const auto stepX = qint64(std::llround(c * kOne)), stepY = qint64(std::llround(-s * kOne));
    const auto* bits = rgb.constBits();
    const qsizetype stride = rgb.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const double dy = y + 0.5 - cy, dx = 0.5 - cx;
        auto sx = qint64(std::llround((cx + dx * c + dy * s - 0.5) * kOne));
        auto sy = qint64(std::llround((cy - dx * s + dy * c - 0.5) * kOne));
        for (int x = 0; x < w; ++x, sx += stepX, sy += stepY) {
            const qint64 x0 = sx >> 16, y0 = sy >> 16;
            // Blending needs the neighbours to the right and below, so a source position in the
            // last column or row takes `fill` too. The shift rounds down, so positions just left
            // of or above the picture become -1 and are caught here.
            if (x0 < 0 || y0 < 0 || x0 + 1 >= w || y0 + 1 >= h) {
                row[x] = fill;
                continue;
            }
            // Only the top 8 bits of the fraction are kept, so the weighted sums below fit in an
            // int.
            const int fx = int((sx & (kOne - 1)) >> 8), fy = int((sy & (kOne - 1)) >> 8);
            const auto* r0 = reinterpret_cast<const QRgb*>(bits + y0 * stride) + x0;
            const auto* r1 = reinterpret_cast<const QRgb*>(bits + (y0 + 1) * stride) + x0;
            // Each pair of weights adds up to 256, so two blends scale by 65536; adding half of
            // that rounds to nearest. Halfway between 0 and 255 gives 128.
            auto mix = [&](int shift) {
                const int top = int((r0[0] >> shift) & 0xff) * (256 - fx) + int((r0[1] >> shift) & 0xff) * fx;
                const int bottom = int((r1[0] >> shift) & 0xff) * (256 - fx) + int((r1[1] >> shift) & 0xff) * fx;
                return (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
            };
            row[x] = qRgb(mix(16), mix(8), mix(0));
        }
    }
    return out;
}

}  // namespace platform::detail
