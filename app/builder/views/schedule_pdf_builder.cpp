/*
 * Draws a timetable as a PDF in memory. Paging, card positions and the line breaks inside cards
 * are settled by plan() before painting starts, with the same fonts that print them. Each page is
 * then painted back to front: paper and band, titles, cards, footer. Coordinates are points from
 * the sheet's top left corner, which holds because the writer runs at 72 dots per inch without
 * margins.
 */
#include "builder/views/schedule_pdf_builder.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include "builder/views/schedule_pdf_layout.h"
#include "catalog/saved_schedule.h"
#include "platform/ui/colors.h"

using namespace schedulepdf;

namespace {

// The document is printed, so it keeps one light look whatever the application's theme.
const QColor kPaper = platform::srgb(0.98, 0.98, 0.97);
const QColor kBand = platform::srgb(0.72, 0.12, 0.18);
const QColor kCardFill = platform::srgb(0.94, 0.94, 0.925);
const QColor kInk = platform::srgb(0.10, 0.12, 0.14);
const QColor kDarkGrey = platform::grey(1.0 / 3.0);
const QColor kGrey = platform::grey(0.5);

// Text wraps within the box's width; whatever does not fit its height is cut off.
void drawText(QPainter& p, const QRectF& box, const QString& text, const TextFace& style, const QColor& color,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    // Saved and restored so that the clip does not cut off what is drawn next.
    p.save();
    p.setClipRect(box);
    p.setFont(faceFont(style));
    p.setPen(color);
    p.drawText(box, int(alignment | Qt::AlignTop | Qt::TextWordWrap), text);
    p.restore();
}

// A text the plan has set: each of its lines where the plan put it.
void drawBlock(QPainter& p, const TextBlock& text, const QColor& color)
{
    p.setFont(faceFont(text.face));
    p.setPen(color);
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        // Line i starts i line heights below the box's top: with a top of 100 and a height of 12,
        // the third line starts at 124. It is neither wrapped nor clipped here, since the plan has
        // already broken the text to fit.
        const QRectF line(text.box.left(), text.box.top() + text.lineHeight * double(i), text.box.width(),
                          text.lineHeight);
        p.drawText(line, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), text.lines[i]);
    }
}

void drawPageFrame(QPainter& p, const Page& page)
{
    p.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), kPaper);
    p.fillRect(QRectF(0, 0, kPageWidth, 12), kBand);
    drawText(p, QRectF(48, 38, 516, 44), page.title,
             TextFace{page.isContinuation ? 20.0 : 28.0, platform::FontWeight::Bold}, kInk);
    if (!page.isContinuation)
        drawText(p, QRectF(48, 76, 516, 44), page.subtitle, TextFace{11, platform::FontWeight::Medium}, kDarkGrey);
}

void drawCard(QPainter& p, const Card& card)
{
    QPainterPath background;
    background.addRoundedRect(card.background(), 12, 12);
    p.fillPath(background, kCardFill);

    drawBlock(p, card.codeText, kInk);
    drawBlock(p, card.titleText, kInk);
    drawBlock(p, card.sectionText, kDarkGrey);
    for (const TextBlock& line : card.meetingTexts)
        drawBlock(p, line, card.timeToBeAnnounced ? kGrey : kDarkGrey);
}

}  // namespace

QByteArray SchedulePDFBuilder::data(const QList<ScheduledCourseChoice>& choices)
{
    return data(choices, QDateTime::currentDateTime());
}

QByteArray SchedulePDFBuilder::data(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt)
{
    // Holds at least one page even without choices, matching the page the writer opens by itself.
    const Plan layout = plan(choices, generatedAt);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        writer.setCreator(QString());
        writer.setTitle(QString());

        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < layout.pages.size(); ++i) {
            // The painter starts on the first page, so three planned pages take two calls.
            if (i > 0)
                writer.newPage();
            const Page& page = layout.pages[i];
            drawPageFrame(painter, page);
            for (const Card& card : page.cards)
                drawCard(painter, card);
            drawText(painter, QRectF(48, kFooterTop, 516, 44), page.footer, TextFace{9, platform::FontWeight::Medium}, kGrey,
                     Qt::AlignRight);
        }
        // Ending the painter completes the PDF, so it must happen while the writer and buffer
        // still exist and before the bytes are returned.
        painter.end();
    }
    return bytes;
}
