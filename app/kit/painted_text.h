#pragma once
// Wrapped text for painted views: measure and draw a text broken into lines at a width, with an
// optional line limit after which the last line ends in an ellipsis.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

// Height of `text` wrapped at `width`; `maxLines` 0 means no limit.
double wrappedTextHeight(const QString& text, const QFont& font, double width, int maxLines = 0);

// Draws `text` wrapped at `width` from `topLeft` down (leading-aligned lines); returns its height.
double paintWrappedText(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                        const QFont& font, const QColor& color, int maxLines = 0);
