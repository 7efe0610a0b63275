#include "platform/vision/image_preparation.h"

#include "platform/vision/page_geometry.h"
#include "platform/vision/pixel_components.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::detail {

namespace {

// Larger pictures are scaled down to about this many pixels first: the engine's time grows with
// the area, and screen text stays legible well below it.
constexpr qint64 kSourcePixelBudget = 12'000'000;
// Enlarging small type stops at this many pixels, to keep one picture within about a second.
constexpr qint64 kEnginePixelBudget = 9'000'000;
// A picture's own pixels are worked over here, and the enlarged copy by the engine, whose work on
// a page (its threshold, its layout) grows with the pixels while its line recogniser scales each
// line to a height of its own anyway. The two together stay within this many pixels: a photo of
// a screen, large to begin with, is enlarged less than a small screenshot, and reads as well.
constexpr qint64 kWorkPixelBudget = 10'600'000;
// A colour within this much (largest channel difference) of the page's is page; solid areas
// further from it are blocks, whose own fill becomes their ground.
constexpr int kBlockTolerance = 24;
// Neighbouring pixels of one block's fill differ by at most this much (largest channel difference),
// and at least this share of a block lies near its fill's colour.
constexpr int kFillStep = 7;
constexpr double kFillShare = 0.8;
// The glyph height (median of the marks on the page) that the engine reads best at, and the most
// a picture is enlarged to reach it.
constexpr double kTargetGlyphHeight = 18;
constexpr double kMaxUpscale = 4.0;
// Soft type wants more pixels per glyph. It is told by its edges: crisp screen type passes from
// page to ink within about a pixel, type that was shrunk, blurred or photographed takes two or more.
constexpr double kTargetSoftGlyphHeight = 24;
constexpr double kSoftEdges = 1.5;
// Type shrunk, blurred and compressed together takes nearly three pixels or more: its edges are
// steepened twice as hard, or its strokes stay too faint for the engine to read.
constexpr double kVerySoftEdges = 2.7;
constexpr int kVerySoftSharpening = 2;
// Differences from the ground up to this much are compression noise and gradients: ground.
constexpr int kGroundNoise = 6;
// A pixel of the prepared picture darker than this counts as ink when rules are sought. The rules
// of soft pictures are smeared out to a light grey (a header band's edges among them); left
// standing, the engine takes them for lines of text and loses the small headers between them.
constexpr int kInk = 160;
constexpr int kSoftInk = 192;
// Ink this many pixels thick or more, across a line of ink, is a stroke of type, not a rule (one
// or two pixels, three or four when blurred).
constexpr int kRuleThickness = 5;
// Across a line of ink, anything darker than this is counted: the faint edges of soft type too.
constexpr int kMark = 224;

struct Rgb {
    int r = 255, g = 255, b = 255;
};

int distance(QRgb p, const Rgb& c)
{
    return std::max({std::abs(qRed(p) - c.r), std::abs(qGreen(p) - c.g), std::abs(qBlue(p) - c.b)});
}

// The page behind everything: the most common colour on a 16-level grid per channel, refined to
// the most common value of each channel within that cell (the cell's average would be pulled off
// the page's exact colour by anti-aliased edges).
Rgb pageColour(const QImage& image)
{
    std::vector<int> count(4096, 0);
    auto binOf = [](QRgb p) { return (qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | qBlue(p) >> 4; };
    for (int y = 0; y < image.height(); y += 2) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            ++count[std::size_t(binOf(row[x]))];
    }
    const int best = int(std::max_element(count.begin(), count.end()) - count.begin());
    std::array<std::array<int, 256>, 3> channels{};
    for (int y = 0; y < image.height(); y += 2) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            if (binOf(row[x]) == best)
                ++channels[0][std::size_t(qRed(row[x]))], ++channels[1][std::size_t(qGreen(row[x]))],
                    ++channels[2][std::size_t(qBlue(row[x]))];
    }
    auto mode = [](const std::array<int, 256>& h) { return int(std::max_element(h.begin(), h.end()) - h.begin()); };
    return {mode(channels[0]), mode(channels[1]), mode(channels[2])};
}

// How many of the `side` values of a 0/1 line centred on each place are set, the line clipped
// to [0, n): `line(i)` reads place i, `store(i, count)` takes the result. A running sum.
template <typename Line, typename Store>
void windowCounts(int n, int side, Line&& line, Store&& store)
{
    const int r = side / 2;
    int count = 0;
    for (int i = 0; i < std::min(r, n); ++i)
        count += line(i);
    for (int i = 0; i < n; ++i) {
        if (i + r < n)
            count += line(i + r);
        if (i - r - 1 >= 0)
            count -= line(i - r - 1);
        store(i, count);
    }
}

