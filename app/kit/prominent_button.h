#pragma once
// The prominent text button: white text on a rounded fill that is asked at paint time, with the
// disabled look while disabled ("Sync now", "Save & enable GitHub sync").
#include <QAbstractButton>

#include "kit/kit_button.h"
#include "kit/themed_widgets.h"

class ProminentTextButton : public KitButton {
    Q_OBJECT
public:
    ProminentTextButton(const QString& text, const QFont& font, ColorFn fill, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont m_font;
    ColorFn m_fill;
};
