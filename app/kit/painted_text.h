#pragma once
// Wrapped text for painted views: measure and draw a text broken into lines at a width, with an
// optional line limit after which the last line ends in an ellipsis.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

// Counts the changes of the installed fonts that measures made before it no longer hold for. Only
// meaningful on the main thread; keep it beside a measure kept elsewhere to know when to redo it.
quint64 textMeasureGeneration();

// Height of `text` wrapped at `width`; `maxLines` 0 means no limit.
double wrappedTextHeight(const QString& text, const QFont& font, double width, int maxLines = 0);

// Draws `text` wrapped at `width` from `topLeft` down (leading-aligned lines); returns its height.
double paintWrappedText(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                        const QFont& font, const QColor& color, int maxLines = 0);