// Morphological opening with a k × k square: what remains are the areas at least k wide in both
// directions; strokes of text and rules vanish. Both the erosion and the dilation are taken a
// row and then a column at a time, each with a running count over its window.
std::vector<uint8_t> opened(const std::vector<uint8_t>& mask, int w, int h, int k)
{
    const int r = k / 2;
    std::vector<uint8_t> across(mask.size(), 0), eroded(mask.size(), 0), out(mask.size(), 0);
    // Erosion: a place whose whole square, inside the picture, is set.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + std::size_t(y) * w;
        uint8_t* to = across.data() + std::size_t(y) * w;
        windowCounts(w, k, [&](int x) { return int(row[x]); },
                     [&](int x, int count) { to[x] = x >= r && x < w - r && count == k; });
    }
    std::vector<int> columns(static_cast<std::size_t>(w), 0);
    auto addRow = [&](const std::vector<uint8_t>& from, int y, int sign) {
        const uint8_t* row = from.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            columns[std::size_t(x)] += sign * row[x];
    };
    auto columnPass = [&](const std::vector<uint8_t>& from, std::vector<uint8_t>& to, auto&& keep) {
        std::fill(columns.begin(), columns.end(), 0);
        for (int y = 0; y < std::min(r, h); ++y)
            addRow(from, y, 1);
        for (int y = 0; y < h; ++y) {
            if (y + r < h)
                addRow(from, y + r, 1);
            if (y - r - 1 >= 0)
                addRow(from, y - r - 1, -1);
            uint8_t* row = to.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                row[x] = keep(y, columns[std::size_t(x)]);
        }
    };
    columnPass(across, eroded, [&](int y, int count) { return y >= r && y < h - r && count == k; });
    // Dilation: a place with any eroded place in its square.
    columnPass(eroded, across, [](int, int count) { return count > 0; });
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = across.data() + std::size_t(y) * w;
        uint8_t* to = out.data() + std::size_t(y) * w;
        windowCounts(w, k, [&](int x) { return int(row[x]); }, [&](int x, int count) { to[x] = count > 0; });
    }
    return out;
}

int median(const std::array<int, 256>& histogram, qint64 total)
{
    qint64 seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[std::size_t(v)];
        if (2 * seen >= total)
            return v;
    }
    return 255;
}

struct Block {
    Component box;
    Rgb fill;
};

// The connected areas of a mask over `part` of `image`, with the median colour of each and the
// least share of its pixels that lie near that colour in any one channel.
struct Area {
    Component box;
    Rgb fill;
    double nearFill = 0;
};

std::vector<Area> areasOf(const QImage& image, const std::vector<uint8_t>& mask, QRect part)
{
    const int w = part.width();
    std::vector<std::array<std::array<int, 256>, 3>> histograms;
    const std::vector<Component> found = components(
        mask, w, part.height(),
        [&](int i, int index) {
            if (std::size_t(index) >= histograms.size())
                histograms.resize(std::size_t(index) + 1, {});
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(part.y() + i / w))[part.x() + i % w];
            auto& hist = histograms[std::size_t(index)];
            ++hist[0][std::size_t(qRed(p))], ++hist[1][std::size_t(qGreen(p))], ++hist[2][std::size_t(qBlue(p))];
        });
    std::vector<Area> out;
    for (std::size_t i = 0; i < found.size(); ++i) {
        Area a{found[i], {}, 1.0};
        a.box.x0 += part.x(), a.box.x1 += part.x(), a.box.y0 += part.y(), a.box.y1 += part.y();
        int fill[3];
        for (int c = 0; c < 3; ++c) {
            const auto& hist = histograms[i][std::size_t(c)];
            fill[c] = median(hist, a.box.count);
            qint64 near = 0;
            for (int v = std::max(0, fill[c] - kBlockTolerance); v <= std::min(255, fill[c] + kBlockTolerance); ++v)
                near += hist[std::size_t(v)];
            a.nearFill = std::min(a.nearFill, double(near) / double(std::max<qint64>(1, a.box.count)));
        }
        a.fill = Rgb{fill[0], fill[1], fill[2]};
        out.push_back(a);
    }
    return out;
}

