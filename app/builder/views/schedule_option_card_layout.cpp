/*
 * Turns a timetable candidate into the strings and flags an option card shows, then turns those
 * and a card width into heights and rectangles. The height can be had alone or with every
 * rectangle, and both calculations stack the same blocks from the top: header, chips, mini week,
 * section rows. They share the helpers for header height, chip rows and row height, but each adds
 * up the blocks itself, so a change to a gap or block belongs in both. Apart from the font
 * heights, which are kept after the first measurement, nothing is stored between calls.
 */
#include "builder/views/schedule_option_card_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "kit/painting.h"
#include "builder/views/mini_week_layout.h"
#include "builder/views/ranking_chip.h"
#include "builder/views/schedule_option_card_fonts.h"

OptionRankingFacts rankingFacts(const TimetableCandidate& c)
{
    // The values are matched to the struct's fields by position, so their order must follow its
    // declaration. The list of low-rated courses is reduced to whether there are any.
    return OptionRankingFacts{c.distributionScore,     c.averageProfessorRating, c.ratedProfessorCount,
                              !c.lowRatedCourseIDs.isEmpty(), c.timePreferenceScore,   c.rankingScore};
}

OptionCardContent optionCardContent(int number, const TimetableCandidate& candidate, bool showsRanking,
                                    PreferredClassTime preferred, bool penalizes, bool highlights)
{
    OptionCardContent out;
    const QString summary = candidate.summary();
    const OptionRankingFacts facts = rankingFacts(candidate);
    out.title = scheduleOptionTitle(number);
    out.summary = summary;
    out.showsRanking = showsRanking;
    // Without ranking the match text and the chips stay empty, and the layout then leaves out the
    // match column and the chip block.
    if (showsRanking) {
        out.matchText = wholePercentText(candidate.rankingScore);
        out.chips = rankingChips(facts, preferred, penalizes);
    }
    for (const ScheduledCourseChoice& choice : candidate.choices) {
        OptionCardSectionRow row;
        row.id = choice.id();
        row.code = choice.course.code;
        row.sectionLabel = choice.option.sectionLabel;
        row.accent = choice.course.accent;
        // Marking a row depends on the highlight flag alone; the penalty flag affects only the
        // chips, so either can appear without the other.
        row.lowRated = highlights && candidate.lowRatedCourseIDs.contains(choice.course.id());
        out.rows.append(row);
    }
    out.accessibleText = scheduleOptionAccessibilityText(number, summary, showsRanking, facts, preferred);
    return out;
}

QString wrappableSummary(const QString& summary)
{
    QString out = summary;
    // Word wrapping breaks at an ordinary space but not at a no-break space. Measuring and
    // painting both go through this function, so they break lines at the same places.
    out.replace(QStringLiteral(" AM"), QStringLiteral("\u00a0AM"));
    out.replace(QStringLiteral(" PM"), QStringLiteral("\u00a0PM"));
    return out;
}

int optionCardChipColumns(double contentWidth)
{
    const double s = OptionCardMetrics::chipSpacing;
    // n columns need n * 105 + (n - 1) * 8, which is the same as n * 113 <= width + 8. A content
    // width of 326 gives 334 / 113 = 2.96, so 2 columns; 3 need at least 331. A width too small
    // for one chip still gives 1, which also keeps later divisions by the column count valid.
    return std::max(1, int(std::floor((contentWidth + s) / (OptionCardMetrics::chipMinimumWidth + s))));
}

