#include "calendar/views/agenda_timeline_row.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "catalog/app_theme.h"
#include "kit/painted_text.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"

using M = AgendaRowMetrics;

AgendaTimelineRow::AgendaTimelineRow(std::function<void()> onSelect, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The height follows the width (heightForWidth): a layout gives each row the height for the
    // width it gets. Fixed, the row would claim its height at the narrowest width as its minimum,
    // and a list of rows would be held that tall at every width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

int AgendaTimelineRow::heightForWidth(int width) const
{
    return int(std::ceil(layoutAt(width).height));
}

QSize AgendaTimelineRow::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QSize AgendaTimelineRow::minimumSizeHint() const
{
    // No row is shorter than its card at any width. The height at the narrowest width would be
    // far taller (its text column wraps at a few letters) and, summed over a long day, leave a
    // window's height of blank page below the last row at the widths the rows are shown at.
    using M = AgendaRowMetrics;
    return QSize(220, int(M::iconBox + 2 * M::cardPadding));
}

double AgendaTimelineRow::shortestHeight() const
{
    const AgendaRowContent c = content();
    double texts = 0;
    for (qsizetype i = 0; i < c.lines.size(); ++i)
        texts += (i > 0 ? M::textSpacing : 0) + QFontMetricsF(c.lines[i].font).height();
    return std::max(texts, M::iconBox) + 2 * M::cardPadding + (c.isLast ? 0 : M::gapBelowCard);
}

AgendaRowLayout AgendaTimelineRow::rowLayout() const
{
    return layoutAt(width());
}

AgendaRowLayout AgendaTimelineRow::layoutAt(double width) const
{
    // A content unlike the one laid out (a row that makes it anew, after a change of language or
    // locale) makes the kept layouts stale, as other fonts installed do.
    AgendaRowContent c = content();
    const quint64 fonts = textMeasureGeneration();
    if (fonts != m_laidOutFonts || c != m_laidOutContent) {
        m_layouts.clear();
        m_laidOutContent = std::move(c);
        m_laidOutFonts = fonts;
    }
    for (const auto& [w, layout] : std::as_const(m_layouts))
        if (w == width)
            return layout;
    constexpr qsizetype kept = 4;  // the hint, the real width and a resize or two
    if (m_layouts.size() >= kept)
        m_layouts.removeFirst();
    m_layouts.append({width, agendaRowLayout(m_laidOutContent, width)});
    return m_layouts.constLast().second;
}

static QColor inkColor(AgendaInk ink, const QColor& accent)
{
    switch (ink) {
    case AgendaInk::Ink: return AppPalette::ink();
    case AgendaInk::SecondaryInk: return AppPalette::secondaryInk();
    case AgendaInk::RowAccent: return accent;
    case AgendaInk::Warning: return AppPalette::warning();
    }
    return AppPalette::ink();
}

void AgendaTimelineRow::paintRow(QPainter& p, const AgendaRowLayout& L) const
{
    const AgendaRowContent c = content();
    const QColor accent = rowAccent();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Time column, trailing-aligned.
    p.setPen(AppPalette::ink());
    p.setFont(agendaStartTimeFont());
    p.drawText(L.startTime, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, c.startTime);
    p.setPen(AppPalette::secondaryInk());
    p.setFont(agendaEndTimeFont());
    p.drawText(L.endTime, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, c.endTime);

    // The connector takes the theme's faint line colour, not the row's accent.
    if (!L.connector.isEmpty()) {
        const QColor line = AppPalette::isDarkMode() ? platform::grey(1, 0.14)
                                                      : platform::withOpacity(AppPalette::accent(), 0.19);
        fillRectInRowBands(p, L.connector, line);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(L.dot);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(AppPalette::canvas(), 3));
    p.drawEllipse(L.dot);

    paintCardBackground(p, L.card, M::cardRadius, AppPalette::card(),
                        CardShadow{platform::grey(0, 0.045), 14, QPointF(0, 7)});
    if (c.outlined) {
        p.setPen(QPen(AppPalette::warning(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedCardPath(L.card, M::cardRadius));
    }
    for (qsizetype i = 0; i < c.lines.size() && i < L.lines.size(); ++i) {
        const AgendaTextLine& line = c.lines[i];
        const QColor color = inkColor(line.ink, accent);
        if (!line.symbol.isEmpty())
            paintSymbol(p, line.symbol, L.lineSymbols[i], symbolPointsBesideText(line.font.pixelSize()), color);
        if (m_drawnTexts.size() <= i)
            m_drawnTexts.resize(i + 1);
        WrappedText& drawn = m_drawnTexts[i];
        if (!drawn.isFor(line.text, line.font, L.lines[i].width(), line.maxLines))
            drawn = WrappedText(line.text, line.font, L.lines[i].width(), line.maxLines);
        drawn.paint(p, L.lines[i].topLeft(), color);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(platform::withOpacity(accent, 0.12));
    paintInRowBands(p, L.icon, L.icon.height() / 2, false, [&](QPainter& q) { q.drawEllipse(L.icon); });
    paintSymbol(p, c.icon, L.icon, symbolPointsBesideText(18), accent);
}

void AgendaTimelineRow::paintEvent(QPaintEvent*)
{
    const AgendaRowLayout L = rowLayout();
    QPainter p(this);
    if (!isDimmed()) {
        paintRow(p, L);
    } else {
        // Grey scale first, then the whole row at 0.48, warning marks included.
        const qreal dpr = devicePixelRatioF();
        QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            paintRow(ip, L);
        }
        for (int y = 0; y < image.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(px[x]);
                px[x] = qRgba(g, g, g, qAlpha(px[x]));
            }
        }
        p.setOpacity(0.48);
        p.drawImage(QPointF(0, 0), image);
    }
    if (hasFocus()) {
        p.setOpacity(1);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppPalette::accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedCardPath(L.card.adjusted(-2, -2, 2, 2), M::cardRadius + 2));
    }
}

void AgendaTimelineRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_keptContent) {
        m_keptContent.reset();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void AgendaTimelineRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelect)
        m_onSelect();
}

void AgendaTimelineRow::pressAccessibly()
{
    if (m_onSelect)
        m_onSelect();
}

void AgendaTimelineRow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && m_onSelect) {
        m_onSelect();
        return;
    }
    QWidget::keyPressEvent(event);
}