// Solid areas that differ from the page: class blocks, header bands, panels.
std::vector<Block> findBlocks(const QImage& image, const Rgb& page, int k)
{
    const int w = image.width(), h = image.height();
    std::vector<uint8_t> mask(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            mask[std::size_t(y) * w + x] = distance(row[x], page) > kBlockTolerance;
    }
    const std::vector<uint8_t> solid = opened(mask, w, h, k);
    // A block is solid: at least twice the opening in both directions and mostly filled.
    const auto isSolid = [k](const Component& c) {
        return c.width() >= 2 * k && c.height() >= 2 * k && c.count * 5 >= qint64(c.width()) * c.height() * 2;
    };
    std::vector<Area> areas;
    for (const Area& area : areasOf(image, solid, image.rect())) {
        if (!isSolid(area.box))
            continue;
        // Blocks of neighbouring columns can run together where a blurred picture closed the gap
        // between them: then little of the area has its median colour. A fill changes little from
        // one pixel to the next, even across a gradient; between two fills the colour jumps, so
        // such an area is parted where it does. Blurred text splits off too, and is not solid.
        if (area.nearFill >= kFillShare) {
            areas.push_back(area);
            continue;
        }
        const QRect part(area.box.x0, area.box.y0, area.box.width(), area.box.height());
        std::vector<uint8_t> inside(std::size_t(part.width()) * part.height());
        for (int y = 0; y < part.height(); ++y)
            std::copy_n(solid.begin() + std::ptrdiff_t(part.y() + y) * w + part.x(), part.width(),
                        inside.begin() + std::ptrdiff_t(y) * part.width());
        const int pw = part.width(), ph = part.height();
        const auto colour = [&](int i) {
            return reinterpret_cast<const QRgb*>(image.constScanLine(part.y() + i / pw))[part.x() + i % pw];
        };
        const auto sameFill = [&](int i, int n) {
            const QRgb b = colour(n);
            return distance(colour(i), Rgb{qRed(b), qGreen(b), qBlue(b)}) <= kFillStep;
        };
        std::vector<int> label(inside.size(), -1);
        const std::vector<Component> pieces = components(inside, pw, ph, [&](int i, int index) { label[i] = index; }, sameFill);
        std::vector<Area> parted;
        qint64 covered = 0;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            if (pieces[p].count < qint64(4 * k * k))
                continue;
            // The pixels where a fill fades into the gap beside it hang on as thin strips; the
            // opening takes them off again.
            std::vector<uint8_t> piece(inside.size());
            for (std::size_t i = 0; i < inside.size(); ++i)
                piece[i] = label[i] == int(p);
            for (const Area& a : areasOf(image, opened(piece, pw, ph, k), part))
                if (isSolid(a.box))
                    parted.push_back(a), covered += a.box.count;
        }
        // Crumbs of a fill cut off by its text lie inside the fill's own box.
        const auto within = [](const Component& a, const Component& b) {
            return &a != &b && a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1;
        };
        for (std::size_t a = parted.size(); a-- > 0;)
            if (std::any_of(parted.begin(), parted.end(), [&](const Area& b) { return within(parted[a].box, b.box); })) {
                covered -= parted[a].box.count;
                parted.erase(parted.begin() + std::ptrdiff_t(a));
            }
        // A fill too grainy to follow pixel by pixel (a photo's moire) falls apart in crumbs; it
        // stays as it was.
        if (covered * 10 < area.box.count * 7)
            parted = {area};
        areas.insert(areas.end(), parted.begin(), parted.end());
    }
    std::vector<Block> blocks;
    for (const Area& area : areas) {
        const Rgb& fill = area.fill;
        // Blurred bold type runs together into solid patches of the text's own grey: such a patch,
        // a few lines of type tall at most, is ink, not a block to read the ink against.
        const int chroma = std::max({fill.r, fill.g, fill.b}) - std::min({fill.r, fill.g, fill.b});
        if (chroma < kBlockTolerance && distance(qRgb(fill.r, fill.g, fill.b), page) > 2 * kBlockTolerance
            && area.box.height() < 4 * k)
            continue;
        blocks.push_back({area.box, fill});
    }
    // Lines of text running nearly from edge to edge can cut a block in strips; strips of one
    // colour that touch above and below are one block again, so the text between them has its
    // ground.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < blocks.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < blocks.size() && !merged; ++b) {
                Component& x = blocks[a].box;
                const Component& y = blocks[b].box;
                const int across = std::min(x.x1, y.x1) - std::max(x.x0, y.x0) + 1;
                const int apart = std::max(x.y0, y.y0) - std::min(x.y1, y.y1);
                const QRgb fill = qRgb(blocks[b].fill.r, blocks[b].fill.g, blocks[b].fill.b);
                if (across * 2 < std::min(x.width(), y.width()) || apart > 4 * k
                    || distance(fill, blocks[a].fill) > kBlockTolerance)
                    continue;
                x.x0 = std::min(x.x0, y.x0), x.y0 = std::min(x.y0, y.y0), x.x1 = std::max(x.x1, y.x1),
                x.y1 = std::max(x.y1, y.y1), x.count += y.count;
                blocks.erase(blocks.begin() + std::ptrdiff_t(b));
                merged = true;
            }
    }
    return blocks;
}

