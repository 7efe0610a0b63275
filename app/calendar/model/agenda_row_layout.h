#pragma once
// Geometry of an agenda row: the time column, the timeline dot with its connector, and the card
// with its text lines and icon. A pure function of the row's texts, its width and its flags.
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

// The colour a painted piece takes at paint time.
enum class AgendaInk { Ink, SecondaryInk, RowAccent, Warning };

struct AgendaTextLine {
    QString symbol;  // drawn before the text when set
    QString text;
    QFont font;
    AgendaInk ink = AgendaInk::Ink;
    int maxLines = 0;  // 0: wraps without limit
    friend bool operator==(const AgendaTextLine&, const AgendaTextLine&) = default;
};

struct AgendaRowContent {
    QString startTime;
    QString endTime;
    QList<AgendaTextLine> lines;  // the card's text stack, top to bottom
    QString icon;
    bool isLast = false;
    bool outlined = false;  // the low-rating border
    friend bool operator==(const AgendaRowContent&, const AgendaRowContent&) = default;
};

struct AgendaRowMetrics {
    static constexpr double columnSpacing = 14;
    static constexpr double timeWidth = 58;
    static constexpr double timeTop = 16;
    static constexpr double markerWidth = 11;
    static constexpr double dotTop = 20;
    static constexpr double connectorWidth = 1.5;
    static constexpr double cardPadding = 16;
    static constexpr double cardRadius = 20;
    static constexpr double iconBox = 40;
    static constexpr double textSpacing = 7;
    static constexpr double gapBelowCard = 12;
};

struct AgendaRowLayout {
    double height = 0;
    QRectF startTime;
    QRectF endTime;
    QRectF dot;
    QRectF connector;  // empty for the last row
    QRectF card;
    QList<QRectF> lines;  // one per content line: the text's box (after its symbol)
    QList<QRectF> lineSymbols;  // the symbol's box, empty when the line has none
    QRectF icon;
};

AgendaRowLayout agendaRowLayout(const AgendaRowContent& content, double width);

// The fonts of the row's pieces.
QFont agendaStartTimeFont();
QFont agendaEndTimeFont();
