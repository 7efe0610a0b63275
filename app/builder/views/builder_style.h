#pragma once
// Painting helpers shared by the schedule builder's painted screens and the timetable PDF:
// card backgrounds with a soft shadow, capsules, the soft tint of inner panels and symbols.
//
// Shadows are painted here rather than through QGraphicsDropShadowEffect: a list of up to 200
// cards with one effect each scrolls badly, while a pre-blurred nine-slice image is cheap to
// draw any number of times (and also works on a QPdfWriter).
#include <QColor>
#include <QAbstractButton>
#include <QLabel>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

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

// A capsule (fully rounded ends) filled with `fill`.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill);

// The fill of inner panels, chips and grid columns: white at opacity 0.08 in dark mode,
// otherwise the theme's canvas at opacity 0.72. Read from the settings at every call.
QColor softTint();

// Whether "appDarkMode" is on now (read at every call).
bool builderDarkMode();

// Symbols by the application's symbol names ("chevron.left", "star.fill", …). The size is
// the glyph box at the given point size; painting centres the glyph in `box`.
QSizeF symbolSize(const QString& symbolName, double points);
void paintSymbol(QPainter& painter, const QString& symbolName, const QRectF& box, double points,
                 const QColor& color);

// ---- Small widgets shared by the builder screens ----

// A label whose text colour comes from a palette function at every paint, so a theme or
// dark-mode switch needs only a repaint. Shows its text as plain text.
class PaletteLabel : public QLabel {
public:
    PaletteLabel(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_color;
};

// Repaints `widget` (and so its children) whenever "appTheme" or "appDarkMode" changes.
void repaintOnAppearanceChange(QWidget* widget);

// A symbol painted at a fixed size, optionally on a filled circle.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& symbolName, double points, std::function<QColor()> color, QWidget* parent = nullptr);
    // A circle of `diameter` filled with `circleColor` behind the symbol.
    void setCircle(double diameter, std::function<QColor()> circleColor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_points;
    std::function<QColor()> m_color;
    double m_diameter = 0;
    std::function<QColor()> m_circleColor;
};

// A painted push button: a symbol or a text on a circle or a capsule, colours from functions.
class PaintedButton : public QAbstractButton {
public:
    enum class Shape { Circle, Capsule };
    PaintedButton(Shape shape, std::function<QColor()> fill, std::function<QColor()> foreground, QWidget* parent = nullptr);
    void setSymbol(const QString& symbolName, double points);
    void setPadding(double horizontal, double vertical);
    void setFixedDiameter(int diameter);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    std::function<QColor()> m_fill;
    std::function<QColor()> m_foreground;
    QString m_symbol;
    double m_symbolPoints = 0;
    double m_padH = 0;
    double m_padV = 0;
};

// An indeterminate activity spinner (the platform's large one), tinted with a colour function.
class ActivitySpinner : public QWidget {
public:
    explicit ActivitySpinner(std::function<QColor()> color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(37, 37); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    std::function<QColor()> m_color;
    int m_timer = 0;
    int m_step = 0;
};