// Erases thin straight rules, solid, dotted or dashed, across and down: table rules, half-hour
// lines, block edges. A rule is a run of ink at least `length` long (gaps of up to `gap` pixels
// bridged, so dots and dashes join up; left standing, the engine spends seconds on every dash)
// with next to no ink `side` pixels to either side of it; a line of text has
// its glyphs' strokes there. The rule's neighbouring rows go with it (anti-aliasing spreads it).
// Pixels darker than `inkBelow` are ink.
void eraseRules(std::vector<uint8_t>& gray, int w, int h, int length, int gap, int side, int inkBelow)
{
    std::vector<uint8_t> erase(gray.size(), 0);
    // Walks one line of pixels; `at(i, j)` is the pixel i along line j, `mark` erases one.
    auto scan = [&](int lines, int along, auto&& at, auto&& mark) {
        for (int j = 0; j < lines; ++j) {
            int start = -1, lastInk = -1;
            auto close = [&] {
                if (start < 0 || lastInk - start + 1 < length)
                    return;
                auto inkNear = [&](int jj) {
                    if (jj < 0 || jj >= lines)
                        return 0;
                    int n = 0;
                    for (int i = start; i <= lastInk; ++i)
                        n += at(i, jj) < inkBelow;
                    return n;
                };
                const int span = lastInk - start + 1;
                if (inkNear(j - side) * 8 > span || inkNear(j + side) * 8 > span)
                    return;
                // Small type (a line of text a few pixels tall, its gaps bridged like a dashed
                // rule's) also has nothing `side` pixels off its middle; but its stems cross the
                // line as strokes thicker than any rule.
                int ink = 0, strokes = 0;
                for (int i = start; i <= lastInk; ++i) {
                    if (at(i, j) >= inkBelow)
                        continue;
                    ++ink;
                    int across = 1;
                    for (int jj = j - 1; jj >= 0 && across < kRuleThickness && at(i, jj) < kMark; --jj)
                        ++across;
                    for (int jj = j + 1; jj < lines && across < kRuleThickness && at(i, jj) < kMark; ++jj)
                        ++across;
                    strokes += across >= kRuleThickness;
                }
                if (strokes * 4 > ink)
                    return;
                for (int jj = std::max(0, j - 1); jj <= std::min(lines - 1, j + 1); ++jj)
                    for (int i = start; i <= lastInk; ++i)
                        mark(i, jj);
            };
            for (int i = 0; i < along; ++i) {
                if (at(i, j) >= inkBelow)
                    continue;
                if (start >= 0 && i - lastInk > gap + 1) {
                    close();
                    start = -1;
                }
                if (start < 0)
                    start = i;
                lastInk = i;
            }
            close();
        }
    };
    scan(h, w, [&](int x, int y) { return gray[std::size_t(y) * w + x]; },
         [&](int x, int y) { erase[std::size_t(y) * w + x] = 1; });
    scan(w, h, [&](int y, int x) { return gray[std::size_t(y) * w + x]; },
         [&](int y, int x) { erase[std::size_t(y) * w + x] = 1; });
    for (std::size_t i = 0; i < gray.size(); ++i)
        if (erase[i])
            gray[i] = 255;
}