namespace {

struct LineHeights {
    double title, summary, matchLabel, matchValue, row;
};

// Font heights do not change while the program runs; measured once.
const LineHeights& lineHeights()
{
    static const LineHeights h = [] {
        LineHeights out;
        out.title = QFontMetricsF(optionCardTitleFont()).height();
        out.summary = QFontMetricsF(optionCardSummaryFont()).height();
        out.matchLabel = QFontMetricsF(optionCardMatchLabelFont()).height();
        out.matchValue = QFontMetricsF(optionCardMatchValueFont()).height();
        // The marker's width takes part so that a row's inner height is never less than the marker
        // is wide, even with small fonts.
        out.row = std::max({QFontMetricsF(optionCardCodeFont()).height(),
                            QFontMetricsF(optionCardSectionFont()).height(), OptionCardMetrics::markerWidth});
        return out;
    }();
    return h;
}

// The match column's width (it holds "MATCH" above the score), or 0 without ranking.
double matchColumnWidth(const OptionCardContent& content)
{
    if (!content.showsRanking)
        return 0;
    const double labelWidth = QFontMetricsF(optionCardMatchLabelFont()).horizontalAdvance(QStringLiteral("MATCH"));
    const double valueWidth = QFontMetricsF(optionCardMatchValueFont()).horizontalAdvance(content.matchText);
    // Rounded up because the painter elides text wider than its rectangle, and a lost fraction
    // could cut the score.
    return std::ceil(std::max(labelWidth, valueWidth));
}

// The width left for the title and the summary beside the match column and the arrow.
double leadingColumnWidth(double contentWidth, const OptionCardContent& content)
{
    using M = OptionCardMetrics;
    double trailing = M::arrowSize;
    if (content.showsRanking)
        trailing += M::headerTrailingSpacing + matchColumnWidth(content);
    // The last 8 is the gap after the leading column. With a content width of 326 and a match
    // column of 40, 326 - 25 - 10 - 40 - 8 leaves 243. A very narrow card gives 0 rather than a
    // negative width.
    return std::max(0.0, contentWidth - trailing - 8);
}

// The summary wraps onto more lines in a narrow card rather than losing the end of its span.
double summaryHeight(double leadingWidth, const QString& summary)
{
    const double line = lineHeights().summary;
    const QFontMetricsF fm(optionCardSummaryFont());
    // Most of the cost is in wrapping, so a summary that fits on one line returns early with the
    // plain line height.
    if (fm.horizontalAdvance(summary) <= leadingWidth)
        return line;
    // The height of 1e6 is only a bound large enough not to limit the wrapped text; the width
    // decides where lines break.
    const QRectF wrapped =
        fm.boundingRect(QRectF(0, 0, leadingWidth, 1e6), Qt::TextWordWrap, wrappableSummary(summary));
    return std::max(line, std::ceil(wrapped.height()));
}

double headerHeight(double contentWidth, const OptionCardContent& content)
{
    // The tallest of three parts sets the height: title and summary with 3 between them, the match
    // label and value with 1 between them, and the arrow. A summary that wraps therefore makes the
    // whole header taller.
    const LineHeights& h = lineHeights();
    const double leading = h.title + 3 + summaryHeight(leadingColumnWidth(contentWidth, content), content.summary);
    const double match = content.showsRanking ? h.matchLabel + 1 + h.matchValue : 0;
    return std::max({leading, match, OptionCardMetrics::arrowSize});
}

double rowHeight()
{
    // The 12 is the 6 above and 6 below that the painter takes off each row before placing its
    // text.
    return lineHeights().row + 12;
}

int chipRowCount(double contentWidth, qsizetype chips)
{
    const int columns = optionCardChipColumns(contentWidth);
    // Integer division rounded up: 4 chips in 3 columns give (4 + 2) / 3 = 2 rows.
    return int((chips + columns - 1) / columns);
}

}  // namespace

// The list places its cards by this height while the card paints from optionCardLayout, so both
// must reach the same total for the same width and content.
double optionCardHeight(double width, const OptionCardContent& content)
{
    using M = OptionCardMetrics;
    const double w = std::max(0.0, width - 2 * M::padding);
    double y = M::padding + headerHeight(w, content);
    // The check for an empty list matters: with no rows, the (rows - 1) gaps would come to -1 and
    // shorten the card. The section rows below are guarded for the same reason.
    if (content.showsRanking && !content.chips.isEmpty()) {
        const int rows = chipRowCount(w, content.chips.size());
        y += M::spacing + rows * RankingChip::height() + (rows - 1) * M::chipSpacing;
    }
    y += M::spacing + kOptionMiniWeekHeight;
    if (!content.rows.isEmpty())
        y += M::spacing + content.rows.size() * rowHeight() + (content.rows.size() - 1) * M::rowSpacing;
    // Rounded up so that callers can convert the height to an integer without cutting off the
    // bottom.
    return std::ceil(y + M::padding);
}

