/*
 * Turns the texts and width of an agenda row into rectangles relative to the row's top left.
 * Columns are fixed from the left first, then the card takes the remaining width, its text lines
 * are stacked and measured, and their total height decides the card, icon and row heights. The
 * connector comes last because it runs down to the finished row height.
 */
#include "calendar/model/agenda_row_layout.h"

#include <QFontMetricsF>
#include <algorithm>

#include "kit/painted_text.h"
#include "platform/ui/fonts.h"

using M = AgendaRowMetrics;

QFont agendaStartTimeFont()
{
    return platform::roundedFont(13, platform::FontWeight::Bold);
}

QFont agendaEndTimeFont()
{
    return platform::roundedFont(11, platform::FontWeight::Medium);
}

AgendaRowLayout agendaRowLayout(const AgendaRowContent& content, double width)
{
    AgendaRowLayout L;
    // Time column: trailing-aligned, 3 points between start and end; times wrap without limit.
    const double startHeight = wrappedTextHeight(content.startTime, agendaStartTimeFont(), M::timeWidth);
    const double endHeight = wrappedTextHeight(content.endTime, agendaEndTimeFont(), M::timeWidth);
    L.startTime = QRectF(0, M::timeTop, M::timeWidth, startHeight);
    L.endTime = QRectF(0, L.startTime.bottom() + 3, M::timeWidth, endHeight);

    const double markerX = M::timeWidth + M::columnSpacing;
    L.dot = QRectF(markerX, M::dotTop, M::markerWidth, M::markerWidth);

    const double cardX = markerX + M::markerWidth + M::columnSpacing;
    // The card starts at 58 + 14 + 11 + 14 = 97, so a width of 400 gives it 303 and the text 201.
    // A very narrow row still gets paddings plus icon (72), even if that overruns the width.
    const double cardWidth = std::max(width - cardX, 2 * M::cardPadding + M::iconBox);
    // Text stack | 14 | spacer of at least 2 | 14 | icon.
    const double textWidth = std::max(cardWidth - 2 * M::cardPadding - M::iconBox - 2 * M::columnSpacing - 2, 20.0);
    double y = 0;
    QList<QRectF> lines;
    QList<QRectF> symbols;
    for (const AgendaTextLine& line : content.lines) {
        if (!lines.isEmpty())
            y += M::textSpacing;
        double symbolWidth = 0;
        if (!line.symbol.isEmpty()) {
            const QFontMetricsF fm(line.font);
            symbolWidth = fm.height() + 4;  // the symbol's square and the label's gap
        }
        // An empty text still takes one line of its font, so the stack keeps its rhythm.
        const double h = std::max(wrappedTextHeight(line.text, line.font, textWidth - symbolWidth, line.maxLines),
                                  QFontMetricsF(line.font).height());
        symbols.append(symbolWidth > 0 ? QRectF(0, y, symbolWidth - 4, h) : QRectF());
        lines.append(QRectF(symbolWidth, y, textWidth - symbolWidth, h));
        y += h;
    }
    const double innerHeight = std::max(y, M::iconBox);
    const double cardHeight = innerHeight + 2 * M::cardPadding;
    L.card = QRectF(cardX, 0, cardWidth, cardHeight);
    // The shorter of text and icon is centred in the inner height: text 30 high beside the
    // 40-point icon starts at 16 + 5 = 21.
    const QPointF textOrigin(cardX + M::cardPadding, M::cardPadding + (innerHeight - y) / 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        L.lines.append(lines[i].translated(textOrigin));
        L.lineSymbols.append(symbols[i].isNull() ? QRectF() : symbols[i].translated(textOrigin));
    }
    L.icon = QRectF(L.card.right() - M::cardPadding - M::iconBox, M::cardPadding + (innerHeight - M::iconBox) / 2,
                    M::iconBox, M::iconBox);

    const double gap = content.isLast ? 0 : M::gapBelowCard;
    // The gap belongs to the row's height, so the connector crosses it: a 72-point card gives
    // height 84 and a connector from 31 to 84.
    L.height = std::max({L.endTime.bottom(), L.dot.bottom(), cardHeight + gap});
    if (!content.isLast)
        L.connector = QRectF(markerX + (M::markerWidth - M::connectorWidth) / 2, L.dot.bottom(), M::connectorWidth,
                             L.height - L.dot.bottom());
    return L;
}
