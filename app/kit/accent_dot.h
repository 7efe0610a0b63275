#pragma once
// A small filled circle in a colour asked at paint time: the bullet of instruction lists.
#include <QWidget>

#include "kit/themed_widgets.h"

class AccentDot : public QWidget {
    Q_OBJECT
public:
    AccentDot(int diameter, ColorFn color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorFn m_color;
};
