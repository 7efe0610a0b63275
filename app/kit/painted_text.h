#pragma once
// Wrapped text for painted views: measure and draw a text broken into lines at a width, with an
// optional line limit after which the last line ends in an ellipsis.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;

// Counts the changes of the installed fonts that measures made before it no longer hold for. Only
// meaningful on the main thread; keep it beside a measure kept elsewhere to know when to redo it.
quint64 textMeasureGeneration();

// Height of `text` wrapped at `width`; `maxLines` 0 means no limit.
double wrappedTextHeight(const QString& text, const QFont& font, double width, int maxLines = 0);

// Draws `text` wrapped at `width` from `topLeft` down (leading-aligned lines); returns its height.
double paintWrappedText(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                        const QFont& font, const QColor& color, int maxLines = 0);

// A text wrapped at a width, laid out once and drawn as often as asked, as paintWrappedText draws
// it: a view painted at every frame of a slide need not shape the same texts each time. Copies
// share the layout.
class WrappedText {
public:
    WrappedText() = default;
    WrappedText(const QString& text, const QFont& font, double width, int maxLines = 0);
    // Whether this is `text` laid out so, with the fonts installed now.
    bool isFor(const QString& text, const QFont& font, double width, int maxLines) const;
    double height() const { return m_height; }
    void paint(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

private:
    QString m_text;
    QFont m_font;
    double m_width = 0;
    int m_maxLines = 0;
    quint64 m_fonts = 0;
    double m_height = 0;
    std::shared_ptr<QTextLayout> m_layout;
    QString m_elided;  // the cut last line, elided; empty when the text fits
};
