#include "builder/views/schedule_pdf_builder.h"

#include <QBuffer>
#include <QFont>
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

enum class Weight { Regular, Medium, Semibold, Bold };

// The plain sans-serif of the system, not the rounded face: the document mirrors a printed form.
QFont pdfFont(double points, Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // At 72 dots per inch a pixel is a point.
    font.setPixelSize(qRound(points));
    switch (weight) {
    case Weight::Regular: font.setWeight(QFont::Normal); break;
    case Weight::Medium: font.setWeight(QFont::Medium); break;
    case Weight::Semibold: font.setWeight(QFont::DemiBold); break;
    case Weight::Bold: font.setWeight(QFont::Bold); break;
    }
    return font;
}

// Text wraps within the box's width; whatever does not fit its height is cut off.
void drawText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    p.save();
    p.setClipRect(box);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, int(alignment | Qt::AlignTop | Qt::TextWordWrap), text);
    p.restore();
}

void drawPageFrame(QPainter& p, const Page& page)
{
    p.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), kPaper);
    p.fillRect(QRectF(0, 0, kPageWidth, 12), kBand);
    drawText(p, QRectF(48, 38, 516, 44), page.title, pdfFont(page.isContinuation ? 20 : 28, Weight::Bold), kInk);
    if (!page.isContinuation)
        drawText(p, QRectF(48, 76, 516, 44), page.subtitle, pdfFont(11, Weight::Medium), kDarkGrey);
}

void drawCard(QPainter& p, const Card& card)
{
    const double y = card.top;
    QPainterPath background;
    background.addRoundedRect(QRectF(40, y - 10, 532, card.height - 4), 12, 12);
    p.fillPath(background, kCardFill);

    drawText(p, QRectF(56, y + 4, 130, 44), card.code, pdfFont(17, Weight::Bold), kInk);
    drawText(p, QRectF(170, y + 5, 386, 44), card.title, pdfFont(13, Weight::Semibold), kInk);
    drawText(p, QRectF(56, y + 29, 500, 44), card.sectionLine, pdfFont(10, Weight::Medium), kDarkGrey);
    double lineY = y + 52;
    for (const QString& line : card.meetingLines) {
        drawText(p, QRectF(56, lineY, 500, 44), line, pdfFont(10, Weight::Regular),
                 card.timeToBeAnnounced ? kGrey : kDarkGrey);
        lineY += kMeetingLineSpacing;
    }
}

}  // namespace

QByteArray SchedulePDFBuilder::data(const QList<ScheduledCourseChoice>& choices)
{
    return data(choices, QDateTime::currentDateTime());
}

QByteArray SchedulePDFBuilder::data(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt)
{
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
            if (i > 0)
                writer.newPage();
            const Page& page = layout.pages[i];
            drawPageFrame(painter, page);
            for (const Card& card : page.cards)
                drawCard(painter, card);
            drawText(painter, QRectF(48, kFooterTop, 516, 44), page.footer, pdfFont(9, Weight::Medium), kGrey,
                     Qt::AlignRight);
        }
        painter.end();
    }
    return bytes;
}
