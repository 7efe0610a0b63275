#include "kit/painting.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRawFont>
#include <QSet>
#include <QThread>
#include <QGuiApplication>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/symbols.h"

namespace {

// Painting's caches (pictures, loaded font faces) belong to the application's thread; painting
// done elsewhere goes without them.
bool onApplicationThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

// Four floats in one register; each lane is computed exactly as a lone float would be.
typedef float Floats4 __attribute__((vector_size(16)));

Floats4 load4(const float* p)
{
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Floats4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// The running sums of every column of a w × h image at once, row by row (see boxBlurPass).
void blurColumns(const float* data, float* out, int w, int h, int r)
{
    const float norm = 1.0f / float(2 * r + 1);
    const Floats4 norm4 = {norm, norm, norm, norm};
    const std::vector<float> zeros(size_t(w), 0.0f);
    const auto row = [&](int i) { return i < 0 || i >= h ? zeros.data() : data + size_t(i) * size_t(w); };
    std::vector<float> sums(size_t(w), 0.0f);
    float* s = sums.data();
    const int vectorEnd = w - w % 4;
    for (int i = -r; i <= r; ++i) {
        const float* in = row(i);
        int c = 0;
        for (; c < vectorEnd; c += 4)
            store4(s + c, load4(s + c) + load4(in + c));
        for (; c < w; ++c)
            s[c] += in[c];
    }
    for (int i = 0; i < h; ++i) {
        float* o = out + size_t(i) * size_t(w);
        const float* entering = row(i + r + 1);
        const float* leaving = row(i - r);
        int c = 0;
        for (; c < vectorEnd; c += 4) {
            Floats4 sum = load4(s + c);
            store4(o + c, sum * norm4);
            sum += load4(entering + c) - load4(leaving + c);
            store4(s + c, sum);
        }
        for (; c < w; ++c) {
            o[c] = s[c] * norm;
            s[c] += entering[c] - leaving[c];
        }
    }
}

// out (h wide, w high) = in (w wide, h high) mirrored on its diagonal; four by four where it can.
void transpose(const float* in, float* out, int w, int h)
{
    const auto at = [](auto* p, int stride, int row, int column) {
        return p + size_t(row) * size_t(stride) + size_t(column);
    };
    const int w4 = w - w % 4;
    const int h4 = h - h % 4;
#if defined(__SSE__)
    for (int y = 0; y < h4; y += 4) {
        for (int x = 0; x < w4; x += 4) {
            __m128 r0 = _mm_loadu_ps(at(in, w, y, x));
            __m128 r1 = _mm_loadu_ps(at(in, w, y + 1, x));
            __m128 r2 = _mm_loadu_ps(at(in, w, y + 2, x));
            __m128 r3 = _mm_loadu_ps(at(in, w, y + 3, x));
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(at(out, h, x, y), r0);
            _mm_storeu_ps(at(out, h, x + 1, y), r1);
            _mm_storeu_ps(at(out, h, x + 2, y), r2);
            _mm_storeu_ps(at(out, h, x + 3, y), r3);
        }
    }
#else
    for (int y = 0; y < h4; ++y)
        for (int x = 0; x < w4; ++x)
            *at(out, h, x, y) = *at(in, w, y, x);
#endif
    // The right and bottom strips the blocks leave.
    for (int y = 0; y < h; ++y)
        for (int x = y < h4 ? w4 : 0; x < w; ++x)
            *at(out, h, x, y) = *at(in, w, y, x);
}

}  // namespace

// Gaussian blur of standard deviation sigma approximated by three box blurs (the error is a
// few per cent, invisible at a shadow's opacity). A running sum along each line: start with the
// 2r + 1 values around the first one (values outside the image are 0), then add the difference
// of the value entering and the one leaving. Every line gets exactly these float operations in
// this order, however the lines are walked; so all columns are summed side by side, four at a
// time, and a horizontal pass sums the columns of the transposed image.
void boxBlurPass(std::vector<float>& data, int w, int h, int r, bool horizontal)
{
    if (r <= 0)
        return;
    // Scratch space kept between passes: it is overwritten whole, so it is never cleared.
    thread_local std::vector<float> first;
    thread_local std::vector<float> second;
    if (first.size() < data.size()) {
        first.resize(data.size());
        second.resize(data.size());
    }
    if (horizontal) {
        transpose(data.data(), first.data(), w, h);
        blurColumns(first.data(), second.data(), h, w, r);
        transpose(second.data(), data.data(), h, w);
    } else {
        blurColumns(data.data(), first.data(), w, h, r);
        std::copy(first.data(), first.data() + data.size(), data.data());
    }
}

namespace {

int blurExtent(double radius)
{
    // The blur radius is read as twice the standard deviation; three deviations hold
    // everything visible.
    return int(std::ceil(1.5 * std::max(0.0, radius)));
}

}  // namespace

// A shadow of a rounded square of corner radius `corner`, blurred, padded by the blur extent,
// with a one-point stretchable middle: the nine-slice source for any card size.
QImage cardShadowTile(double corner, const CardShadow& shadow)
{
    const int extent = blurExtent(shadow.radius);
    const int c = int(std::ceil(corner));
    const int side = 2 * (extent + c) + 1;
    QImage mask(side, side, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const QRectF square(extent, extent, 2 * c + 1, 2 * c + 1);
        paintInRowBands(p, square, corner, false,
                        [&](QPainter& q) { q.drawRoundedRect(square, corner, corner); });
    }
    std::vector<float> a(size_t(side * side));
    for (int y = 0; y < side; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < side; ++x)
            a[size_t(y * side + x)] = line[x] / 255.0f;
    }
    const double sigma = shadow.radius / 2.0;
    // Box width for three passes that add up to the wanted variance.
    const int r = std::max(0, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(a, side, side, r, true);
        boxBlurPass(a, side, side, r, false);
    }
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    const float cr = float(shadow.color.redF()), cg = float(shadow.color.greenF()),
                cb = float(shadow.color.blueF()), ca = float(shadow.color.alphaF());
    // A black shadow (the usual one) has colour channels of 0 * alpha * 255 + 0.5, which are 0.
    const bool black = cr == 0 && cg == 0 && cb == 0;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const float* values = a.data() + size_t(y) * size_t(side);
        for (int x = 0; x < side; ++x) {
            const float alpha = std::clamp(values[x] * ca, 0.0f, 1.0f);
            line[x] = black ? qRgba(0, 0, 0, int(alpha * 255 + 0.5f))
                            : qRgba(int(cr * alpha * 255 + 0.5f), int(cg * alpha * 255 + 0.5f),
                                    int(cb * alpha * 255 + 0.5f), int(alpha * 255 + 0.5f));
        }
    }
    return out;
}

