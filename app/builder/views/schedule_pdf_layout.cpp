#include "builder/views/schedule_pdf_layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "catalog/saved_schedule.h"
#include "catalog/time_label.h"
#include "platform/foundation/formats.h"
#include "platform/foundation/text.h"

namespace schedulepdf {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SchedulePDFBuilder", text);
}

struct Lines {
    QStringList texts;
    QList<double> widths;
};

// The lines `text` breaks into at `width` (at blanks, or anywhere in a word wider than a line),
// each measured as it prints alone.
Lines breakLines(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    Lines out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        // The blank a line breaks at prints on neither line.
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        out.texts << piece;
        out.widths << metrics.horizontalAdvance(piece);
    }
    layout.endLayout();
    if (out.texts.isEmpty()) {
        out.texts << QString();
        out.widths << 0;
    }
    return out;
}

TextBlock block(const QRectF& box, const TextFace& face, const Lines& lines)
{
    TextBlock out;
    out.box = box;
    out.face = face;
    out.lines = lines.texts;
    out.lineWidths = lines.widths;
    out.lineHeight = QFontMetricsF(faceFont(face)).lineSpacing();
    return out;
}

bool fits(const Lines& lines, qsizetype maxLines, double width)
{
    // Measurements are sums of glyph advances; a hair over is rounding, not overflow.
    return lines.texts.size() <= maxLines
           && std::all_of(lines.widths.cbegin(), lines.widths.cend(), [width](double w) { return w <= width + 0.01; });
}

qsizetype linesInBox(const TextFace& face, double boxHeight)
{
    const double lineHeight = QFontMetricsF(faceFont(face)).lineSpacing();
    return std::max<qsizetype>(1, qsizetype(std::floor((boxHeight + 0.01) / lineHeight)));
}

QString withoutLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, u' ');
    return text;
}

}  // namespace

QFont faceFont(const TextFace& face)
{
    // The plain sans-serif of the system, not the rounded face: the document mirrors a printed form.
    QFont font(face.condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // At 72 dots per inch a pixel is a point.
    font.setPixelSize(std::max(1, qRound(face.points)));
    switch (face.weight) {
    case platform::FontWeight::Medium: font.setWeight(QFont::Medium); break;
    case platform::FontWeight::Semibold: font.setWeight(QFont::DemiBold); break;
    case platform::FontWeight::Bold: font.setWeight(QFont::Bold); break;
    default: font.setWeight(QFont::Normal); break;
    }
    // Unshaped Latin text has no ligatures (Qt 6.4 has no switch for single font features), and
    // outline metrics make the measured widths the printed ones whatever the screen's hinting.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QRectF TextBlock::inked() const
{
    const double width = lineWidths.isEmpty() ? 0 : *std::max_element(lineWidths.cbegin(), lineWidths.cend());
    return QRectF(box.left(), box.top(), width, height());
}

TextBlock fitText(const QString& raw, const QRectF& box, const TextFace& face, const FitRules& rules)
{
    const QString text = withoutLineBreaks(raw);
    const double width = box.width();

    // On one line: the face asked for, then the condensed one, then smaller condensed sizes.
    TextFace condensed = face;
    condensed.condensed = true;
    QList<TextFace> oneLine{face, condensed};
    for (double points = face.points - 1; rules.minimumPoints > 0 && points >= rules.minimumPoints; points -= 1) {
        TextFace smaller = condensed;
        smaller.points = points;
        oneLine << smaller;
    }
    for (const TextFace& candidate : std::as_const(oneLine)) {
        const Lines lines = breakLines(text, faceFont(candidate), width);
        if (fits(lines, 1, width))
            return block(box, candidate, lines);
    }

    // On as many lines as the box holds: a text that may shrink does so first (a large line that
    // wraps reads worse than a smaller one); the others keep their size.
    QList<TextFace> wrapped;
    if (rules.minimumPoints > 0)
        wrapped << oneLine.last();
    else
        wrapped << face << condensed;
    for (const TextFace& candidate : std::as_const(wrapped)) {
        const Lines lines = breakLines(text, faceFont(candidate), width);
        if (fits(lines, linesInBox(candidate, box.height()), width))
            return block(box, candidate, lines);
    }

    // What still does not fit is cut at the box's last line, which ends with an ellipsis.
    const TextFace last = wrapped.last();
    const QFont lastFont = faceFont(last);
    const QFontMetricsF metrics(lastFont);
    Lines lines = breakLines(text, lastFont, width);
    const qsizetype keep = linesInBox(last, box.height());
    if (lines.texts.size() > keep) {
        QStringList rest = lines.texts.mid(keep - 1);
        lines.texts.resize(keep);
        lines.widths.resize(keep);
        lines.texts[keep - 1] = metrics.elidedText(rest.join(u' '), Qt::ElideRight, width);
    }
    for (qsizetype i = 0; i < lines.texts.size(); ++i) {
        if (metrics.horizontalAdvance(lines.texts[i]) > width + 0.01)
            lines.texts[i] = metrics.elidedText(lines.texts[i], Qt::ElideRight, width);
        lines.widths[i] = metrics.horizontalAdvance(lines.texts[i]);
    }
    return block(box, last, lines);
}

QString weekdayName(int weekday)
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (weekday < 1 || weekday > 7)
        return QStringLiteral("Day");
    return QString::fromLatin1(names[weekday - 1]);
}

QString sectionLine(const CourseOption& option)
{
    QString instructor = option.instructor;
    instructor.replace(u',', QStringLiteral(", "));
    return QStringLiteral("Section ") + option.sectionLabel + QStringLiteral(" \u2022 ") + instructor;
}

QString meetingLine(const CourseMeeting& meeting)
{
    const QString separator = QStringLiteral("  \u2022  ");
    return weekdayName(meeting.weekday) + separator + timeLabel(meeting.startMinutes) + QChar(0x2013)
           + timeLabel(meeting.endMinutes) + separator + meeting.location;
}

QList<CourseMeeting> orderedMeetings(const QList<CourseMeeting>& meetings)
{
    QList<CourseMeeting> sorted = meetings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const CourseMeeting& a, const CourseMeeting& b) {
        if (a.weekday != b.weekday)
            return a.weekday < b.weekday;
        return a.startMinutes < b.startMinutes;
    });
    return sorted;
}

