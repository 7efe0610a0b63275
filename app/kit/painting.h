#pragma once
// Painting helpers shared by every painted screen and the timetable PDF:
// card backgrounds with a soft shadow, capsules and symbols.
//
// Shadows are painted here rather than through QGraphicsDropShadowEffect: a list of up to 200
// cards with one effect each scrolls badly, while a pre-blurred nine-slice image is cheap to
// draw any number of times (and also works on a QPdfWriter).
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QBrush;
class QPainter;

// A shadow cast by a card: colour (with its opacity), blur radius in points, offset.
struct CardShadow {
    QColor color;
    double radius = 0;
    QPointF offset;

    friend bool operator==(const CardShadow&, const CardShadow&) = default;
};

// The option cards' shadow: black at opacity 0.045, radius 16, 8 points down.
CardShadow optionCardShadow();

// How far the painted shadow reaches beyond the card's rectangle on each side. A widget that
// paints a shadowed card keeps at least this much room around it (or accepts clipping).
QMarginsF cardShadowMargins(const CardShadow& shadow);

// A rounded rectangle standing in for the platform's "continuous" corners.
QPainterPath roundedCardPath(const QRectF& rect, double cornerRadius);

// Fills `rect` with `fill` in a rounded rectangle, after painting `shadow` beneath it.
void paintCardBackground(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& fill,
                         const std::optional<CardShadow>& shadow = std::nullopt);

// Only the shadow of a card (for callers that fill the card themselves).
void paintCardShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const CardShadow& shadow);
// The nine-slice source that card shadows of corner radius `corner` are painted from, and one
// pass of the box blur it is made with (exposed for the tests that hold them to the direct blur).
QImage cardShadowTile(double corner, const CardShadow& shadow);
void boxBlurPass(std::vector<float>& data, int w, int h, int r, bool horizontal);

// A capsule (fully rounded ends) filled with `fill`.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill);
// A roundedCardPath of `rect` filled with `fill`, and an ellipse filling `rect` without an
// outline: the panels and circles of the controls, painted through paintShapesCached.
void paintRoundedFill(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& fill);
void paintFilledEllipse(QPainter& painter, const QRectF& rect, const QColor& fill);

// Paints the antialiased shapes that `paint` draws inside `bounds` (fills and outlines, no text)
// from a picture kept under `key` and the painter's opacity, drawing them afresh only the first
// time. `key` names everything the shapes depend on besides their bounds (kind, geometry,
// colours); `paint` sets its own pen and brush. Qt's raster engine hands every sizeable
// antialiased fill to its thread pool and waits for it, which on a busy machine costs far more
// than the fill; copying a picture at a whole-pixel offset stays on this thread and gives the same
// pixels, since a shape rasterised on a transparent picture and laid over the target blends by
// the same arithmetic as the shape filled on the target directly. Painters that are scaled,
// rotated, at a fractional offset, not on the raster engine (a PDF) or in another composition
// mode are painted directly. Not for pens of one pixel or less: Qt draws those line by line,
// blending the pixels where two lines meet twice, which a picture would not repeat.
//
// `solid`, when given, is a rectangle of whole pixels that the shapes cover completely in
// `solidFill`: it is filled directly (a plain fill costs less than copying the picture there),
// and the picture is copied around it.
void paintShapesCached(QPainter& painter, const QRectF& bounds, const QString& key,
                       const std::function<void(QPainter&)>& paint, const QRect& solid = {},
                       const QColor& solidFill = {});

// The whole pixels in the middle rows of a roundedCardPath that the path covers completely:
// between its corners, less the partly covered edge columns.
QRect roundedCardInterior(const QRectF& rect, double cornerRadius);

// Paints what `paint` draws inside `bounds` in horizontal bands of whole device rows, each clipped
// to its band. Qt's raster engine hands every fill or blend of more than 95 spans (a span is a run
// within one row, so a tall shape has at least one a row) to its thread pool in pieces and waits
// for them: on a busy or single core that costs a few context switches a fill, more than the fill
// itself, and the first such fill also starts a pool thread. Clipping leaves every pixel's coverage
// as it is, so the bands give exactly the pixels of one paint.
//
// `cornerRadius` is how far the shape's curved edges (circular arcs) reach in from its top and
// bottom: 0 for a rectangle, half the height for a circle or a capsule. `outline` marks a stroke,
// which has two edges on each side. Painters that are scaled, rotated, at a fractional offset or
// not on the raster engine, and shapes with too few spans to need it, are painted in one go.
void paintInRowBands(QPainter& painter, const QRectF& bounds, double cornerRadius, bool outline,
                     const std::function<void(QPainter&)>& paint);
// A rectangle filled through paintInRowBands (a plain fill in pieces when it lies on whole pixels).
void fillRectInRowBands(QPainter& painter, const QRectF& rect, const QBrush& brush);

// A key for paintShapesCached: the kind of shape, then the numbers and colours that draw it.
QString shapeCacheKey(QStringView kind, std::initializer_list<double> numbers, std::initializer_list<QColor> colors);

// Symbols by the application's symbol names ("chevron.left", "star.fill", …), drawn from the
// icon font centred in `box`, the glyph `points` tall. Every painted symbol of the builder goes
// through here.
void paintSymbol(QPainter& painter, const QString& symbolName, const QRectF& box, double points,
                 const QColor& color);

// The icon font's glyphs carry a margin of about a twelfth on each side: a symbol drawn at
// symbolPointsBesideText(p) looks as tall as text of `p` points beside it.
double symbolPointsBesideText(double textPoints);
