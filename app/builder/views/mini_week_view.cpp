/*
 * Keeps copies of a candidate, its blocked times and two display switches, and draws them as a
 * small week. Setters only store and request a repaint; each paint event computes a new layout for
 * the current size and hands it to the static paint function. That function uses no widget state,
 * so a caller holding a layout can draw it with its own painter.
 */
#include "builder/views/mini_week_view.h"

#include <QPainter>

#include "kit/painting.h"
#include "catalog/app_theme.h"
#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"

MiniWeekView::MiniWeekView(const TimetableCandidate& candidate, const QList<TimeExclusion>& timeExclusions,
                           bool highlightsLowRatedProfessors, bool dimsInactiveHalfTermCourses, int startMinutes,
                           int endMinutes, double headerHeight, QWidget* parent)
    : QWidget(parent), m_candidate(candidate), m_exclusions(timeExclusions), m_highlights(highlightsLowRatedProfessors),
      m_dims(dimsInactiveHalfTermCourses), m_startMinutes(startMinutes), m_endMinutes(endMinutes),
      m_headerHeight(headerHeight)
{
    setObjectName(QStringLiteral("miniWeek"));
    // Clicks pass through to the widget underneath, so the picture does not block a clickable
    // parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MiniWeekView::setCandidate(const TimetableCandidate& candidate)
{
    m_candidate = candidate;
    update();
}

void MiniWeekView::setTimeExclusions(const QList<TimeExclusion>& exclusions)
{
    m_exclusions = exclusions;
    update();
}

void MiniWeekView::setHighlightsLowRatedProfessors(bool on)
{
    m_highlights = on;
    update();
}

void MiniWeekView::setDimsInactiveHalfTermCourses(bool on)
{
    m_dims = on;
    update();
}

// Hides QWidget::layout(), so a call on a MiniWeekView returns this geometry and not a QLayout.
// Nothing is cached, which is why a resize needs no extra handling. Half-terms are judged in the
// system time zone, the default of miniWeekLayout.
MiniWeekLayout MiniWeekView::layout() const
{
    const MiniWeekGeometry g{QSizeF(size()), m_startMinutes, m_endMinutes, m_headerHeight};
    return miniWeekLayout(g, m_candidate.events, m_candidate.lowRatedCourseIDs, m_exclusions, m_highlights, m_dims);
}

QSize MiniWeekView::sizeHint() const
{
    return QSize(320, int(kOptionMiniWeekHeight));
}

void MiniWeekView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, layout());
}

void MiniWeekView::paint(QPainter& p, const MiniWeekLayout& layout)
{
    // The painter may belong to a caller, so its font, pen, brush and render hints are put back at
    // the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QColor header = AppPalette::secondaryInk();
    const QColor column = platform::withOpacity(AppPalette::softTint(), 0.68);
    p.setFont(platform::roundedFont(9, platform::FontWeight::Bold));
    for (const MiniWeekColumn& c : layout.columns) {
        p.setPen(header);
        p.drawText(c.headerRect, Qt::AlignCenter, c.letter);
        p.setPen(Qt::NoPen);
        p.setBrush(column);
        p.drawPath(roundedCardPath(c.bodyRect, kMiniWeekColumnRadius));
    }

    const QColor accent = AppPalette::accent();
    for (const MiniWeekBlockedTime& b : layout.blockedTimes) {
        p.setPen(Qt::NoPen);
        p.setBrush(platform::withOpacity(accent, 0.14));
        p.drawPath(roundedCardPath(b.rect, kMiniWeekBlockRadius));
        paintSymbol(p, QStringLiteral("xmark"), b.rect, symbolPointsBesideText(6), platform::withOpacity(accent, 0.7));
    }

    const QColor warning = AppPalette::warning();
    // Classes are drawn last and therefore cover blocked times where the two overlap.
    for (const MiniWeekClassBlock& c : layout.classes) {
        const QPainterPath path = roundedCardPath(c.rect, kMiniWeekBlockRadius);
        QColor fill = courseAccentColor(c.accent);
        QColor outline = warning;
        if (c.dimmed) {
            fill = miniWeekDimmedColor(fill);
            outline = miniWeekDimmedColor(outline);
        }
        // Needed for every block, since an outlined one before it leaves its pen set.
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
        if (c.outlined) {
            p.setBrush(Qt::NoBrush);
            // The pen is centred on the path, so 1 of its 2 points falls outside the block. Blocks
            // are 4 points narrower than their column, which leaves 2 points at each side, enough
            // to keep the outline within the column.
            p.setPen(QPen(outline, kMiniWeekOutlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawPath(path);
        }
    }
    p.restore();
}
