#pragma once
// A capsule chip with an optional colour dot and a one-line label: tag chips, filter chips.
// Checkable when it stands for a choice; colours are asked at paint time.
#include <QAbstractButton>

#include "kit/kit_button.h"
#include "kit/themed_widgets.h"

class DotChip : public KitButton {
    Q_OBJECT
public:
    struct Metrics {
        double spacing = 7;
        double dot = 9;  // 0: no dot
        double fontPoints = 13;
        double horizontalInset = 10;
        double verticalInset = 7;
    };
    // `fill` and `textColor` get whether the chip is checked.
    DotChip(const QString& text, Metrics metrics, ColorFn dot, std::function<QColor(bool checked)> fill,
            std::function<QColor(bool checked)> textColor, QWidget* parent = nullptr);
    void setDotColor(ColorFn dot);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintChip(QPainter& painter, const QColor& fill, const QColor& textColor, bool hasDot, const QColor& dot) const;

    Metrics m_metrics;
    // The size hint for the text, font and dot it was measured with: strips and layouts ask often.
    mutable QSize m_hint;
    mutable QString m_hintText;
    mutable QFont m_hintFont;
    mutable bool m_hintDot = false;
    ColorFn m_dot;
    std::function<QColor(bool)> m_fill;
    std::function<QColor(bool)> m_text;
};

// A row of widgets that scrolls sideways by wheel or drag, without scroll bars.
class HorizontalStrip : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalStrip(double spacing, QWidget* parent = nullptr);
    void clear();
    void addWidget(QWidget* widget);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_content;
    QList<QWidget*> m_widgets;
    double m_spacing;
    int m_offset = 0;
};