// The median height of the marks that look like glyphs; 0 when there are too few to tell.
double typicalGlyphHeight(const std::vector<uint8_t>& gray, int w, int h)
{
    std::vector<uint8_t> ink(gray.size());
    for (std::size_t i = 0; i < gray.size(); ++i)
        ink[i] = gray[i] < 128;
    std::vector<int> heights;
    for (const Component& c : components(ink, w, h, [](int, int) {})) {
        if (c.height() < 4 || c.height() > h / 8 || c.width() > 3 * c.height() || c.count < 6)
            continue;
        heights.push_back(c.height());
    }
    if (heights.size() < 12)
        return 0;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

// How soft the picture's edges are: the mean number of pixels between page and ink where a
// row of pixels passes from one to the other (white above 224, ink below 64). Screen type drawn
// crisply takes a pixel or less; type shrunk, blurred or photographed takes two to four.
double edgeSoftness(const std::vector<uint8_t>& gray, int w, int h)
{
    std::array<int, 9> widths{};
    int n = 0;
    for (int y = 0; y < h; y += 2) {
        const uint8_t* row = gray.data() + std::size_t(y) * w;
        int lastEnd = -1;  // where the last pixel of page or ink stood
        bool lastInk = false;
        for (int x = 0; x < w; ++x) {
            const bool ink = row[x] < 64, page = row[x] > 224;
            if (!ink && !page)
                continue;
            if (lastEnd >= 0 && ink != lastInk && x - lastEnd - 1 <= 8) {
                ++widths[std::size_t(x - lastEnd - 1)];
                ++n;
            }
            lastEnd = x;
            lastInk = ink;
        }
    }
    if (n < 50)
        return 0;
    double sum = 0;
    for (std::size_t k = 0; k < widths.size(); ++k)
        sum += double(k) * widths[k];
    return sum / n;
}

// Unsharp masking: each pixel moves away from the mean of its neighbourhood (two passes of a
// three-pixel box, about a pixel's blur) by `amount` times its difference from it. Type shrunk,
// blurred or photographed gets back the steep edges the engine reads; crisp type changes little.
void sharpen(std::vector<uint8_t>& gray, int w, int h, int amount)
{
    std::vector<int> blurred(gray.begin(), gray.end()), across(gray.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            const int* row = blurred.data() + std::size_t(y) * w;
            int* out = across.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                out[x] = (row[std::max(0, x - 1)] + row[x] + row[std::min(w - 1, x + 1)]) / 3;
        }
        for (int y = 0; y < h; ++y) {
            const int* up = across.data() + std::size_t(std::max(0, y - 1)) * w;
            const int* row = across.data() + std::size_t(y) * w;
            const int* down = across.data() + std::size_t(std::min(h - 1, y + 1)) * w;
            int* out = blurred.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                out[x] = (up[x] + row[x] + down[x]) / 3;
        }
    }
    for (std::size_t i = 0; i < gray.size(); ++i)
        gray[i] = uint8_t(std::clamp(gray[i] + amount * (gray[i] - blurred[i]), 0, 255));
}

}  // namespace

