/*
 * Shows one timetable candidate as a single clickable card painted by hand. The constructor
 * derives the texts once from the candidate and the flags; after that only the width changes the
 * layout, which is computed on demand and kept for the last width used. The widget is larger than
 * the visible card by the shadow's margins, and size, hit testing and painting all convert between
 * the two through the contents rectangle. Painting shifts the origin to the card's corner and
 * draws the layout's rectangles in order, ending with the focus ring.
 */
#include "builder/views/schedule_option_card_view.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

#include "kit/painting.h"
#include "builder/views/mini_week_view.h"
#include "builder/views/ranking_chip.h"
#include "builder/views/schedule_option_card_fonts.h"
#include "catalog/app_theme.h"
#include "platform/ui/colors.h"

ScheduleOptionCardView::ScheduleOptionCardView(int number, const TimetableCandidate& candidate,
                                               const QList<TimeExclusion>& timeExclusions, bool showsRanking,
                                               PreferredClassTime preferredClassTime, bool penalizesLowRatedProfessors,
                                               bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses,
                                               std::function<void()> action, QWidget* parent)
    : KitButton(parent), m_number(number), m_candidate(candidate), m_exclusions(timeExclusions),
      m_highlights(highlightsLowRatedProfessors), m_dims(dimsInactiveHalfTermCourses), m_action(std::move(action))
{
    // The cached layout is renewed only when the width changes, so code that alters m_content
    // later must also reset m_layoutWidth.
    m_content = optionCardContent(number, candidate, showsRanking, preferredClassTime, penalizesLowRatedProfessors,
                                  highlightsLowRatedProfessors);
    setObjectName(QStringLiteral("scheduleOptionCard%1").arg(number));
    setAccessibleName(m_content.accessibleText);
    setFocusPolicy(Qt::TabFocus);  // a click selects; no focus ring left behind
    // With these margins contentsRect() is the card's face without its shadow; cardRect() and
    // cardLayout() depend on that.
    setContentsMargins(shadowMargins());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a card made without an action ignores its
        // clicks.
        if (m_action)
            m_action();
    });
}

QMargins ScheduleOptionCardView::shadowMargins()
{
    const QMarginsF m = cardShadowMargins(optionCardShadow());
    // Each side is rounded up so that a fractional shadow extent is not clipped at the widget's
    // edge.
    return QMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())), int(std::ceil(m.bottom())));
}

int ScheduleOptionCardView::heightForWidth(int width, const OptionCardContent& content)
{
    // The side margins come off before measuring, because the text wraps within the face, and the
    // top and bottom margins are added afterwards. The conversion to int loses nothing, as
    // optionCardHeight returns a whole number.
    const QMargins m = shadowMargins();
    return int(optionCardHeight(width - m.left() - m.right(), content)) + m.top() + m.bottom();
}

int ScheduleOptionCardView::heightForWidth(int width) const
{
    return heightForWidth(width, m_content);
}

QSize ScheduleOptionCardView::sizeHint() const
{
    const int w = 360;
    // The width is only a starting suggestion; the height is the one that belongs to it.
    return QSize(w, heightForWidth(w));
}

QRectF ScheduleOptionCardView::cardRect() const
{
    const QRect r = contentsRect();
    // The height comes from the content, not from the widget. A widget made taller than needed
    // keeps its card at the top, and the space below it does not react to clicks.
    return QRectF(r.left(), r.top(), r.width(), optionCardHeight(r.width(), m_content));
}

OptionCardLayout ScheduleOptionCardView::cardLayout() const
{
    const double w = contentsRect().width();
    // The widths are whole numbers held in a double, so comparing them exactly is reliable. The
    // initial -1 makes the first call at an ordinary width compute the layout.
    if (w != m_layoutWidth) {
        m_layout = optionCardLayout(w, m_content);
        m_layoutWidth = w;
    }
    return m_layout;
}

bool ScheduleOptionCardView::hitButton(const QPoint& pos) const
{
    // The shadow's room around the card is not part of the button.
    return cardRect().contains(pos);
}

void ScheduleOptionCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const OptionCardLayout layout = cardLayout();
    const QRectF card = cardRect();
    // Set before anything is drawn, so the background, texts and symbols all fade together.
    if (isDown())
        p.setOpacity(0.75);  // the pressed look of a plain button
    paintCardBackground(p, card, OptionCardMetrics::cornerRadius, AppPalette::card(), optionCardShadow());
    // The layout's rectangles are relative to the card's corner, so everything from here on is
    // drawn in card coordinates.
    p.translate(card.topLeft());

    const QColor accent = AppPalette::accent();
    const QColor ink = AppPalette::ink();
    const QColor secondary = AppPalette::secondaryInk();

    // For single lines only: text too wide for its rectangle ends in an ellipsis. The summary is
    // drawn separately because it may wrap.
    auto text = [&p](const QRectF& r, const QFont& font, const QColor& color, const QString& s, Qt::Alignment align) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(r, align | Qt::AlignVCenter, QFontMetricsF(font).elidedText(s, Qt::ElideRight, r.width()));
    };
    text(layout.titleRect, optionCardTitleFont(), accent, m_content.title, Qt::AlignLeft);
    p.setFont(optionCardSummaryFont());
    p.setPen(secondary);
    // The font, the wrap flag and the wrappable text match those used by summaryHeight; a
    // difference here could make the drawn lines outgrow their rectangle.
    p.drawText(layout.summaryRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, wrappableSummary(m_content.summary));
    if (m_content.showsRanking) {
        text(layout.matchLabelRect, optionCardMatchLabelFont(), secondary, tr("MATCH"), Qt::AlignRight);
        text(layout.matchValueRect, optionCardMatchValueFont(), accent, m_content.matchText, Qt::AlignRight);
    }
    paintSymbol(p, QStringLiteral("arrow.right.circle.fill"), layout.arrowRect,
                symbolPointsBesideText(OptionCardMetrics::arrowSize), ink);

    for (qsizetype i = 0; i < layout.chipRects.size() && i < m_content.chips.size(); ++i)
        RankingChip::paint(p, layout.chipRects[i], m_content.chips[i]);

    // The mini week is drawn from its own origin; restoring the painter brings back card
    // coordinates for the rows.
    p.save();
    p.translate(layout.miniWeekRect.topLeft());
    const MiniWeekGeometry g{layout.miniWeekRect.size(), kOptionMiniWeekStart, kOptionMiniWeekEnd, kOptionMiniWeekHeader};
    MiniWeekView::paint(p, miniWeekLayout(g, m_candidate.events, m_candidate.lowRatedCourseIDs, m_exclusions, m_highlights,
                                          m_dims));
    p.restore();

    const QColor warning = AppPalette::warning();
    for (qsizetype i = 0; i < layout.rowRects.size() && i < m_content.rows.size(); ++i) {
        const OptionCardSectionRow& row = m_content.rows[i];
        const QRectF r = layout.rowRects[i];
        // The tint goes down first so that the marker and texts lie on top of it.
        if (row.lowRated) {
            p.setPen(Qt::NoPen);
            p.setBrush(platform::withOpacity(warning, 0.09));
            p.drawPath(roundedCardPath(r, 10));
        }
        // The 6 above and below is the 12 that rowHeight() adds to the line height; change them
        // together.
        const QRectF inner = r.adjusted(8, 6, -8, -6);
        const QRectF marker(inner.left(), inner.top(), OptionCardMetrics::markerWidth, inner.height());
        if (row.lowRated)
            paintSymbol(p, QStringLiteral("exclamationmark.triangle.fill"), marker, symbolPointsBesideText(11), warning);
        else
            paintSymbol(p, QStringLiteral("circle.fill"), marker, symbolPointsBesideText(8), courseAccentColor(row.accent));
        const QFont labelFont = optionCardSectionFont();
        // The extra 1 keeps rounding from eliding a label that fits. A long label gets at most
        // half the row, leaving space for the code.
        const double labelWidth = std::min(QFontMetricsF(labelFont).horizontalAdvance(row.sectionLabel) + 1,
                                           inner.width() / 2);
        const double codeLeft = marker.right() + 8;
        // The code takes what is left between the marker and the label, with 8 on each side. In a
        // row 326 wide with a label width of 60, the code runs from 28 to 250, since the label
        // starts at 258.
        text(QRectF(codeLeft, inner.top(), inner.right() - labelWidth - 8 - codeLeft, inner.height()), optionCardCodeFont(),
             ink, row.code, Qt::AlignLeft);
        text(QRectF(inner.right() - labelWidth, inner.top(), labelWidth, inner.height()), labelFont, secondary,
             row.sectionLabel, Qt::AlignRight);
    }

    if (hasFocus()) {
        // Back to full opacity, so the ring stays clear while the card is pressed. Its path is
        // inset by 1, half the pen's width, which keeps the whole stroke inside the card's edge.
        p.setOpacity(1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 2));
        p.drawPath(roundedCardPath(QRectF(QPointF(0, 0), card.size()).adjusted(1, 1, -1, -1), OptionCardMetrics::cornerRadius));
    }
}
