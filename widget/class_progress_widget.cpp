/*
 * Paints the class widget and puts the same content into words for accessibility. An entry is
 * first reduced to a WidgetStatus by statusOf(), then to a layout for the requested family, and
 * one paint function per layout places the rows with the small drawing helpers. Which class is
 * shown follows from the entry's own date, while timers, progress and relative texts follow
 * context.now. paint() and accessibleText() take the same route, so a change to the content of one
 * usually needs the same change in the other.
 */
#include "widget/class_progress_widget.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"
#include "platform/ui/symbols.h"
#include "platform/widgetkit/date_styles.h"

namespace tamberwidget {

using namespace platform::widgetkit;
using platform::FontWeight;

namespace {

// The platform's text styles as the widget uses them, in points.
constexpr double kCaption2 = 11, kCaption = 12, kSubheadline = 15, kHeadline = 17, kTitle2 = 22;
// The host's default margins around widget content.
constexpr double kHomeMargin = 16;

struct Ink {
    QColor primary, secondary, tertiary;
};

Ink inkFor(ColorScheme scheme)
{
    if (scheme == ColorScheme::Dark)
        return {Qt::white, platform::srgb(0.92, 0.92, 0.96, 0.6), platform::srgb(0.92, 0.92, 0.96, 0.3)};
    return {Qt::black, platform::srgb(0.24, 0.24, 0.26, 0.6), platform::srgb(0.24, 0.24, 0.26, 0.3)};
}

QFont font(double points, FontWeight weight, double tracking = 0)
{
    QFont f = platform::roundedFont(points, weight);
    if (tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

// Digits of equal width keep a running timer from shifting sideways as its seconds change.
QFont digitsFont(double points, FontWeight weight)
{
    return platform::monospacedDigitFont(points, weight);
}

// Ascent plus descent without leading, so the gaps between rows are added by the callers.
double lineHeight(const QFont& f)
{
    return QFontMetricsF(f).height();
}

// One line of text in `rect`, shrunk down to `minimumScale` of its size before it is cut with an
// ellipsis. Returns the width drawn.
double drawLine(QPainter& p, const QRectF& rect, const QString& text, QFont f, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, double minimumScale = 1.0)
{
    const double natural = QFontMetricsF(f).horizontalAdvance(text);
    // Shrinks just enough to fit, but not below the minimum. Text 120 wide in a rect of 100 is
    // scaled by about 0.83; text 200 wide with a minimum of 0.72 stops at 0.72 and is then elided.
    // The pixel size is truncated to a whole number and kept at 1 or more.
    if (natural > rect.width() && minimumScale < 1.0) {
        const double scale = std::max(minimumScale, rect.width() / natural);
        f.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
    }
    // Measured again because the font may have shrunk; eliding with the old metrics would cut text
    // that now fits.
    const QFontMetricsF fm(f);
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    p.setFont(f);
    p.setPen(color);
    p.drawText(rect, int(align) | Qt::TextSingleLine, shown);
    return fm.horizontalAdvance(shown);
}

// Up to `lines` lines of wrapped text, the last one cut with an ellipsis. Returns the height used.
double drawWrapped(QPainter& p, const QRectF& rect, const QString& text, const QFont& f, const QColor& color, int lines,
                   bool measureOnly = false)
{
    // Fills lines greedily, breaking at spaces only. Only the width of `rect` matters for the
    // wrapping, so a caller that merely measures can pass a height of 0. Empty text gives no lines
    // and a height of 0.
    const QFontMetricsF fm(f);
    QStringList words = text.split(QLatin1Char(' '));
    QStringList out;
    QString current;
    for (int i = 0; i < words.size(); ++i) {
        const QString candidate = current.isEmpty() ? words[i] : current + QLatin1Char(' ') + words[i];
        // A word wider than the whole line is still accepted when the line is empty; it can't be
        // split, and it gets a line of its own.
        if (fm.horizontalAdvance(candidate) <= rect.width() || current.isEmpty()) {
            current = candidate;
            continue;
        }
        out.append(current);
        current = words[i];
        // Once only the last line is left, it takes all remaining words, so that eliding it shows
        // that text was cut. With a limit of 2, everything after the first line goes into the
        // second.
        if (out.size() == lines - 1) {
            current = words.mid(i).join(QLatin1Char(' '));
            break;
        }
    }
    if (!current.isEmpty())
        out.append(current);
    if (out.size() > lines)
        out = out.mid(0, lines);
    if (!out.isEmpty())
        out.last() = fm.elidedText(out.last(), Qt::ElideRight, rect.width());
    const double h = fm.height();
    // Measuring and painting share the wrapping above, so the height a caller reserves is the
    // height the painted text takes.
    if (!measureOnly) {
        p.setFont(f);
        p.setPen(color);
        for (int i = 0; i < out.size(); ++i)
            p.drawText(QRectF(rect.left(), rect.top() + i * h, rect.width(), h), Qt::AlignLeft | Qt::AlignVCenter, out[i]);
    }
    return h * out.size();
}

// Symbols are drawn as text in a symbol font, centred in `box`. The painter keeps this font and
// pen afterwards, so each helper sets its own before drawing.
void drawSymbol(QPainter& p, const QString& name, const QRectF& box, double points, const QColor& color)
{
    p.setFont(platform::symbolFont(points));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, platform::symbolText(name));
}

// A symbol as tall as text of `points`, then the text; returns the width used.
double drawLabel(QPainter& p, QPointF origin, double height, const QString& symbol, const QString& text,
                 const QFont& f, const QColor& color, double maxWidth, double gap = 5)
{
    // Fonts here are sized in pixels (one pixel per point).
    const double symbolSize = f.pixelSize() * 1.15;
    drawSymbol(p, symbol, QRectF(origin.x(), origin.y(), symbolSize, height), symbolSize, color);
    // `maxWidth` covers the symbol, the gap and the text. At 12 pixels with a gap of 5 the symbol
    // takes 13.8, so the text starts 18.8 in and gets what remains, never less than 0.
    const double x = origin.x() + symbolSize + gap;
    const double w = drawLine(p, QRectF(x, origin.y(), std::max(0.0, maxWidth - (x - origin.x())), height), text, f, color);
    return symbolSize + gap + w;
}

void drawLinearProgress(QPainter& p, const QRectF& rect, double fraction, const QColor& tint, const QColor& track)
{
    p.setPen(Qt::NoPen);
    const double r = rect.height() / 2;
    p.setBrush(track);
    p.drawRoundedRect(rect, r, r);
    // The filled part is at least as wide as the bar is high, so its rounded ends keep their
    // shape: a bar 100 wide and 5 high shows 5 at a fraction of 0.01, not 1. At 0 only the track
    // is drawn. The fraction isn't capped here, so the caller must keep it at 1 or below.
    if (fraction > 0) {
        QRectF filled = rect;
        filled.setWidth(std::max(rect.height(), rect.width() * fraction));
        p.setBrush(tint);
        p.drawRoundedRect(filled, r, r);
    }
}

// A clock time alone would be ambiguous for a class on a later day, so such a class shows its
// weekday instead. Used for both the painted and the accessible text.
QString weekdayOrTime(const HomeScreenLayout& l, const RenderContext& c)
{
    return l.startIsToday ? timeOfDayText(l.start, c.locale, c.zone) : abbreviatedWeekdayText(l.start, c.locale, c.zone);
}

// Rows are stacked from both ends: `y` runs down from the top for the badge, code and title, while
// the bottom rows are placed upward from area.bottom(). The spare height gathers in the middle.
void paintHome(QPainter& p, const QRectF& bounds, const HomeScreenLayout& l, const RenderContext& c)
{
    const Ink ink = inkFor(ColorScheme::Dark);  // the home screen layouts are always dark
    const QRectF area = bounds.adjusted(kHomeMargin, kHomeMargin, -kHomeMargin, -kHomeMargin);
    const double w = area.width();
    double y = area.top();

    // Reads and advances the enclosing `y`, so it must run after the top row has moved `y` past
    // itself. A long code shrinks to 0.72 before it is cut; the title is only cut. Without a title
    // neither its line nor its spacing is used.
    auto codeAndTitle = [&] {
        const QFont codeFont = font(l.codePointSize, FontWeight::Black);
        const double h = lineHeight(codeFont);
        drawLine(p, QRectF(area.left(), y, w, h), l.courseCode, codeFont, ink.primary, Qt::AlignLeft | Qt::AlignVCenter, 0.72);
        y += h;
        if (l.courseTitle) {
            const QFont titleFont = font(kSubheadline, FontWeight::Semibold);
            const double th = lineHeight(titleFont);
            y += l.spacing;
            drawLine(p, QRectF(area.left(), y, w, th), *l.courseTitle, titleFont, ink.secondary);
            y += th;
        }
    };
    const QFont locationFont = font(kCaption, FontWeight::Semibold);
    const double locationHeight = lineHeight(locationFont);

    switch (l.kind) {
    case HomeScreenLayout::Kind::CurrentClass: {
        const QFont badge = font(kCaption2, FontWeight::Heavy, 1.2);
        const QFont timer = digitsFont(kCaption, FontWeight::Bold);
        // Both texts are centred in a row as high as the taller font, which keeps them level
        // despite their different sizes.
        const double rowH = std::max(lineHeight(badge), lineHeight(timer));
        p.setPen(Qt::NoPen);
        p.setBrush(l.accent);
        // A dot 8 across, centred on the row. The badge text starts 14 in, which leaves a gap of
        // 6.
        p.drawEllipse(QRectF(area.left(), y + rowH / 2 - 4, 8, 8));
        const QString timerString = timerText(c.now, l.end);
        // The timer is measured first and gets its full width; the badge is cut to what is left.
        // With `w` at 126 and a timer 30 wide, the badge has 126 - 14 - 30 - 4 = 78.
        const double timerWidth = QFontMetricsF(timer).horizontalAdvance(timerString);
        drawLine(p, QRectF(area.right() - timerWidth, y, timerWidth, rowH), timerString, timer, ink.secondary,
                 Qt::AlignRight | Qt::AlignVCenter);
        drawLine(p, QRectF(area.left() + 14, y, std::max(0.0, w - 14 - timerWidth - 4), rowH),
                 QCoreApplication::translate("ClassProgressWidget", "IN CLASS"), badge, ink.secondary);
        y += rowH + l.spacing;
        codeAndTitle();
        // Bottom rows: the bar, then the location.
        const double locationTop = area.bottom() - locationHeight;
        // The bar is 5 high and ends l.spacing above the location row, so this 5 must match the
        // height passed to drawLinearProgress().
        const double barTop = locationTop - l.spacing - 5;
        drawLinearProgress(p, QRectF(area.left(), barTop, w, 5), progressFraction(c.now, l.start, l.end), l.accent,
                           platform::grey(1, 0.18));
        drawLabel(p, QPointF(area.left(), locationTop), locationHeight, QStringLiteral("mappin.and.ellipse"),
                  l.location, locationFont, ink.secondary, w);
        break;
    }
    case HomeScreenLayout::Kind::NextClass: {
        const QFont badge = font(kCaption2, FontWeight::Heavy, 1.1);
        const QFont startFont = font(kCaption, FontWeight::Bold);
        const double rowH = std::max(lineHeight(badge), lineHeight(startFont));
        const QString startString = weekdayOrTime(l, c);
        // As with the timer above, the start text is measured first and keeps its full width, and
        // the badge label gives way, staying 4 clear of it.
        const double startWidth = QFontMetricsF(startFont).horizontalAdvance(startString);
        drawLine(p, QRectF(area.right() - startWidth, y, startWidth, rowH), startString, startFont, ink.primary,
                 Qt::AlignRight | Qt::AlignVCenter);
        drawLabel(p, QPointF(area.left(), y), rowH, QStringLiteral("clock.fill"),
                  QCoreApplication::translate("ClassProgressWidget", "UP NEXT"), badge, l.accent,
                  std::max(0.0, w - startWidth - 4), 4);
        y += rowH + l.spacing;
        codeAndTitle();
        const QFont relativeFont = font(kCaption2, FontWeight::Bold);
        const double relativeHeight = lineHeight(relativeFont);
        // Placed from the bottom up: the relative text rests on the lower edge and the location
        // sits l.spacing above it, so the location's top depends on the relative text's height.
        const double relativeTop = area.bottom() - relativeHeight;
        const double locationTop = relativeTop - l.spacing - locationHeight;
        drawLabel(p, QPointF(area.left(), locationTop), locationHeight, QStringLiteral("mappin.and.ellipse"),
                  l.location, locationFont, ink.secondary, w);
        drawLine(p, QRectF(area.left(), relativeTop, w, relativeHeight), relativeText(c.now, l.start), relativeFont,
                 ink.tertiary);
        break;
    }
    case HomeScreenLayout::Kind::Empty: {
        drawSymbol(p, l.icon, QRectF(area.left(), y, kTitle2 * 1.2, kTitle2 * 1.2), kTitle2 * 1.15, emptyStateIconColor());
        const QFont titleFont = font(kHeadline, FontWeight::Bold);
        const QFont detailFont = font(kCaption, FontWeight::Regular);
        // The title and detail can wrap to a varying number of lines, so both are measured before
        // either is placed. With the bottom at 142, a detail 30 high, a title 20 high and a
        // spacing of 4, the detail starts at 112 and the title at 88.
        const double detailHeight = drawWrapped(p, QRectF(area.left(), 0, w, 0), l.detail, detailFont, ink.secondary,
                                                l.detailLineLimit, true);
        // The limit of 2 lines must be the same here and in the painting call below, or the title
        // would not fit the space reserved for it.
        const double titleHeight = drawWrapped(p, QRectF(area.left(), 0, w, 0), l.title, titleFont, ink.primary, 2, true);
        const double detailTop = area.bottom() - detailHeight;
        const double titleTop = detailTop - l.spacing - titleHeight;
        drawWrapped(p, QRectF(area.left(), titleTop, w, titleHeight), l.title, titleFont, ink.primary, 2);
        drawWrapped(p, QRectF(area.left(), detailTop, w, detailHeight), l.detail, detailFont, ink.secondary,
                    l.detailLineLimit);
        break;
    }
    }
}

void paintInline(QPainter& p, const QRectF& bounds, const AccessoryLayout& a, const RenderContext& c, const Ink& ink)
{
    // The lead comes from the layout; only a running or coming class adds a live part.
    // accessibleText() builds the same string for this family.
    QString text = a.inlineLead;
    if (a.status == WidgetStatus::Kind::InClass)
        text += timerText(c.now, a.end) + QCoreApplication::translate("ClassProgressWidget", " left");
    else if (a.status == WidgetStatus::Kind::UpNext)
        text += timeOfDayText(a.start, c.locale, c.zone);
    drawLabel(p, QPointF(bounds.left() + 2, bounds.top()), bounds.height(), a.symbol, text,
              font(15, FontWeight::Medium), ink.primary, bounds.width() - 4, 4);
}

void paintCircular(QPainter& p, const QRectF& bounds, const AccessoryLayout& a, const RenderContext& c, const Ink& ink)
{
    // A square with the height of `bounds` as its side, centred, so a wider area leaves its sides
    // empty. The height alone sets the diameter.
    const QRectF face = QRectF(bounds.center() - QPointF(bounds.height() / 2, bounds.height() / 2),
                               QSizeF(bounds.height(), bounds.height()));
    // The host's own accessory backdrop.
    p.setPen(Qt::NoPen);
    p.setBrush(platform::withOpacity(ink.primary, 0.12));
    p.drawEllipse(face);
    const QFont codeFont = font(kCaption2, FontWeight::Heavy);
    const double codeH = lineHeight(codeFont);
    switch (a.status) {
    case WidgetStatus::Kind::InClass: {
        // The pen is 5 wide and centred on the outline, so an inset of 3 puts the stroke between
        // 0.5 and 5.5 inside the face.
        const QRectF ring = face.adjusted(3, 3, -3, -3);
        QPen track(platform::withOpacity(ink.primary, 0.25), 5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(track);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        const double fraction = progressFraction(c.now, a.start, a.end);
        if (fraction > 0) {
            QPen fill(ink.primary, 5, Qt::SolidLine, Qt::RoundCap);
            p.setPen(fill);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The arc starts at 90 * 16, the top, and the negative span runs clockwise: a fraction
            // of 0.25 gives -1440, a quarter turn ending at three o'clock. It is drawn after the
            // track so that it covers it.
            p.drawArc(ring, 90 * 16, -int(fraction * 360 * 16));
        }
        const double symbolH = kCaption2 * 1.2;
        // The code and the symbol are centred as one block. The code keeps 12 from each side of
        // the face to clear the ring, and may shrink to 0.65 to fit there.
        const double top = face.center().y() - (codeH + symbolH) / 2;
        drawLine(p, QRectF(face.left() + 12, top, face.width() - 24, codeH), a.faceCode, codeFont, ink.primary,
                 Qt::AlignCenter, 0.65);
        drawSymbol(p, a.symbol, QRectF(face.left(), top + codeH, face.width(), symbolH), kCaption2 * 1.1, ink.primary);
        break;
    }
    case WidgetStatus::Kind::UpNext: {
        const QFont timeFont = font(9, FontWeight::Semibold);
        const double symbolH = kCaption2 * 1.2, timeH = lineHeight(timeFont);
        // The extra 2 stands for the two gaps of 1 added to `y` below; changing a gap without this
        // sum would push the stack off centre.
        const double total = symbolH + codeH + timeH + 2;
        double y = face.center().y() - total / 2;
        drawSymbol(p, a.symbol, QRectF(face.left(), y, face.width(), symbolH), kCaption2 * 1.1, ink.primary);
        y += symbolH + 1;
        drawLine(p, QRectF(face.left() + 8, y, face.width() - 16, codeH), a.faceCode, codeFont, ink.primary,
                 Qt::AlignCenter, 0.65);
        y += codeH + 1;
        drawLine(p, QRectF(face.left() + 8, y, face.width() - 16, timeH), timeOfDayText(a.start, c.locale, c.zone),
                 timeFont, ink.primary, Qt::AlignCenter, 0.7);
        break;
    }
    // The states without an occurrence show the symbol alone, as there is no code or start time to
    // draw.
    default:
        drawSymbol(p, a.symbol, face, kTitle2 * 1.15, ink.primary);
        break;
    }
}

void paintRectangular(QPainter& p, const QRectF& bounds, const AccessoryLayout& a, const RenderContext& c,
                      const Ink& ink)
{
    const QRectF area = bounds.adjusted(4, 4, -4, -4);
    const double w = area.width();
    const QFont codeFont = font(kHeadline, FontWeight::Heavy);
    const QFont locationFont = font(kCaption2, FontWeight::Semibold);
    switch (a.status) {
    case WidgetStatus::Kind::InClass: {
        const QFont timer = digitsFont(kCaption, FontWeight::Bold);
        const double rowH = lineHeight(codeFont);
        double y = area.top();
        const double symbolW = kHeadline * 1.1;
        drawSymbol(p, a.symbol, QRectF(area.left(), y, symbolW, rowH), kHeadline, ink.primary);
        const QString t = timerText(c.now, a.end);
        const double tw = QFontMetricsF(timer).horizontalAdvance(t);
        drawLine(p, QRectF(area.right() - tw, y, tw, rowH), t, timer, ink.primary, Qt::AlignRight | Qt::AlignVCenter);
        // The code gets what the symbol and timer leave. With `w` at 150 and a timer 30 wide, that
        // is 150 - 18.7 - 4 - 30 - 2 = 95.3; a longer code is cut, not shrunk.
        drawLine(p, QRectF(area.left() + symbolW + 4, y, std::max(0.0, w - symbolW - 4 - tw - 2), rowH), a.courseCode,
                 codeFont, ink.primary);
        y += rowH + 3;
        drawLinearProgress(p, QRectF(area.left(), y, w, 4), progressFraction(c.now, a.start, a.end), ink.primary,
                           platform::withOpacity(ink.primary, 0.25));
        // Steps over the bar's height of 4 and a gap of 3, so the first number must follow the
        // height used above.
        y += 4 + 3;
        drawLabel(p, QPointF(area.left(), y), lineHeight(locationFont), QStringLiteral("mappin.and.ellipse"), a.location,
                  locationFont, ink.primary, w);
        break;
    }
    case WidgetStatus::Kind::UpNext: {
        const QFont badge = font(kCaption2, FontWeight::Heavy);
        const QFont timeFont = font(kCaption, FontWeight::Bold);
        double y = area.top();
        drawLabel(p, QPointF(area.left(), y), lineHeight(badge), a.symbol, a.title, badge, ink.primary, w, 4);
        y += lineHeight(badge) + 2;
        const double rowH = lineHeight(codeFont);
        const QString t = timeOfDayText(a.start, c.locale, c.zone);
        // The time is measured first and drawn whole at the right edge; the code is cut 2 before
        // it.
        const double tw = QFontMetricsF(timeFont).horizontalAdvance(t);
        drawLine(p, QRectF(area.right() - tw, y, tw, rowH), t, timeFont, ink.primary, Qt::AlignRight | Qt::AlignVCenter);
        drawLine(p, QRectF(area.left(), y, std::max(0.0, w - tw - 2), rowH), a.courseCode, codeFont, ink.primary);
        y += rowH + 2;
        drawLabel(p, QPointF(area.left(), y), lineHeight(locationFont), QStringLiteral("mappin.and.ellipse"), a.location,
                  locationFont, ink.primary, w);
        break;
    }
    default: {
        const QFont titleFont = font(kHeadline, FontWeight::Bold);
        const QFont detailFont = font(kCaption2, FontWeight::Regular);
        const double symbolW = kTitle2 * 1.2;
        // Title, a gap of 1 and one line of detail form a block centred on the area. The symbol is
        // centred separately on the same line, so the two stay level whatever the font heights.
        const double textH = lineHeight(titleFont) + 1 + lineHeight(detailFont);
        const double top = area.center().y() - textH / 2;
        drawSymbol(p, a.symbol, QRectF(area.left(), area.center().y() - symbolW / 2, symbolW, symbolW), kTitle2 * 1.1,
                   ink.primary);
        const double x = area.left() + symbolW + 8;
        drawLine(p, QRectF(x, top, area.right() - x, lineHeight(titleFont)), a.title, titleFont, ink.primary);
        drawLine(p, QRectF(x, top + lineHeight(titleFont) + 1, area.right() - x, lineHeight(detailFont)), a.detail,
                 detailFont, ink.secondary);
        break;
    }
    }
}

// Gives null for an entry of another type instead of throwing. The pointer is borrowed and is
// valid only as long as `entry` is.
const ClassProgressEntry* asEntry(const TimelineEntry& entry)
{
    return dynamic_cast<const ClassProgressEntry*>(&entry);
}

}  // namespace

ClassProgressWidget::ClassProgressWidget(const platform::Clock& clock, QString suiteFile)
    : m_provider(clock, std::move(suiteFile))
{
}

QString ClassProgressWidget::kind() const
{
    return QString::fromLatin1(kWidgetKind);
}

QString ClassProgressWidget::displayName() const
{
    return QCoreApplication::translate("ClassProgressWidget", "Class Progress");
}

QString ClassProgressWidget::description() const
{
    return QCoreApplication::translate("ClassProgressWidget",
                                       "See the class in progress, time remaining, and what is coming next.");
}

QList<WidgetFamily> ClassProgressWidget::supportedFamilies() const
{
    // Only the home screen families are offered, though paint() and accessibleText() also handle
    // the accessory ones.
    return {WidgetFamily::SystemSmall, WidgetFamily::SystemMedium};
}

// Judges the status at the entry's date, not at the current time, so the class shown changes only
// with the entry. This works because the timeline has entries at class starts and ends, and an
// entry dated exactly at a class's end no longer counts as in that class. A foreign entry type is
// shown as having no schedule.
WidgetStatus ClassProgressWidget::statusOf(const TimelineEntry& entry, const QTimeZone& zone)
{
    const ClassProgressEntry* e = asEntry(entry);
    if (!e)
        return {WidgetStatus::Kind::NoSchedule, std::nullopt};
    return ClassOccurrenceResolver::status(e->snapshot, e->date, zone);
}

void ClassProgressWidget::paint(QPainter& p, const QRectF& bounds, WidgetFamily family, const TimelineEntry& entry,
                                const RenderContext& context) const
{
    // The helpers leave their own pen, brush and font behind; the save here and the restore at the
    // end keep those and the render hints from reaching the caller's painter. An early return
    // between the two would break the pairing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const WidgetStatus status = statusOf(entry, context.zone);
    if (isAccessoryFamily(family)) {
        // Accessory families lie on the host's own clear background and follow its scheme.
        const Ink ink = inkFor(context.hostScheme);
        const AccessoryLayout a = accessoryLayout(status);
        if (family == WidgetFamily::AccessoryInline)
            paintInline(p, bounds, a, context, ink);
        else if (family == WidgetFamily::AccessoryCircular)
            paintCircular(p, bounds, a, context, ink);
        else
            paintRectangular(p, bounds, a, context, ink);
    } else {
        // The gradient fills the whole of `bounds`, corner to corner, and must come before
        // paintHome(), which draws its content on top within the margins.
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, backgroundGradientStart());
        gradient.setColorAt(1, backgroundGradientEnd());
        p.fillRect(bounds, gradient);
        // The local date in the context's zone, since the same instant can fall on different days
        // in different zones. The layout receives it along with the status.
        const QDate today = context.now.toTimeZone(context.zone).date();
        paintHome(p, bounds, homeScreenLayout(status, family, today, context.zone), context);
    }
    p.restore();
}

bool ClassProgressWidget::hasLiveSeconds(WidgetFamily, const TimelineEntry& entry, const RenderContext& context) const
{
    // Only a running class shows a timer that counts down, and it does so in whichever family is
    // drawn, so the family is ignored.
    return statusOf(entry, context.zone).kind == WidgetStatus::Kind::InClass;
}

QString ClassProgressWidget::accessibleText(WidgetFamily family, const TimelineEntry& entry,
                                            const RenderContext& context) const
{
    const WidgetStatus status = statusOf(entry, context.zone);
    if (isAccessoryFamily(family)) {
        const AccessoryLayout a = accessoryLayout(status);
        if (family == WidgetFamily::AccessoryCircular) {
            QString value = a.accessibleValue;
            // For a coming class the spoken value is its start time, formatted here because it
            // needs the locale and zone, which accessoryLayout() isn't given. An empty value
            // leaves the label without a trailing comma.
            if (status.kind == WidgetStatus::Kind::UpNext)
                value = timeOfDayText(a.start, context.locale, context.zone);
            return value.isEmpty() ? a.accessibleLabel : a.accessibleLabel + QStringLiteral(", ") + value;
        }
        if (family == WidgetFamily::AccessoryInline) {
            if (status.kind == WidgetStatus::Kind::InClass)
                return a.inlineLead + timerText(context.now, a.end) +
                       QCoreApplication::translate("ClassProgressWidget", " left");
            if (status.kind == WidgetStatus::Kind::UpNext)
                return a.inlineLead + timeOfDayText(a.start, context.locale, context.zone);
            return a.inlineLead;
        }
        // The rectangular family joins whatever fields the layout filled in. Empty ones are
        // skipped, so the text has no doubled separators.
        QStringList parts;
        for (const QString& s : {a.title, a.courseCode, a.detail, a.location})
            if (!s.isEmpty())
                parts << s;
        return parts.join(QStringLiteral(", "));
    }
    // Called with the same arguments as in paint(), so the words describe the layout that is
    // drawn.
    const HomeScreenLayout l =
        homeScreenLayout(status, family, context.now.toTimeZone(context.zone).date(), context.zone);
    QStringList parts;
    switch (l.kind) {
    case HomeScreenLayout::Kind::CurrentClass:
        parts << QCoreApplication::translate("ClassProgressWidget", "IN CLASS") << l.courseCode;
        if (l.courseTitle)
            parts << *l.courseTitle;
        // The remaining time is taken from context.now, so this text is out of date as soon as the
        // painted timer moves on.
        parts << timerText(context.now, l.end) << l.location;
        break;
    case HomeScreenLayout::Kind::NextClass:
        parts << QCoreApplication::translate("ClassProgressWidget", "UP NEXT") << l.courseCode;
        if (l.courseTitle)
            parts << *l.courseTitle;
        parts << weekdayOrTime(l, context) << l.location << relativeText(context.now, l.start);
        break;
    case HomeScreenLayout::Kind::Empty:
        parts << l.title << l.detail;
        break;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace tamberwidget