PreparedImage prepareForRecognition(const QImage& upright)
{
    PreparedImage out;
    QImage image = upright.convertToFormat(QImage::Format_RGB32);
    const qint64 area = qint64(image.width()) * image.height();
    if (area > kSourcePixelBudget) {
        out.scale = std::sqrt(double(kSourcePixelBudget) / double(area));
        image = image.scaled(std::max(1, int(image.width() * out.scale)), std::max(1, int(image.height() * out.scale)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out.area = QRect(0, 0, upright.width(), upright.height());
    if (image.width() < 1 || image.height() < 1) {
        out.gray = image.convertToFormat(QImage::Format_Grayscale8);
        return out;
    }

    // A photo of a screen: the screen alone, evenly lit, its lean turned back.
    if (const QRect screen = screenArea(image); screen != image.rect()) {
        image = image.copy(screen);
        out.area = QRect(int(screen.x() / out.scale), int(screen.y() / out.scale), int(screen.width() / out.scale),
                         int(screen.height() / out.scale));
    }
    evenOutLight(image);
    if (const double lean = leanOfRows(image); lean != 0) {
        const Rgb page = pageColour(image);
        image = turnedBack(image, lean, qRgb(page.r, page.g, page.b));
        out.lean = lean;
    }
    const int w = image.width(), h = image.height();

    // The opening must outgrow the thickest stroke of bold screen type, which grows with the
    // picture's pixel density; a class block is several lines of text tall, so it survives.
    const int k = std::clamp(std::min(w, h) / 200, 7, 11) | 1;
    const Rgb page = pageColour(image);
    const std::vector<Block> blocks = findBlocks(image, page, k);

    // Every pixel's ground: the page, or the fill of the block it lies in.
    std::vector<int16_t> region(std::size_t(w) * h, -1);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Component& c = blocks[b].box;
        for (int y = c.y0; y <= c.y1; ++y)
            std::fill(region.begin() + std::ptrdiff_t(y) * w + c.x0, region.begin() + std::ptrdiff_t(y) * w + c.x1 + 1,
                      int16_t(b));
    }
    std::vector<uint8_t> dist(region.size());
    std::vector<std::array<int, 256>> histograms(blocks.size() + 1, std::array<int, 256>{});
    const int margin = std::max(2, k / 2);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            int b = region[i];
            int d = distance(row[x], page);
            if (b >= 0) {
                const Component& c = blocks[std::size_t(b)].box;
                const int toFill = distance(row[x], blocks[std::size_t(b)].fill);
                // The rounded corners and the anti-aliased rim of a block belong to the page.
                const bool rim = x - c.x0 < margin || c.x1 - x < margin || y - c.y0 < margin || c.y1 - y < margin;
                if (rim && d < toFill)
                    b = -1;
                else
                    d = toFill;
            }
            region[i] = int16_t(b);
            dist[i] = uint8_t(d);
            ++histograms[std::size_t(b + 1)][std::size_t(d)];
        }
    }
    // Per ground, the contrast of its text (a high percentile of the distances) maps to black; a
    // larger gain would fill the counters of bold condensed type. What most of a ground differs
    // from its colour by is noise (compression, a photo's moiré and grain): twice the median
    // difference, at least kGroundNoise, counts as ground.
    std::vector<double> gain(histograms.size(), 1.0);
    std::vector<int> noise(histograms.size(), kGroundNoise);
    for (std::size_t r = 0; r < histograms.size(); ++r) {
        qint64 total = 0;
        for (int v : histograms[r])
            total += v;
        qint64 seen = 0;
        int median = -1, reference = 255;
        for (int v = 0; v < 256; ++v) {
            seen += histograms[r][std::size_t(v)];
            if (median < 0 && seen * 2 >= total)
                median = v;
            if (seen * 1000 >= total * 999) {
                reference = v;
                break;
            }
        }
        noise[r] = std::clamp(2 * median, kGroundNoise, 48);
        gain[r] = 255.0 / std::max(64, reference - noise[r] + kGroundNoise);
    }
    std::vector<uint8_t> gray(dist.size());
    for (std::size_t i = 0; i < dist.size(); ++i) {
        const std::size_t r = std::size_t(region[i] + 1);
        const int d = std::max(0, dist[i] - noise[r]);
        gray[i] = uint8_t(255 - std::min(255, int(std::lround(d * gain[r]))));
    }

    // Soft type (shrunk, blurred, photographed) is sharpened and enlarged further than crisp
    // screen type, which both would only coarsen.
    const double softness = edgeSoftness(gray, w, h);
    const bool soft = softness >= kSoftEdges;
    out.soft = soft;
    out.verySoft = softness >= kVerySoftEdges;
    if (soft)
        sharpen(gray, w, h, out.verySoft ? kVerySoftSharpening : 1);
    eraseRules(gray, w, h, std::max(40, 6 * k), std::max(4, k - 1), std::max(3, k / 2), soft ? kSoftInk : kInk);

    double factor = 1.0;
    if (const double glyph = typicalGlyphHeight(gray, w, h); glyph > 0) {
        factor = std::clamp((soft ? kTargetSoftGlyphHeight : kTargetGlyphHeight) / glyph, 1.0, kMaxUpscale);
    } else if (std::min(w, h) < 1100) {
        factor = 2.0;  // too few marks to measure: small screenshots hold small type
    }
    const double pixels = double(w) * h;
    const double enginePixels = std::min(double(kEnginePixelBudget), double(kWorkPixelBudget) - pixels);
    factor = enginePixels > pixels ? std::min(factor, std::sqrt(enginePixels / pixels)) : 1.0;
    if (factor < 1.15)
        factor = 1.0;
    QImage result(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        std::copy_n(gray.begin() + std::ptrdiff_t(y) * w, w, result.scanLine(y));
    if (factor > 1.0)
        result = result.scaled(int(w * factor), int(h * factor), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.gray = result;
    out.scale *= factor;

    return out;
}

QList<QRect> unreadTextRows(const QImage& gray, const QList<QRect>& readWords, QList<QRect>* runTogether)
{
    // A mark wider than this many times its height is a rule or a bar, not a glyph; where words
    // whose letters ran together are asked for, a mark up to kWidestWord times is one of them.
    constexpr int kWidestGlyph = 4;
    constexpr int kWidestWord = 15;
    const int widest = runTogether ? kWidestWord : kWidestGlyph;
    // More rows than a week of class blocks holds are noise, not text that was missed.
    constexpr qsizetype kMostRows = 48;
    const int w = gray.width(), h = gray.height();
    if (w < 1 || h < 1 || gray.format() != QImage::Format_Grayscale8)
        return {};
    std::vector<uint8_t> ink(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < w; ++x)
            ink[std::size_t(y) * w + x] = row[x] < 128;
    }
    std::vector<QRect> glyphs;
    for (const Component& c : components(ink, w, h, [](int, int) {})) {
        if (c.height() < 6 || c.height() > std::max(12, h / 10) || c.width() > widest * c.height() || c.count < 8)
            continue;
        const QRect box(c.x0, c.y0, c.width(), c.height());
        const QPoint centre = box.center();
        const bool read = std::any_of(readWords.cbegin(), readWords.cend(),
                                      [&](const QRect& word) { return word.adjusted(-3, -3, 3, 3).contains(centre); });
        if (!read)
            glyphs.push_back(box);
    }
    std::sort(glyphs.begin(), glyphs.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    struct Row {
        QRect box;
        int marks = 0;
        int glyphHeight = 0;
        bool word = false;  // holds a mark as wide as a word whose letters ran together
    };
    std::vector<Row> rows;
    for (const QRect& g : glyphs) {
        Row* joined = nullptr;
        for (Row& r : rows) {
            const int overlap = std::min(r.box.bottom(), g.bottom()) - std::max(r.box.top(), g.top()) + 1;
            const int height = std::max(r.glyphHeight, g.height());
            if (overlap * 2 >= std::min(r.box.height(), g.height()) && g.left() - r.box.right() <= height) {
                joined = &r;
                break;
            }
        }
        if (joined) {
            joined->box = joined->box.united(g);
            ++joined->marks;
            joined->glyphHeight = std::max(joined->glyphHeight, g.height());
            joined->word = joined->word || g.width() > kWidestGlyph * g.height();
        } else {
            rows.push_back({g, 1, g.height(), g.width() > kWidestGlyph * g.height()});
        }
    }
    QList<QRect> out;
    for (const Row& r : rows) {
        // A single mark is a stray dot or stroke, unless it is wide enough to be letters run together.
        if (r.marks < 2 && r.box.width() < r.box.height() * 3 / 2)
            continue;
        const int pad = std::max(4, r.glyphHeight / 2);
        (r.word ? *runTogether : out).append(r.box.adjusted(-pad, -pad, pad, pad).intersected(QRect(0, 0, w, h)));
    }
    for (QList<QRect>* list : {&out, runTogether}) {
        if (!list)
            continue;
        std::sort(list->begin(), list->end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        if (list->size() > kMostRows)
            list->resize(kMostRows);
    }
    return out;
}

namespace {

// Grey ground, as greyBands and onWhiteGround take it: lighter than ink and darker than the page.
constexpr int kGreyGroundLow = 150;
constexpr int kGreyGroundHigh = 248;

// The rows of `band` that its glyph-like marks span (the band's own edges and rules left out),
// the band's whole width; empty when it holds none. The engine's line recogniser scales a line to
// a fixed height, so a rule above or below the words would shrink them.
QRect glyphRowsIn(const QImage& gray, const QRect& band)
{
    const int w = band.width(), h = band.height();
    std::vector<uint8_t> ink(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(band.y() + y) + band.x();
        for (int x = 0; x < w; ++x)
            ink[std::size_t(y) * w + x] = row[x] < 128;
    }
    int top = h, bottom = -1;
    const int least = std::max(6, h / 10);
    for (const Component& c : components(ink, w, h, [](int, int) {})) {
        // Words whose letters ran together count too; long rules and the band's edges do not.
        if (c.height() < least || c.height() * 10 > h * 7 || c.width() > 15 * c.height() || c.count < 8)
            continue;
        top = std::min(top, c.y0);
        bottom = std::max(bottom, c.y1);
    }
    if (bottom < top)
        return {};
    const int pad = std::max(3, (bottom - top + 1) / 4);
    return QRect(band.x(), band.y() + top, w, bottom - top + 1).adjusted(0, -pad, 0, pad).intersected(band);
}

}  // namespace

QList<QRect> greyBands(const QImage& gray)
{
    // A band is grey in at least this share of each of its rows, text and all; it is at least
    // kLeastBandHeight rows tall and at most a sixth of the picture (a grey page is no band).
    constexpr double kGreyShare = 0.4;
    constexpr int kLeastBandHeight = 12;
    constexpr int kBridgedRows = 2;
    const int w = gray.width(), h = gray.height();
    if (w < 1 || h < 1 || gray.format() != QImage::Format_Grayscale8)
        return {};
    std::vector<uint8_t> grey(std::size_t(h), 0), inked(std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(y);
        int n = 0, ink = 0;
        for (int x = 0; x < w; x += 2) {
            n += row[x] >= kGreyGroundLow && row[x] <= kGreyGroundHigh;
            ink += row[x] < 128;
        }
        grey[std::size_t(y)] = 2 * n >= kGreyShare * w;
        inked[std::size_t(y)] = ink > 0;
    }
    QList<QRect> out;
    for (int y = 0; y < h;) {
        if (!grey[std::size_t(y)]) {
            ++y;
            continue;
        }
        int end = y, ink = 0;
        for (int k = y; k < h && k - end <= kBridgedRows + 1; ++k)
            if (grey[std::size_t(k)])
                end = k;
        for (int k = y; k <= end; ++k)
            ink += inked[std::size_t(k)];
        const int height = end - y + 1;
        if (height >= kLeastBandHeight && height <= h / 6 && ink * 4 >= height)
            if (const QRect text = glyphRowsIn(gray, QRect(0, y, w, height)); !text.isEmpty())
                out.append(text);
        y = end + 1;
    }
    return out;
}

QImage onWhiteGround(const QImage& part)
{
    // What lies within this much of the ground's grey (compression and blur) is ground.
    constexpr int kGroundSpread = 16;
    std::array<int, 256> histogram{};
    for (int y = 0; y < part.height(); ++y) {
        const uchar* row = part.constScanLine(y);
        for (int x = 0; x < part.width(); ++x)
            ++histogram[row[x]];
    }
    const auto mode = std::max_element(histogram.begin() + kGreyGroundLow, histogram.begin() + kGreyGroundHigh + 1);
    const int ground = int(mode - histogram.begin());
    const int top = std::max(1, ground - kGroundSpread);
    QImage out(part.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < part.height(); ++y) {
        const uchar* from = part.constScanLine(y);
        uchar* to = out.scanLine(y);
        for (int x = 0; x < part.width(); ++x)
            to[x] = from[x] >= top ? 255 : uchar(from[x] * 255 / top);
    }
    return out;
}

std::vector<std::pair<qsizetype, qsizetype>> piecesOfOneLine(const QList<RecognizedTextLine>& lines, QSize size,
                                                             double apart, int most)
{
    struct Piece {
        QRectF box;  // in the picture's pixels, from the top
        bool candidate = false;  // a first reading with some text
        bool codeStart = false;
        bool figure = false;
    };
    std::vector<Piece> pieces;
    pieces.reserve(std::size_t(lines.size()));
    for (const RecognizedTextLine& l : lines) {
        const QRectF& b = l.boundingBox;
        const QString t = l.text.trimmed();
        pieces.push_back({QRectF(b.left() * size.width(), (1.0 - b.bottom()) * size.height(), b.width() * size.width(),
                                 b.height() * size.height()),
                          !l.secondReading && !t.isEmpty(), t.size() >= 2 && t.front().isUpper() && t[1].isLetter(),
                          std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); })});
    }
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    std::vector<bool> taken(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size() && int(pairs.size()) < most; ++i) {
        const Piece& a = pieces[i];
        if (!a.candidate || !a.codeStart || taken[i])
            continue;
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            const Piece& b = pieces[j];
            if (j == i || !b.candidate || taken[j] || (!a.figure && !b.figure))
                continue;
            // Of one row: the lower piece lies mostly within the height of the other.
            const double height = std::min(a.box.height(), b.box.height());
            const double overlap = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
            const double gap = b.box.left() - a.box.right();
            if (b.box.left() <= a.box.left() || overlap < 0.7 * height || std::abs(gap) > apart * height)
                continue;
            pairs.emplace_back(qsizetype(i), qsizetype(j));
            taken[i] = taken[j] = true;
            break;
        }
    }
    return pairs;
}

}  // namespace platform::detail