OptionCardLayout optionCardLayout(double width, const OptionCardContent& content)
{
    using M = OptionCardMetrics;
    OptionCardLayout out;
    out.width = width;
    const double left = M::padding;
    const double w = std::max(0.0, width - 2 * M::padding);
    const LineHeights& lh = lineHeights();
    double y = M::padding;

    // Header: title and summary at the leading edge, the match column and the arrow trailing,
    // everything centred vertically in the row.
    const double hh = headerHeight(w, content);
    // Placed from the trailing edge inwards: the arrow ends at the content's right edge, and the
    // match column is then set to its left. Half the spare height goes above, so in a header of 45
    // the arrow starts 10 down.
    out.arrowRect = QRectF(left + w - M::arrowSize, y + (hh - M::arrowSize) / 2, M::arrowSize, M::arrowSize);
    if (content.showsRanking) {
        const double mw = matchColumnWidth(content);
        const double mh = lh.matchLabel + 1 + lh.matchValue;
        const double mx = out.arrowRect.left() - M::headerTrailingSpacing - mw;
        const double my = y + (hh - mh) / 2;
        out.matchLabelRect = QRectF(mx, my, mw, lh.matchLabel);
        out.matchValueRect = QRectF(mx, my + lh.matchLabel + 1, mw, lh.matchValue);
    }
    // The same width that headerHeight used, so the summary wraps to the height already counted in
    // hh.
    const double leadingWidth = leadingColumnWidth(w, content);
    const double summary = summaryHeight(leadingWidth, content.summary);
    const double leadingHeight = lh.title + 3 + summary;
    const double ly = y + (hh - leadingHeight) / 2;
    out.titleRect = QRectF(left, ly, leadingWidth, lh.title);
    out.summaryRect = QRectF(left, ly + lh.title + 3, leadingWidth, summary);
    y += hh;

    if (content.showsRanking && !content.chips.isEmpty()) {
        y += M::spacing;
        const int columns = optionCardChipColumns(w);
        // The columns and the gaps between them fill the width exactly: 326 in 2 columns gives
        // (326 - 8) / 2 = 159 per cell.
        const double cell = (w - (columns - 1) * M::chipSpacing) / columns;
        const double ch = RankingChip::height();
        for (qsizetype i = 0; i < content.chips.size(); ++i) {
            // Chips fill a row before starting the next: with 2 columns, chip 2 lands in row 1,
            // column 0.
            const int row = int(i / columns);
            const int col = int(i % columns);
            const double natural = RankingChip::naturalSize(content.chips[i]).width();
            out.chipRects.append(QRectF(left + col * (cell + M::chipSpacing), y + row * (ch + M::chipSpacing),
                                        std::min(natural, cell), ch));
        }
        const int rows = chipRowCount(w, content.chips.size());
        y += rows * ch + (rows - 1) * M::chipSpacing;
    }

    y += M::spacing;
    out.miniWeekRect = QRectF(left, y, w, kOptionMiniWeekHeight);
    y += kOptionMiniWeekHeight;

    // Each block adds its leading gap only when it is present, so a card without rows ends with
    // the mini week and the bottom padding.
    if (!content.rows.isEmpty()) {
        y += M::spacing;
        const double rh = rowHeight();
        for (qsizetype i = 0; i < content.rows.size(); ++i)
            out.rowRects.append(QRectF(left, y + i * (rh + M::rowSpacing), w, rh));
        y += content.rows.size() * rh + (content.rows.size() - 1) * M::rowSpacing;
    }
    out.height = std::ceil(y + M::padding);
    return out;
}
