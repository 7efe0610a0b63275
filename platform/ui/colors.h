#pragma once
// Colour helpers: sRGB components in 0…1 as the designs give them.
#include <QColor>

namespace platform {

inline QColor srgb(double r, double g, double b, double opacity = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// The same colour at another opacity (multiplied with its own).
inline QColor withOpacity(const QColor& c, double opacity)
{
    QColor out = c;
    out.setAlphaF(float(c.alphaF() * opacity));
    return out;
}

// A grey of the given white level.
inline QColor grey(double white, double opacity = 1.0)
{
    return srgb(white, white, white, opacity);
}

// `top` composited over `bottom` at `amount` (0 gives bottom, 1 gives top), opaque result.
QColor blend(const QColor& bottom, const QColor& top, double amount);

}  // namespace platform
