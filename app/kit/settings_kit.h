#pragma once
// The pieces the settings pages are made of: the settings card, a painted switch and the row
// that holds one, the small tracked kicker, a group heading and the thin settings divider.
#include <QAbstractButton>
#include <QWidget>

#include "kit/kit_button.h"
#include "kit/themed_widgets.h"

class QVBoxLayout;

// A card in the settings style: the theme's card colour in a rounded rectangle of radius 24 with
// a soft shadow (black at 5 %, radius 18, 8 points down) and 18 points of inner space. The card
// spans its full width, like the other cards of a page, and keeps room below itself for the
// shadow, which falls mostly downwards (its faint sides are clipped); `body()` is its column.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    static CardShadow shadow();
    static constexpr double kCornerRadius = 24;
    static constexpr int kInset = 18;
    // The room kept below the card for its shadow.
    static int shadowRoom();
    // Where the card itself lies inside the widget.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* m_body;
};

// A painted on/off switch (51 × 31, the accent when on); checkable, keyboard and accessible.
class ToggleSwitch : public KitButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {51, 31}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The colour of the track while on, asked at each paint; the accent when none is given.
    void setTint(ColorFn tint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_tint;
};

// An optional icon tile (the symbol in the accent on a 46-point rounded square of the accent at
// 11 %), a title with an optional wrapping detail, and a switch at the trailing edge. The switch
// shows `checked` without reporting it; `toggled` fires only for the user's changes.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    ToggleRow(const QString& title, const QString& detail, bool checked, const QString& symbol = {},
              double symbolPoints = 18, QWidget* parent = nullptr);
    void setDetail(const QString& detail);
    ToggleSwitch* toggle() const { return m_switch; }
    ThemedLabel* detailLabel() const { return m_detail; }
    // The icon tile; none when the row was built without a symbol.
    SymbolBadge* tile() const { return m_tile; }
    // Shows a value without reporting it as a change.
    void showChecked(bool checked);

signals:
    void toggled(bool checked);

private:
    ToggleSwitch* m_switch;
    ThemedLabel* m_detail;
    SymbolBadge* m_tile = nullptr;
};

// "TIMETABLE", "START OVER": 11 points, bold, letter spacing 1.4, secondary ink.
ThemedLabel* makeKicker(const QString& text, QWidget* parent = nullptr);
// The heading of a group of rows inside a card: 15 points, bold, ink.
ThemedLabel* makeGroupHeading(const QString& text, QWidget* parent = nullptr);

// The thin divider tint of settings cards: white at `darkOpacity` in dark mode (19 % between
// rows of a card, 14 % in the changelog), the accent at 19 % in light mode.
QColor settingsDividerColor(double darkOpacity = 0.14);
class SettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(double darkOpacity = 0.19, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_darkOpacity;
};
