#include "kit/painted_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

struct Line {
    QString text;
    double y = 0;
    double height = 0;
};

QList<Line> breakLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QList<Line> out;
    if (text.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    const QFontMetricsF metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = maxLines > 0 && out.size() + 1 == maxLines;
        QString part = text.mid(line.textStart(), last ? -1 : line.textLength());
        if (last && line.textStart() + line.textLength() < text.size())
            part = metrics.elidedText(part.simplified(), Qt::ElideRight, width);
        out.append({part, y, line.height()});
        y += line.height();
        if (last)
            break;
    }
    layout.endLayout();
    return out;
}

}  // namespace

double wrappedTextHeight(const QString& text, const QFont& font, double width, int maxLines)
{
    const QList<Line> lines = breakLines(text, font, width, maxLines);
    return lines.isEmpty() ? 0 : lines.last().y + lines.last().height;
}

double paintWrappedText(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                        const QFont& font, const QColor& color, int maxLines)
{
    const QList<Line> lines = breakLines(text, font, width, maxLines);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    for (const Line& line : lines)
        painter.drawText(QRectF(topLeft.x(), topLeft.y() + line.y, width + 1, line.height),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
    painter.restore();
    return lines.isEmpty() ? 0 : lines.last().y + lines.last().height;
}
