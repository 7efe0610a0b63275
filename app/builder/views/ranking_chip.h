#pragma once
// A small capsule with a symbol and a short ranking fact ("Balance 80%"). The option card
// paints its chips with `paint` so that a list of cards stays cheap; the widget serves other
// hosts and tests.
#include <QSizeF>
#include <QWidget>

#include "builder/views/schedule_option_texts.h"

class QPainter;

class RankingChip : public QWidget {
    Q_OBJECT
public:
    RankingChip(const QString& icon, const QString& text, QWidget* parent = nullptr);

    QString icon() const { return m_content.icon; }
    QString text() const { return m_content.text; }

    QSize sizeHint() const override;

    // The chip's natural size (one line of text at full size).
    static QSizeF naturalSize(const RankingChipContent& content);
    static double height();
    // Paints the chip into `rect`; a text too long for it shrinks to 80 % before it is cut.
    static void paint(QPainter& painter, const QRectF& rect, const RankingChipContent& content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RankingChipContent m_content;
};
