#pragma once
// More pieces of the screen kit: a rounded panel that answers clicks and the keyboard, a panel
// on a diagonal gradient with its own painted shadow, a capsule progress bar, and a one-line
// label that shrinks its text before cutting it.
#include <QWidget>
#include <optional>

#include "kit/painted_accessibility.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"

// A RoundedPanel that is one big button: a click anywhere, Space or Return runs `clicked`, and
// assistive technology sees a button whose press does the same.
class ClickablePanel : public RoundedPanel, public AccessibleButtonSource {
    Q_OBJECT
public:
    ClickablePanel(double cornerRadius, ColorFn fill, QWidget* parent = nullptr);
    void pressAccessibly() override { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};

// A panel filled with a gradient from its top-leading to its bottom-trailing corner, over a
// shadow it paints itself inside its margins (keep `shadowRoom` free around the panel's body).
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    using ColorsFn = std::function<QList<QColor>()>;
    using ShadowFn = std::function<std::optional<CardShadow>()>;
    GradientPanel(double cornerRadius, ColorsFn colors, ShadowFn shadow, QWidget* parent = nullptr);
    // The body's rectangle: the widget less the room kept for the shadow.
    QRectF bodyRect() const;
    static constexpr int shadowRoom = 14;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_corner;
    ColorsFn m_colors;
    ShadowFn m_shadow;
};

// A capsule track with a capsule filled to `fraction` (0…1) from the leading edge.
class ProgressCapsule : public QWidget {
    Q_OBJECT
public:
    ProgressCapsule(ColorFn track, ColorFn fill, QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override { return { 60, 7 }; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_track;
    ColorFn m_fill;
    double m_fraction = 0;
};

// One line of text that shrinks to `minimumScale` of its font before it is cut with "…".
class FittingLabel : public QWidget {
    Q_OBJECT
public:
    FittingLabel(const QString& text, const QFont& font, ColorFn color, double minimumScale,
        Qt::Alignment alignment = Qt::AlignCenter, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The point size the text is drawn at in the current width.
    double fittedPointSize() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QFont m_font;
    ColorFn m_color;
    double m_minimumScale;
    Qt::Alignment m_alignment;
};

// A rounded panel with a symbol and a one-line text beside it that shrinks as a FittingLabel's
// does, the pair centred between its margins: it looks and measures exactly as a RoundedPanel
// holding a SymbolBadge of `symbolBox` and a FittingLabel in a row would, but paints both itself,
// one widget instead of three (for screens that show many of them). Its accessible name is the
// text.
class SymbolTextPill : public RoundedPanel {
    Q_OBJECT
public:
    struct Look {
        double cornerRadius;
        ColorFn fill;
        QMargins padding;
        int spacing;
        double symbolPoints;
        QSize symbolBox;
        QFont font;
        ColorFn color;
        double minimumScale;
    };
    SymbolTextPill(const QString& symbol, const QString& text, const Look& look, QWidget* parent = nullptr);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
    Look m_look;
    class QLayoutItem* m_symbolItem;
    class QLayoutItem* m_textItem;
};
