#pragma once
// The bordered, tinted button: a text or a symbol in a colour on a rounded fill of the same
// colour at low opacity. The colour is asked at paint time.
#include <QAbstractButton>

#include "kit/kit_button.h"
#include "kit/themed_widgets.h"

class TintedButton : public KitButton {
    Q_OBJECT
public:
    // A text button ("Today").
    TintedButton(const QString& text, const QFont& font, ColorFn tint, QWidget* parent = nullptr);
    // A symbol-only button in a square frame of `side` points.
    TintedButton(const QString& symbol, double symbolPoints, int side, ColorFn tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_symbol;
    double m_symbolPoints = 0;
    int m_side = 0;
    QFont m_font;
    ColorFn m_tint;
};
