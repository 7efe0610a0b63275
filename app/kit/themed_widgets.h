#pragma once
// The screen kit every screen is built from: labels, symbols, buttons and painted shapes whose colours are functions, asked again at every paint and re-applied whenever
// "appTheme" or "appDarkMode" changes, so a theme switch needs no rebuild.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTimeEdit>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/kit_button.h"
#include "kit/painting.h"
#include "platform/ui/fonts.h"

class QTimeEdit;

using ColorFn = std::function<QColor()>;

// Calls `refresh` (in `owner`'s thread, while it lives) whenever the theme or dark mode changes.
void onThemeChange(QObject* owner, std::function<void()> refresh);
// Repaints `widget` (and so its children) whenever the theme or dark mode changes.
void repaintOnThemeChange(QWidget* widget);

// The fill of prominent buttons and selected chips: ink in light mode, the accent in dark mode
// (where ink is nearly white).
QColor prominentFill();

// A rounded-design font; `tracking` is letter spacing in points.
QFont roundedTextFont(double points, platform::FontWeight weight, double tracking = 0);

// QFont::key() of `font`, remembered for the last few fonts asked: keys of measures that are
// kept by font and text.
QString rememberedFontKey(const QFont& font);
// The measure of a text remembered under `key` (everything that decides it), taken with `measure`
// the first time; an empty key is measured every time. Keys of different kinds of measures must
// differ in how they begin.
QSize rememberedMeasure(const QString& key, const std::function<QSize()>& measure);

// Shows `child`, just put into its parent: at once when the parent is on screen (or the child
// was hidden); else it appears with its parent, and showing it now would lay out all it holds
// once more, at a size it never has.
void showInParent(QWidget* child);

// Plain text (never guessed as rich text) in a font and a colour that follows the theme.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, const QFont& font, ColorFn color, bool wraps = false, QWidget* parent = nullptr);
    void setColorFn(ColorFn color);
    void applyColor();

    // QLabel's own measures, remembered for every label with the same text and look: measuring
    // means laying the text out, and a screen of many labels asks for the same measures whenever
    // it is built again.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    QString measureKey(char kind, int width) const;

    ColorFn m_color;
};