double cardHeight(qsizetype meetingCount)
{
    return 76 + kMeetingLineSpacing * double(std::max<qsizetype>(meetingCount, 1));
}

Card card(const ScheduledCourseChoice& choice, double top)
{
    const qsizetype n = choice.option.meetings.size();
    Card card;
    card.top = top;
    card.code = choice.course.code;
    card.title = choice.course.title;
    card.sectionLine = sectionLine(choice.option);
    if (n == 0) {
        card.timeToBeAnnounced = true;
        card.meetingLines << tr("Meeting time to be announced");
    } else {
        for (const CourseMeeting& meeting : orderedMeetings(choice.option.meetings))
            card.meetingLines << meetingLine(meeting);
    }

    // Each text has its place in the card; one that takes more room than its place pushes what
    // follows down by the difference, and the card grows by as much.
    double shift = 0;
    const auto below = [&shift](double plannedTop, const TextBlock& above) {
        shift = std::max(shift, above.bottom() + kLineGap - plannedTop);
    };
    constexpr double titleLeft = 170;
    card.codeText = fitText(card.code, QRectF(56, top + 4, titleLeft - kCodeTitleGap - 56, kTextBoxHeight),
                            TextFace{17, platform::FontWeight::Bold}, FitRules{12});
    card.titleText = fitText(card.title, QRectF(titleLeft, top + 5, 386, kTextBoxHeight),
                             TextFace{13, platform::FontWeight::Semibold});
    below(top + 29, card.codeText);
    below(top + 29, card.titleText);
    card.sectionText = fitText(card.sectionLine, QRectF(56, top + 29 + shift, 500, kTextBoxHeight),
                               TextFace{10, platform::FontWeight::Medium});
    double lineY = top + 52;
    const TextBlock* above = &card.sectionText;
    for (const QString& line : std::as_const(card.meetingLines)) {
        below(lineY, *above);
        card.meetingTexts << fitText(line, QRectF(56, lineY + shift, 500, kTextBoxHeight),
                                     TextFace{10, platform::FontWeight::Regular});
        above = &card.meetingTexts.last();
        lineY += kMeetingLineSpacing;
    }
    card.height = cardHeight(n) + shift;
    return card;
}

QString subtitle(qsizetype courseCount, const QDateTime& generatedAt, const QLocale& locale)
{
    return tr("Fall 2026 \u2022 %1 courses \u2022 Generated %2")
        .arg(courseCount)
        .arg(platform::skeletonText(generatedAt, QStringLiteral("yMMMdjmm"), locale,
                                    generatedAt.timeZone()));
}

Plan plan(const QList<ScheduledCourseChoice>& choices, const QDateTime& generatedAt, const QLocale& locale)
{
    Plan result;
    double y = 0;

    auto beginPage = [&](bool isContinuation) {
        Page page;
        page.number = int(result.pages.size()) + 1;
        page.isContinuation = isContinuation;
        if (isContinuation) {
            page.title = tr("TamberPlan Schedule \u2014 continued");
            y = kContinuationTop;
        } else {
            page.title = tr("My TamberPlan Schedule");
            page.subtitle = subtitle(choices.size(), generatedAt, locale);
            y = kFirstPageTop;
        }
        result.pages.append(page);
    };

    beginPage(false);

    QList<ScheduledCourseChoice> sorted = choices;
    platform::stableSortLocalized(sorted, [](const ScheduledCourseChoice& c) { return c.course.code; });

    for (const ScheduledCourseChoice& choice : sorted) {
        Card placed = card(choice, y);
        if (y + placed.height > kBottomLimit) {
            result.pages.last().footer = tr("Page %1").arg(result.pages.last().number);
            beginPage(true);
            placed = card(choice, y);
        }
        // The next card starts 6 points above this one's background ends (2 points of overlap).
        y = placed.top + placed.height - 6;
        result.pages.last().cards.append(placed);
    }

    result.pages.last().footer =
        tr("Page %1 \u2022 Exported from TamberPlan").arg(result.pages.last().number);
    return result;
}

}  // namespace schedulepdf