namespace {

const QImage& cachedShadowTile(double corner, const CardShadow& shadow)
{
    // Painting happens on the GUI thread and the PDF writer's thread at most; one cache each.
    thread_local QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(corner).arg(shadow.radius).arg(shadow.color.rgba64().toArgb32());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, cardShadowTile(corner, shadow));
    return *it;
}

}  // namespace

CardShadow optionCardShadow()
{
    return CardShadow{platform::srgb(0, 0, 0, 0.045), 16.0, QPointF(0, 8)};
}

QMarginsF cardShadowMargins(const CardShadow& shadow)
{
    const double e = blurExtent(shadow.radius);
    return QMarginsF(std::max(0.0, e - shadow.offset.x()), std::max(0.0, e - shadow.offset.y()),
                     std::max(0.0, e + shadow.offset.x()), std::max(0.0, e + shadow.offset.y()));
}

QPainterPath roundedCardPath(const QRectF& rect, double cornerRadius)
{
    QPainterPath path;
    const double r = std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2.0);
    path.addRoundedRect(rect, r, r);
    return path;
}

namespace {

void paintShadowSlices(QPainter& painter, const QRectF& rect, double cornerRadius, const CardShadow& shadow,
                       bool skipCentre)
{
    if (shadow.color.alpha() == 0 || rect.isEmpty())
        return;
    const double corner = std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2.0);
    const QImage& tile = cachedShadowTile(corner, shadow);
    const double e = blurExtent(shadow.radius);
    const double edge = e + std::ceil(corner);  // the fixed border of the nine-slice source
    const QRectF target = rect.translated(shadow.offset).adjusted(-e, -e, e, e);
    const double side = tile.width();
    // Source and target columns/rows: fixed border, stretched middle, fixed border.
    const double sx[4] = {0, edge, side - edge, side};
    const double tx[4] = {target.left(), target.left() + edge, target.right() - edge, target.right()};
    const double ty[4] = {target.top(), target.top() + edge, target.bottom() - edge, target.bottom()};
    if (tx[2] < tx[1] || ty[2] < ty[1]) {
        painter.drawImage(target, tile);
        return;
    }
    // The edges are stretched only along the direction in which the tile does not change, so
    // plain (unsmoothed) sampling is exact and much cheaper.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (skipCentre && row == 1 && col == 1)
                continue;
            const QRectF src(sx[col], sx[row], sx[col + 1] - sx[col], sx[row + 1] - sx[row]);
            const QRectF dst(tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]);
            if (dst.width() > 0 && dst.height() > 0)
                painter.drawImage(dst, tile, src);
        }
    }
}

}  // namespace

void paintCardShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const CardShadow& shadow)
{
    paintShadowSlices(painter, rect, cornerRadius, shadow, false);
}

void paintCardBackground(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& fill,
                         const std::optional<CardShadow>& shadow)
{
    if (shadow) {
        // The shadow's flat middle lies under an opaque card when the offset is smaller than
        // the corner: the largest part of the shadow need not be drawn at all.
        const bool covered = fill.alpha() == 255 && std::abs(shadow->offset.x()) < cornerRadius &&
                             std::abs(shadow->offset.y()) < cornerRadius;
        paintShadowSlices(painter, rect, cornerRadius, *shadow, covered);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(roundedCardPath(rect, cornerRadius));
    painter.restore();
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(rect.width(), rect.height()) / 2.0;
    paintShapesCached(painter, rect,
                      shapeCacheKey(u"capsule", {rect.x(), rect.y(), rect.width(), rect.height()}, {fill}),
                      [&](QPainter& p) {
                          paintInRowBands(p, rect, r, false, [&](QPainter& q) {
                              q.setPen(Qt::NoPen);
                              q.setBrush(fill);
                              q.drawRoundedRect(rect, r, r);
                          });
                      });
    painter.restore();
}

QRect roundedCardInterior(const QRectF& rect, double cornerRadius)
{
    const double r = std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2.0);
    const int left = int(std::ceil(rect.left()));
    const int right = int(std::floor(rect.right()));
    const int top = int(std::ceil(rect.top() + r));
    const int bottom = int(std::floor(rect.bottom() - r));
    if (right <= left || bottom <= top)
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

namespace {

// Appends the bytes of `value` as they lie in memory, two to a character: a key that only has to
// tell values apart need not spell them out, and spelling doubles out costs more than painting
// from the cache.
template <typename T>
void appendRaw(QString& key, const T& value)
{
    static_assert(sizeof(T) % 2 == 0);
    key.append(reinterpret_cast<const QChar*>(&value), qsizetype(sizeof(T) / 2));
}

}  // namespace

void paintShapesCached(QPainter& painter, const QRectF& bounds, const QString& key,
                       const std::function<void(QPainter&)>& paint, const QRect& solid, const QColor& solidFill)
{
    const QTransform device = painter.deviceTransform();
    const bool wholePixelOffset = device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx())
                                  && device.dy() == std::floor(device.dy());
    const QPaintEngine* engine = painter.paintEngine();
    if (!onApplicationThread() || !wholePixelOffset || !engine || engine->type() != QPaintEngine::Raster
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || bounds.isEmpty()) {
        paint(painter);
        return;
    }
    const QRect area = bounds.toAlignedRect();
    // The caller's key (which ends where its length says), then the numbers as they lie in memory.
    QString fullKey;
    fullKey.reserve(key.size() + 24);
    fullKey += u"shapes\x1f";
    appendRaw(fullKey, qint32(key.size()));
    fullKey += key;
    const qint32 numbers[] = {area.x(), area.y(), area.width(), area.height(), qint32(painter.renderHints())};
    appendRaw(fullKey, numbers);
    appendRaw(fullKey, painter.opacity());
    QPixmap picture;
    if (!QPixmapCache::find(fullKey, &picture)) {
        // A shape seen once is painted as it is: most are seen again (the next paint, the next
        // row alike), but a first showing should not pay for a picture as well.
        static QSet<QString> seenOnce;
        if (!seenOnce.contains(fullKey)) {
            if (seenOnce.size() > 5000)
                seenOnce.clear();
            seenOnce.insert(fullKey);
            paint(painter);
            return;
        }
        seenOnce.remove(fullKey);
        picture = QPixmap(area.size());
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        onPicture.setRenderHints(painter.renderHints());
        onPicture.setOpacity(painter.opacity());
        onPicture.translate(-area.topLeft());
        paint(onPicture);
        onPicture.end();
        QPixmapCache::insert(fullKey, picture);
    }
    const double opacity = painter.opacity();
    const QRect inner = solid & area;
    painter.setOpacity(1);
    if (inner.isEmpty()) {
        painter.drawPixmap(area.topLeft(), picture);
    } else {
        const QRect around[4] = {QRect(QPoint(area.left(), area.top()), QPoint(area.right(), inner.top() - 1)),
                                 QRect(QPoint(area.left(), inner.bottom() + 1), QPoint(area.right(), area.bottom())),
                                 QRect(QPoint(area.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
                                 QRect(QPoint(inner.right() + 1, inner.top()), QPoint(area.right(), inner.bottom()))};
        for (const QRect& piece : around) {
            if (!piece.isEmpty())
                painter.drawPixmap(piece.topLeft(), picture, piece.translated(-area.topLeft()));
        }
    }
    painter.setOpacity(opacity);
    // In bands: a fill of many rows at once would go to the thread pool as well.
    if (!inner.isEmpty())
        fillRectInRowBands(painter, inner, solidFill);
}

namespace {

// A fill of more spans than this at once goes to the raster engine's thread pool.
constexpr int kMostSpansInOneFill = 95;

// Whether `painter` paints on the raster engine at a whole-pixel offset, where its rows are the
// device's rows.
bool paintsWholeRows(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform device = painter.deviceTransform();
    return engine && engine->type() == QPaintEngine::Raster && device.type() <= QTransform::TxTranslate
           && device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy());
}

// The most spans row `y` of a shape `rows` tall can have, counted from its top. Each edge has a
// partly covered pixel (none where a fill's straight side lies on a pixel's edge), and a curve one
// more for every pixel it crosses sideways in the row: near the top or bottom of a curve of radius
// r the edge runs sqrt(2rd - d²) pixels sideways in its first d rows. Between the edges are the
// covered runs: a fill's middle, or an outline's stroke on either side. The rasteriser does not
// always join neighbouring cells of the same coverage, so this counts a little more than a
// finished row shows.
int spansInRow(int y, int rows, double radius, bool outline, bool sidesOnPixels)
{
    const int edgesPerSide = outline ? 2 : 1;
    const int runs = outline ? 2 : 1;
    const double depth = std::min(y, rows - 1 - y);
    double perEdge = outline || !sidesOnPixels ? 1 : 0;
    if (depth < radius) {
        const auto across = [radius](double d) {
            d = std::min(d, radius);
            return std::sqrt(std::max(0.0, 2 * radius * d - d * d));
        };
        perEdge = std::ceil(across(depth + 1) - across(depth)) + 1;
    }
    return int(2 * edgesPerSide * perEdge) + runs + 1;
}

}  // namespace

void paintInRowBands(QPainter& painter, const QRectF& bounds, double cornerRadius, bool outline,
                     const std::function<void(QPainter&)>& paint)
{
    if (bounds.isEmpty() || !paintsWholeRows(painter)) {
        paint(painter);
        return;
    }
    // The painter's offset is whole pixels, so its whole rows are the device's.
    const int top = int(std::floor(bounds.top()));
    const int bottom = int(std::ceil(bounds.bottom()));
    const int rows = bottom - top;
    const double radius = std::clamp(cornerRadius, 0.0, rows / 2.0);
    const bool sidesOnPixels =
        bounds.left() == std::floor(bounds.left()) && bounds.right() == std::floor(bounds.right());
    // Where each band ends: as many rows as keep their spans within one fill's worth.
    std::vector<int> ends;
    for (int y = 0, spans = 0; y < rows; ++y) {
        const int row = spansInRow(y, rows, radius, outline, sidesOnPixels);
        if (spans + row > kMostSpansInOneFill && spans > 0) {
            ends.push_back(top + y);
            spans = 0;
        }
        spans += row;
    }
    if (ends.empty()) {
        paint(painter);
        return;
    }
    ends.push_back(bottom);
    // The first band reaches up and the last down without end, and every band runs sideways without
    // end: whatever the shape paints beyond `bounds` is painted once, as in one go.
    constexpr int kFar = 1 << 22;
    painter.save();
    int from = -kFar;
    for (const int end : ends) {
        const int to = end == bottom ? kFar : end;
        painter.save();
        painter.setClipRect(QRect(-kFar, from, 2 * kFar, to - from), Qt::IntersectClip);
        paint(painter);
        painter.restore();
        from = to;
    }
    painter.restore();
}

void fillRectInRowBands(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    const QRect whole = rect.toRect();
    if (QRectF(whole) == rect && paintsWholeRows(painter)) {
        // A rectangle on whole pixels is a span a row: plain fills of fewer rows need no clip.
        for (int y = whole.top(); y <= whole.bottom(); y += kMostSpansInOneFill) {
            const int rows = std::min(kMostSpansInOneFill, whole.bottom() + 1 - y);
            painter.fillRect(QRect(whole.left(), y, whole.width(), rows), brush);
        }
        return;
    }
    paintInRowBands(painter, rect, 0, false, [&](QPainter& p) { p.fillRect(rect, brush); });
}

QString shapeCacheKey(QStringView kind, std::initializer_list<double> numbers, std::initializer_list<QColor> colors)
{
    QString key;
    key.reserve(kind.size() + 1 + qsizetype(numbers.size() * 4 + colors.size() * 4));
    key += kind;
    key += u':';
    for (const double n : numbers)
        appendRaw(key, n);
    for (const QColor& c : colors)
        appendRaw(key, c.isValid() ? quint64(c.rgba64()) : quint64(0));
    return key;
}

void paintRoundedFill(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& fill)
{
    paintShapesCached(painter, rect,
                      shapeCacheKey(u"panel", {rect.x(), rect.y(), rect.width(), rect.height(), cornerRadius}, {fill}),
                      [&](QPainter& q) { q.fillPath(roundedCardPath(rect, cornerRadius), fill); },
                      roundedCardInterior(rect, cornerRadius), fill);
}

void paintFilledEllipse(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    paintShapesCached(painter, rect, shapeCacheKey(u"circle", {rect.x(), rect.y(), rect.width(), rect.height()}, {fill}),
                      [&](QPainter& q) {
                          q.setPen(Qt::NoPen);
                          q.setBrush(fill);
                          q.drawEllipse(rect);
                      });
}

namespace {

// Every symbol font drawn so far, as the painter uses it (the widget's font fills in what the
// symbol font leaves unset, its weight among others), held for the life of the process: a font
// made for one paint lets go of its loaded engine when it goes, the font cache drops such engines
// after a while, and the first paint after an idle spell would load each one again (a font
// match, about a millisecond each). Fonts of the application's thread only.
void holdSymbolFont(const QFont& used)
{
    if (!onApplicationThread())
        return;
    static QSet<QFont> held;
    if (held.contains(used))
        return;
    held.insert(used);
    // Loaded by the held copy, which keeps it.
    QFontMetricsF(used).height();
}

// The icon font's face for one font as the painter resolved it, size included, held for the life
// of the process. Each size Qt loads as a font of its own is matched anew against the system's
// fonts and rendering rules (a quarter of a millisecond or so, several sizes in a first frame);
// a face of the same style loaded once and re-sized renders the same glyphs without that match.
// Invalid where re-sizing is not available.
QRawFont sizedSymbolFace(const QFont& font)
{
    static QHash<QFont, QRawFont> sized;
    if (const auto it = sized.constFind(font); it != sized.constEnd())
        return *it;
    QFont style = font;
    style.setPixelSize(1);
    static QHash<QFont, QRawFont> styles;
    QRawFont face;
    if (const auto it = styles.constFind(style); it != styles.constEnd()) {
        face = *it;
        face.setPixelSize(font.pixelSize());
    } else {
        face = QRawFont::fromFont(font);
        styles.insert(style, face);
    }
    if (!face.isValid() || face.pixelSize() != font.pixelSize())
        face = QRawFont();
    sized.insert(font, face);
    return face;
}

// Draws `text` in the painter's font centred in `box` exactly as drawText(box, Qt::AlignCenter)
// would (the same glyphs, advances, line box and clip), from a re-sized face. Only in the
// application's thread on a raster device whose painter at most moves what it draws: scaled or
// turned glyphs, other threads and other devices (PDF) are left to drawText. False when not drawn.
bool drawSymbolFromSizedFace(QPainter& painter, const QRectF& box, const QString& text)
{
    if (!onApplicationThread())
        return false;
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster
        || painter.deviceTransform().type() > QTransform::TxTranslate || painter.device()->devicePixelRatio() != 1.0)
        return false;
    const QFont& font = painter.font();
    if (font.pixelSize() <= 0)
        return false;
    const QRawFont face = sizedSymbolFace(font);
    if (!face.isValid())
        return false;
    const QList<quint32> glyphs = face.glyphIndexesForString(text);
    if (glyphs.isEmpty())
        return false;
    // Text lays out in 1/64 pixel steps; the same sums land the glyph on the same pixels.
    const auto step = [](qreal v) { return std::round(v * 64) / 64; };
    const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal width = 0;
    for (const QPointF& advance : advances) {
        positions.append(QPointF(width, 0));
        width += step(advance.x());
    }
    const qreal ascent = step(face.ascent());
    const qreal height = ascent + step(face.descent());
    const QRectF line(box.x() + (box.width() - width) / 2, box.y() + (box.height() - height) / 2, width, height);
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // drawText clips to the box only when the line does not fit in it.
    if (!box.contains(line))
        painter.setClipRect(box, Qt::IntersectClip);
    painter.drawGlyphRun(QPointF(line.x(), line.y() + ascent), run);
    return true;
}

}  // namespace

void paintSymbol(QPainter& painter, const QString& symbolName, const QRectF& box, double points,
                 const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(platform::symbolFont(points));
    painter.setPen(color);
    const QString text = platform::symbolText(symbolName);
    if (!drawSymbolFromSizedFace(painter, box, text)) {
        holdSymbolFont(painter.font());
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

double symbolPointsBesideText(double textPoints)
{
    return textPoints * 1.2;
}