// A symbol (glyph `points` tall, see paintSymbol) centred in a fixed box over an optional circle
// or rounded square. An empty box is the glyph's own square.
class SymbolBadge : public QWidget {
    Q_OBJECT
public:
    enum class Shape { None, Circle, RoundedSquare };
    SymbolBadge(const QString& symbol, double points, ColorFn color, QSize box = {}, Shape shape = Shape::None,
                ColorFn fill = {}, double cornerRadius = 0, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    double m_points;
    ColorFn m_color;
    QSize m_box;
    Shape m_shape;
    ColorFn m_fill;
    double m_corner;
};

// A number in a filled circle (the step badges of the ranking page: 30 points, 13-point text, on
// the accent).
class NumberBadge : public QWidget {
    Q_OBJECT
public:
    NumberBadge(int number, QWidget* parent = nullptr);
    // A numbered badge of another size and fill; the text is white, bold and rounded.
    NumberBadge(const QString& text, int diameter, double textPoints, ColorFn fill, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QColor fill() const { return m_fill ? m_fill() : QColor(); }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    int m_diameter = 30;
    double m_textPoints = 13;
    ColorFn m_fill;
};

// A short text on a capsule of the same colour at low opacity ("ON", "OFF").
class CapsuleBadge : public QWidget {
    Q_OBJECT
public:
    CapsuleBadge(const QString& text, ColorFn color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    ColorFn m_color;
};

// A one-point rule in `color` over the platform's separator grey.
class Rule : public QWidget {
    Q_OBJECT
public:
    explicit Rule(ColorFn overlay, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_overlay;
};

// A rounded panel: fill, optional one-point outline and optional shadow, painted by itself
// behind its children. Its contents margins are the padding. A negative corner radius makes it a
// capsule (half its height).
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(double cornerRadius, ColorFn fill, QWidget* parent = nullptr);
    void setOutline(ColorFn outline) { m_outline = std::move(outline); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_corner;
    ColorFn m_fill;
    ColorFn m_outline;
};

// A column of cards that paints the cards' shadows and backgrounds beneath them. A shadow
// reaches beyond its card, so the column (which has the room) paints it, not the card.
class CardColumn : public QWidget {
    Q_OBJECT
public:
    CardColumn(ColorFn background, double cornerRadius, ColorFn cardFill, CardShadow shadow, QWidget* parent = nullptr);
    // `card` is a child of this column (directly or through layouts); its geometry is the card.
    void addCard(QWidget* card);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_background;
    double m_corner;
    ColorFn m_cardFill;
    CardShadow m_shadow;
    QList<QPointer<QWidget>> m_cards;
};

// A painted push button: a symbol or a text on a circle or a capsule. Its owner repaints it on
// a theme change (with the rest of its screen).
class PaintedButton : public KitButton {
    Q_OBJECT
public:
    enum class Shape { Circle, Capsule };
    PaintedButton(Shape shape, ColorFn fill, ColorFn foreground, QWidget* parent = nullptr);
    // `points` as for paintSymbol.
    void setSymbol(const QString& symbolName, double points);
    void setPadding(double horizontal, double vertical);
    void setFixedDiameter(int diameter);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    ColorFn m_fill;
    ColorFn m_foreground;
    QString m_symbol;
    double m_symbolPoints = 0;
    double m_padH = 0;
    double m_padV = 0;
};

// A filled button with a symbol and a label, drawn by itself (no platform chrome).
class FilledButton : public KitButton {
    Q_OBJECT
public:
    FilledButton(const QString& symbol, const QString& text, const QFont& font, ColorFn textColor,
                 ColorFn fill, double cornerRadius, QMargins padding, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    QFont m_font;
    ColorFn m_textColor;
    ColorFn m_fill;
    double m_corner;
    QMargins m_padding;
};

// A symbol on a circle of fixed size, as a button (back, delete).
class CircleSymbolButton : public KitButton {
    Q_OBJECT
public:
    CircleSymbolButton(const QString& symbol, double points, ColorFn symbolColor, ColorFn fill, int diameter,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    double m_points;
    ColorFn m_symbolColor;
    ColorFn m_fill;
    int m_diameter;
};

// An indeterminate activity spinner (the platform's large one), tinted with a colour function.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(ColorFn color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(37, 37); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    ColorFn m_color;
    int m_timer = 0;
    int m_step = 0;
};

// A time-of-day field that assistive technology reads as a spin box whose value is the minute of
// the day (0…1439) and whose text is the time shown: each step changes the value, so a screen
// reader hears the new time. (A plain time field reports its time as a number that is always 0.)
class TimeOfDayField : public QTimeEdit {
    Q_OBJECT
    // Read under these names by the accessibility of every spin box.
    Q_PROPERTY(int value READ minuteOfDay)
    Q_PROPERTY(int minimum READ minimumMinute CONSTANT)
    Q_PROPERTY(int maximum READ maximumMinute CONSTANT)
public:
    explicit TimeOfDayField(QWidget* parent = nullptr);
    int minuteOfDay() const;
    int minimumMinute() const { return 0; }
    int maximumMinute() const { return 24 * 60 - 1; }
};

// The captioned time-of-day picker of the window editor and the blocked-time row: a caption
// above a compact hour-and-minute field. `picked` fires when the user commits a time (arrows,
// wheel, Enter or leaving the field), never while a time is half typed.
class CaptionedTimePicker : public QWidget {
    Q_OBJECT
public:
    CaptionedTimePicker(const QString& caption, QWidget* parent = nullptr);
    // Shows `time` without reporting it as picked.
    void showTime(const QTime& time);
    QTime time() const;
    TimeOfDayField* field() const { return m_field; }
    // Hides the caption; the field keeps it as its accessible name.
    void setCaptionVisible(bool visible);
    // The height of the field's box (without the caption), for whatever sits beside it.
    int fieldHeight() const;
    void applyColors();

signals:
    void picked(const QTime& time);

private:
    ThemedLabel* m_caption;
    TimeOfDayField* m_field;
    QWidget* m_frame;
};
