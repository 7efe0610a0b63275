#pragma once
// Theme-following stand-ins for the platform's stock controls (slider, focus ring, disabled
// look), so that they read clearly on every theme in light and dark mode.
#include <QColor>
#include <QSlider>
#include <functional>

class QPainter;
class QWidget;

// The platform's disabled look: the whole control drawn at this opacity, nothing else changed.
inline constexpr double kDisabledOpacity = 0.38;

// Applies the disabled look to a painter when `widget` is disabled (itself or through a parent).
void applyDisabledLook(QPainter& painter, const QWidget& widget);

// The colour of a keyboard-focus ring drawn inside a control filled with `fill` whose label is
// `foreground`: the accent where it stands out against the fill, else the label's own colour
// (a ring in the fill's colour would be invisible).
QColor focusRingColor(const QColor& fill, const QColor& foreground);

// Whether two colours are too close to tell apart at a glance (relative luminance contrast below
// 1.6:1, the ring or the track then needs another colour).
bool colorsTooClose(const QColor& a, const QColor& b);
double contrastRatio(const QColor& a, const QColor& b);

// The track of a slider: visible against the card in both modes (white at 24 % over a dark card,
// the ink at 14 % over a light one).
QColor sliderTrackColor();
// The outline of text and time fields: white at 26 % in dark mode, the ink at 20 % in light mode.
QColor fieldBorderColor();

// A horizontal slider painted by the kit: a 4-point track in `sliderTrackColor()`, the part up to
// the knob in the accent (or the tint it is given), a white knob with a soft edge, an accent ring
// while focused, and the disabled look while disabled. Keyboard, mouse and accessibility are
// QSlider's own.
class ThemedSlider : public QSlider {
public:
    explicit ThemedSlider(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The colour of the filled part, asked at each paint; the accent when none is given.
    void setTint(std::function<QColor()> tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> m_tint;
};

// The one-point outline of cards: white at 14 % in dark mode, the theme's accent at 19 % in light.
QColor cardOutlineColor();
