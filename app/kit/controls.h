#pragma once
// Theme-following stand-ins for the platform's stock controls (slider, focus ring, disabled
// look), so that they read clearly on every theme in light and dark mode.
#include <QColor>
#include <QSlider>
#include <functional>
#include <optional>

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
// while focused, and the disabled look while disabled. Keyboard and mouse are QSlider's own.
//
// Its value can be given in words for assistive technology (setSpokenValue): a screen reader then
// says "65 percent emphasis" or "Below 2.6 out of 5" where it would say the bare position ("13",
// "26"). Qt's bridge to the desktop's accessibility bus cannot hand a slider's value text to a
// screen reader, which reads a slider's value only as its number; a control with words for its
// value is therefore told as a spin button, whose value a screen reader reads as its text, still
// moved with the arrow keys and still answering its number on the setting's own scale.
class ThemedSlider : public QSlider {
public:
    explicit ThemedSlider(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The colour of the filled part, asked at each paint; the accent when none is given.
    void setTint(std::function<QColor()> tint);
    // The value as assistive technology reads it: `words` ("65 percent emphasis"), and `number` on
    // the setting's scale (65; when none, the slider's position times its spoken step). Set it
    // again whenever the value changes.
    void setSpokenValue(const QString& words, std::optional<double> number);
    // How much of the setting one step of the slider is (5 for a weight moved in steps of 5 on a
    // slider of 0…20): the scale on which assistive technology reads and sets the number.
    void setSpokenStep(double unit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class SpokenSliderInterface;
    std::function<QColor()> m_tint;
    QString m_spokenWords;
    std::optional<double> m_spokenNumber;
    double m_spokenStep = 1;
};

// The one-point outline of cards: white at 14 % in dark mode, the theme's accent at 19 % in light.
QColor cardOutlineColor();
