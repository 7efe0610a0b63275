/*
 * Draws weekly timetables with QPainter and chooses what goes on them. A fixture is made in two
 * steps: a style is worked out from its running number and, in the varied set, its kind, and then
 * clash-free sections are picked from the catalog with a seed worked out from the same numbers. A
 * caller draws the fixture's sections in its style and encodes the image with that same style. The
 * picker makes its own random generator on each call, so a fixture does not depend on those made
 * before it. Picker and drawer share the hours of the grid, which keeps picked meeting times
 * inside it.
 */
#include "timetable_grid_drawer.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// The grid has 21 - 8 = 13 hour rows. Both bounds also decide in drawable() which sections can be
// picked, so changing them changes the choice of sections as well as the picture's height.
constexpr int kFirstHour = 8;
constexpr int kLastHour = 21;  // the grid ends at 9 PM

// Takes minutes from midnight. 780 gives "1:00 PM" and 0 gives "12:00 AM"; 1440 wraps round to
// "12:00 AM" through the remainder of 24.
QString clock(int minutes)
{
    const int h = minutes / 60 % 24;
    const int m = minutes % 60;
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3").arg(h12).arg(m, 2, 10, QLatin1Char('0')).arg(h < 12 ? "AM" : "PM");
}

// The short form of the axis labels: 8 gives "8am", 12 gives "12pm", 13 gives "1pm".
QString hourLabel(int hour)
{
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1%2").arg(h12).arg(hour < 12 ? "am" : "pm");
}

// The lists are static, so the reference stays good for as long as a drawing keeps it.
const QList<QColor>& blockColors(bool dark)
{
    static const QList<QColor> light{QColor(0xd6, 0xe8, 0xfa), QColor(0xdc, 0xf2, 0xdc), QColor(0xfb, 0xe6, 0xc8),
                                     QColor(0xee, 0xde, 0xf7), QColor(0xfa, 0xdb, 0xdb), QColor(0xd9, 0xf1, 0xef)};
    static const QList<QColor> darkColors{QColor(0x1f, 0x3a, 0x5c), QColor(0x23, 0x48, 0x2c), QColor(0x5a, 0x40, 0x1c),
                                          QColor(0x44, 0x2d, 0x5a), QColor(0x5c, 0x26, 0x26), QColor(0x1d, 0x4a, 0x47)};
    return dark ? darkColors : light;
}

const QList<QColor>& saturatedColors()
{
    static const QList<QColor> colors{QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28), QColor(0x2e, 0x7d, 0x32),
                                      QColor(0x6a, 0x1b, 0x9a), QColor(0xef, 0x6c, 0x00), QColor(0x00, 0x83, 0x8f)};
    return colors;
}

// The ends are open: a meeting that ends at 675 and one that starts at 675 on the same day do not
// clash. One clashing pair is enough to rule out the two options together.
bool overlaps(const CourseOption& a, const CourseOption& b)
{
    for (const CourseMeeting& x : a.meetings)
        for (const CourseMeeting& y : b.meetings)
            if (x.weekday == y.weekday && x.startMinutes < y.endMinutes && y.startMinutes < x.endMinutes)
                return true;
    return false;
}

// Weekdays count from 1 for Sunday to 7 for Saturday, so without weekends only 2 to 6 pass. Times
// must lie within minutes 480 and 1260. A single meeting outside these bounds rejects the whole
// option, since the picture would otherwise show a section with a part missing; an option without
// meetings has nothing to draw and is rejected too.
bool drawable(const CourseOption& option, bool weekends)
{
    if (option.meetings.isEmpty())
        return false;
    for (const CourseMeeting& m : option.meetings)
        if (m.weekday < (weekends ? 1 : 2) || m.weekday > (weekends ? 7 : 6) || m.startMinutes < kFirstHour * 60 || m.endMinutes > kLastHour * 60
            || m.endMinutes <= m.startMinutes)
            return false;
    return true;
}

}  // namespace

// The style's measures are for scale 1 and are multiplied by s here, so a larger scale gives the
// same layout with more pixels. Later drawing covers earlier drawing: first the header and lines,
// then the blocks over them.
QImage drawTimetableGrid(const QList<TimetableGridSection>& sections, const TimetableGridStyle& style)
{
    const double s = style.scale;
    const int days = style.sevenDays ? 7 : (style.showsSaturday ? 6 : 5);
    const int firstWeekday = style.sevenDays ? 1 : 2;  // the weekday of the first column
    const double axis = (style.phone ? 34 : (style.clockHourLabels ? 66 : 56)) * s;
    const double header = (style.phone ? 34 : 44) * s;
    const double colW = style.columnWidth * s;
    const double hourH = style.hourHeight * s;
    const double statusBar = style.phone ? 44 * s : 0;
    const double top = statusBar + (style.phone ? 40 : 52) * s;  // the page title above the grid
    // With scale 1, five columns of 140, 52 per hour and neither phone nor clock labels, the width
    // is 56 + 700 + 16 = 772 and the height 52 + 44 + 676 + 16 = 788.
    const int width = int(axis + days * colW + (style.phone ? 6 : 16) * s);
    const int height = int(top + header + (kLastHour - kFirstHour) * hourH + 16 * s);

    const QColor background = style.dark ? QColor(0x16, 0x18, 0x1c) : QColor(Qt::white);
    const QColor ink = style.dark ? QColor(0xe8, 0xea, 0xee) : QColor(0x1d, 0x23, 0x2b);
    // A rule colour set in the style wins. Otherwise a table with grid lines gets a stronger grey
    // than a plain one.
    const QColor rule = style.ruleColor.isValid() ? style.ruleColor
                        : style.gridLines ? (style.dark ? QColor(0x5a, 0x5f, 0x68) : QColor(0x9a, 0xa0, 0xa8))
                                        : (style.dark ? QColor(0x38, 0x3c, 0x44) : QColor(0xd5, 0xd9, 0xdf));
    const QColor muted = style.dark ? QColor(0xa0, 0xa6, 0xb0) : QColor(0x5c, 0x64, 0x70);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont font(style.fontFamily);
    // The cast cuts off the fraction, so 11 at scale 1.25 gives 13 and not 13.75. The lower bound
    // of 6 keeps the size positive, as QFont requires.
    font.setPixelSize(std::max(6, int(style.fontPixelSize * s)));
    if (style.fontStretch != 100)
        font.setStretch(style.fontStretch);
    if (style.letterSpacing != 100)
        font.setLetterSpacing(QFont::PercentageSpacing, style.letterSpacing);
    QFont bold = font;
    bold.setBold(true);
    // Copied from bold, which was copied from the finished font, so title and code text also carry
    // the stretch and letter spacing. Changes to font after this point would not reach them.
    QFont title = bold;
    title.setPixelSize(int(font.pixelSize() * 1.4));

    if (style.phone) {
        // The phone's own status bar: its clock stands far above the grid.
        QFont status = bold;
        status.setPixelSize(int(15 * s));
        p.setPen(ink);
        p.setFont(status);
        // Fixed text instead of the real time, so that the same style gives the same picture
        // whenever it is drawn.
        p.drawText(QRectF(24 * s, 0, 80 * s, statusBar), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("9:41"));
        p.drawText(QRectF(width - 110 * s, 0, 90 * s, statusBar), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("5G 87%"));
    }
    p.setPen(ink);
    p.setFont(title);
    p.drawText(QRectF(style.phone ? 12 * s : axis, statusBar, width - axis, top - statusBar), Qt::AlignVCenter | Qt::AlignLeft,
               style.phone ? QStringLiteral("My Schedule") : QStringLiteral("Fall 2026 Schedule Details"));

    // Header row and columns.
    static const QStringList fullNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const QStringList shortNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const QPen rulePen(rule, std::max(1.0, s));
    p.setFont(bold);
    for (int d = 0; d < days; ++d) {
        const QRectF cell(axis + d * colW, top, colW, header);
        // Turns the weekday, which counts from 1, into an index from 0. A week from Monday starts
        // at 2 - 1 = 1, "Monday", and a seven-day week at 0, "Sunday".
        const int name = firstWeekday - 1 + d;
        // The fill comes before the name, which it would otherwise cover.
        if (style.headerFill.isValid())
            p.fillRect(cell, style.headerFill);
        p.setPen(ink);
        p.drawText(cell, Qt::AlignCenter, style.fullWeekdayNames ? fullNames[name] : shortNames[name]);
        if (style.gridLines) {
            p.setPen(rulePen);
            p.drawRect(cell);
        }
    }
    p.setPen(rulePen);
    p.drawLine(QPointF(axis, top + header), QPointF(axis + days * colW, top + header));
    // One line more than there are columns, to close the right edge of the last one.
    for (int d = 0; d <= days; ++d)
        p.drawLine(QPointF(axis + d * colW, top), QPointF(axis + d * colW, height - 16 * s));
    p.setFont(font);
    // The last round draws just the closing line at 9 PM; labels and half-hour lines belong to a
    // row below the line, and there is none.
    for (int h = kFirstHour; h <= kLastHour; ++h) {
        const double y = top + header + (h - kFirstHour) * hourH;
        p.setPen(rulePen);
        p.drawLine(QPointF(style.gridLines ? 0 : axis, y), QPointF(axis + days * colW, y));
        if (style.gridLines && h < kLastHour) {
            // A copy of the pen, so that rulePen stays solid for the next hour line.
            QPen half = rulePen;
            half.setStyle(Qt::DotLine);
            p.setPen(half);
            p.drawLine(QPointF(axis, y + hourH / 2), QPointF(axis + days * colW, y + hourH / 2));
        }
        if (h < kLastHour) {
            p.setPen(muted);
            // For 13 the label is "1:00 PM" with clock labels, "1" on a phone and "1pm" otherwise.
            const QString label = style.clockHourLabels
                                      ? clock(h * 60)
                                      : (style.phone ? QString::number(h % 12 == 0 ? 12 : h % 12) : hourLabel(h));
            p.drawText(QRectF(0, y + 2 * s, axis - 6 * s, font.pixelSize() * 1.4), Qt::AlignRight | Qt::AlignTop, label);
        }
    }

    // One block per meeting: times, then the code and section, then the title if it fits.
    const QFontMetricsF fm(font);
    const double lineH = fm.height();
    // An empty blockColors means that the style leaves the choice to the drawer. The palette must
    // hold at least one colour, as the index below is taken modulo its size.
    const QList<QColor>& palette = !style.blockColors.isEmpty() ? style.blockColors
                                   : style.whiteOnSaturated    ? saturatedColors()
                                                               : blockColors(style.dark);
    const QColor blockInk = style.whiteOnSaturated ? QColor(Qt::white) : ink;
    const QColor blockMuted = style.whiteOnSaturated ? QColor(0xee, 0xee, 0xee) : muted;
    const bool compact = style.compactTimes || style.phone;
    const double inset = (style.phone ? 1.5 : 3) * s;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const TimetableGridSection& section = sections[i];
        // The colour goes by section, so all meetings of one course look alike; with six colours
        // the seventh section gets the first one again.
        const QColor fill = palette[i % palette.size()];
        for (const CourseMeeting& m : section.option.meetings) {
            const int d = m.weekday - firstWeekday;
            // A meeting on a day without a column is skipped, for example Saturday (7) on a grid
            // from Monday to Friday, where d would be 5.
            if (d < 0 || d >= days)
                continue;
            // Minutes are measured from the top of the grid: 600 is (600 - 480) / 60 = 2 rows
            // below the header.
            const double y0 = top + header + (m.startMinutes - kFirstHour * 60) / 60.0 * hourH;
            const double y1 = top + header + (m.endMinutes - kFirstHour * 60) / 60.0 * hourH;
            // A block is never lower than two lines of text plus a margin, so that times and code
            // fit even for a short meeting. Such a block can reach below the meeting's end time.
            const QRectF block(axis + d * colW + inset, y0 + 1 * s, colW - 2 * inset,
                               std::max(y1 - y0 - 2 * s, 2 * lineH + 6 * s));
            QPainterPath path;
            path.addRoundedRect(block, 4 * s, 4 * s);
            p.fillPath(path, fill);
            // A stripe along the left edge. darker() with a factor below 100 makes a colour
            // lighter, so on dark and saturated blocks 70 gives a brighter stripe, while 140
            // darkens it on pale ones.
            p.fillRect(QRectF(block.left(), block.top(), 3 * s, block.height()),
                       fill.darker(style.dark || style.whiteOnSaturated ? 70 : 140));
            const QRectF text = block.adjusted((style.phone ? 5 : 7) * s, 3 * s, (style.phone ? -2 : -4) * s, -2 * s);
            p.setPen(blockInk);
            p.setFont(font);
            // Keeping the part before the space drops AM and PM: 600 to 675 reads "10:00-11:15" in
            // the compact form and "10:00 AM - 11:15 AM" in the long one.
            const QString times = compact ? clock(m.startMinutes).section(u' ', 0, 0) + u'-'
                                                + clock(m.endMinutes).section(u' ', 0, 0)
                                          : clock(m.startMinutes) + QStringLiteral(" - ") + clock(m.endMinutes);
            p.drawText(QRectF(text.left(), text.top(), text.width(), lineH), Qt::AlignLeft | Qt::AlignTop,
                       times);
            // For code "CPSC 035" and label "1" this gives "CPSC 035, 1", or "CPSC 035-1" with the
            // hyphen. A phone shows the code alone.
            const QString code = style.phone ? section.course.code
                                 : section.course.code + (style.sectionWithHyphen ? QStringLiteral("-") : QStringLiteral(", "))
                                       + section.option.sectionLabel;
            // A copy for each block, so that shrinking one long code does not make the codes after
            // it smaller.
            QFont codeFont = bold;
            // A phone's narrow column shrinks the code to fit, as its app does, rather than cut it.
            while (style.phone && codeFont.pixelSize() > 6 && QFontMetricsF(codeFont).horizontalAdvance(code) > text.width())
                codeFont.setPixelSize(codeFont.pixelSize() - 1);
            p.setFont(codeFont);
            // Eliding is what remains for a code that is too wide at 6 pixels, or too wide on a
            // desktop grid, where nothing is shrunk.
            p.drawText(QRectF(text.left(), text.top() + lineH, text.width(), lineH), Qt::AlignLeft | Qt::AlignTop,
                       QFontMetricsF(codeFont).elidedText(code, Qt::ElideRight, text.width()));
            // The third line is the meeting's location, and the course title stands in when there
            // is none. It is left out if the text area is lower than three lines, which would put
            // it over the block's edge.
            if (text.height() >= 3 * lineH) {
                p.setFont(font);
                p.setPen(blockMuted);
                p.drawText(QRectF(text.left(), text.top() + 2 * lineH, text.width(), lineH), Qt::AlignLeft | Qt::AlignTop,
                           fm.elidedText(m.location.isEmpty() ? section.course.title : m.location, Qt::ElideRight,
                                         text.width()));
            }
        }
    }
    p.end();
    return image;
}

// The format follows from the quality alone: above 0 it is JPEG, otherwise PNG. The caller that
// names the file uses the same test for the suffix, so the two must change together.
QByteArray encodeTimetableGrid(const QImage& image, const TimetableGridStyle& style)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (style.jpegQuality > 0)
        image.save(&buffer, "JPG", style.jpegQuality);
    else
        image.save(&buffer, "PNG");
    return bytes;
}

// Returns at most count sections, no two of which clash, and fewer when the catalog runs out
// first. The same seed and catalog give the same choice with one standard library; std::shuffle is
// not laid down to the last step by the standard, so another library may choose differently.
QList<TimetableGridSection> pickTimetableSections(const QList<Course>& catalog, int count, unsigned seed, bool weekends)
{
    std::mt19937 random(seed);
    // Indices are shuffled instead of courses, which leaves the catalog untouched and copies just
    // the courses that are picked.
    QList<qsizetype> order(catalog.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    // A code that several catalog courses share cannot tell them apart on a picture, so the truth
    // of such a course would be unknowable: those are left out.
    QHash<QString, int> codeCount;
    for (const Course& c : catalog)
        ++codeCount[c.code];
    QList<TimetableGridSection> picked;
    QList<QString> codes;
    for (qsizetype index : order) {
        if (picked.size() >= count)
            break;
        const Course& course = catalog[index];
        if (codes.contains(course.code) || codeCount.value(course.code) > 1)
            continue;
        // When no option is drawable this stays empty, the loop below does nothing and the search
        // goes on to the next course.
        QList<CourseOption> options;
        for (const CourseOption& o : course.options)
            if (drawable(o, weekends))
                options.append(o);
        std::shuffle(options.begin(), options.end(), random);
        // The first shuffled option that clashes with nothing picked so far is taken, and the
        // break moves on to the next course. If every option clashes, the course is passed over,
        // so earlier picks are never undone.
        for (const CourseOption& o : options) {
            const bool clash = std::any_of(picked.cbegin(), picked.cend(),
                                           [&](const TimetableGridSection& s) { return overlaps(s.option, o); });
            if (clash)
                continue;
            picked.append({course, o});
            codes.append(course.code);
            break;
        }
    }
    return picked;
}

// The style properties repeat with different periods, so that even a small set mixes them.
// Everything comes from i: raising count adds pictures and leaves the earlier ones as they were.
QList<TimetableGridFixture> standardTimetableGridFixtures(const QList<Course>& catalog, int count)
{
    static const QStringList fonts{"DejaVu Sans", "Nimbus Sans", "Nimbus Sans Narrow", "DejaVu Serif"};
    QList<TimetableGridFixture> fixtures;
    for (int i = 0; i < count; ++i) {
        TimetableGridFixture f;
        f.style.fontFamily = fonts[i % fonts.size()];
        f.style.fontPixelSize = 11 + (i % 3);                  // 11, 12, 13
        // The scale changes after every second picture while dark changes with every one, so each
        // scale comes in both light and dark. Pictures i = 2 and i = 3 both have scale 2.
        f.style.scale = QList<double>{1.0, 2.0, 1.5, 3.0}[(i / 2) % 4];
        f.style.dark = i % 2 == 1;
        f.style.fullWeekdayNames = (i / 3) % 2 == 0;
        f.style.showsSaturday = i % 5 == 4;
        // Remainder 1 gives JPEG at 88, remainder 3 JPEG at 70, and even numbers PNG. As odd
        // numbers are the dark ones, the dark pictures are JPEG and the light ones PNG.
        f.style.jpegQuality = i % 4 == 3 ? 70 : (i % 4 == 1 ? 88 : 0);
        f.style.hourHeight = 52 + 4 * (i % 4);
        f.style.columnWidth = 140 + 10 * (i % 3);
        // Asks for 3, 4, 5, 6 and then 3 sections again, with seeds that count up from 1000.
        f.sections = pickTimetableSections(catalog, 3 + i % 4, 1000u + unsigned(i));
        f.kind = f.style.dark ? QStringLiteral("desktop-dark") : QStringLiteral("desktop-light");
        f.name = QStringLiteral("grid-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        fixtures.append(f);
    }
    return fixtures;
}

// A kind's place in this list goes into its seeds and section counts, so a kind inserted before
// others changes which sections those show. One added at the end leaves them alone.
QStringList timetableGridKinds()
{
    return {QStringLiteral("desktop-light"), QStringLiteral("desktop-dark"), QStringLiteral("saturated"),
            QStringLiteral("week7-serif"),   QStringLiteral("condensed"),    QStringLiteral("phone"),
            QStringLiteral("jpeg-low")};
}

namespace {

// Wraps round the list, so i may be any number from 0 up; an empty list would divide by zero. The
// callers pass temporary lists, so the result has to be copied at once and never kept as a
// reference.
template <typename T>
const T& pick(const QList<T>& list, int i)
{
    return list[i % list.size()];
}

// One fixture of a kind. The two sets share the kinds but not their fonts, palettes, sizes or
// seeds: the held-out set is drawn only to be measured, never to be tuned on.
TimetableGridStyle variedStyle(const QString& kind, int i, bool heldOut)
{
    const QList<QString> sans = heldOut ? QList<QString>{"Liberation Sans", "Quicksand", "DejaVu Sans Condensed"}
                                        : QList<QString>{"DejaVu Sans", "DejaVu Sans"};
    const QList<QString> serif = heldOut ? QList<QString>{"Liberation Serif", "DejaVu Serif Condensed"}
                                         : QList<QString>{"DejaVu Serif"};
    // The tuning set has one entry, an empty palette, and not zero entries: pick() needs something
    // to return, and an empty blockColors makes the drawer use saturatedColors().
    const QList<QList<QColor>> strong =
        heldOut ? QList<QList<QColor>>{{QColor(0xd8, 0x1b, 0x60), QColor(0x00, 0x89, 0x7b), QColor(0x39, 0x49, 0xab),
                                        QColor(0xf4, 0x51, 0x1e), QColor(0x5e, 0x35, 0xb1), QColor(0x43, 0xa0, 0x47)},
                                       {QColor(0x0d, 0x47, 0xa1), QColor(0xad, 0x14, 0x57), QColor(0x00, 0x69, 0x5c),
                                        QColor(0xe6, 0x51, 0x00), QColor(0x4a, 0x14, 0x8c), QColor(0x82, 0x77, 0x17)}}
                : QList<QList<QColor>>{{}};
    // The values common to all kinds come first and the branch for the kind then overrides some. A
    // kind without a branch, such as desktop-light, keeps the common ones.
    TimetableGridStyle st;
    st.fontFamily = pick(sans, i);
    // Lists of different lengths make the combinations repeat late: three held-out sizes with four
    // scales come round again after 12 pictures.
    st.fontPixelSize = heldOut ? pick(QList<int>{13, 11, 14}, i) : pick(QList<int>{12, 13}, i);
    st.scale = heldOut ? pick(QList<double>{1.25, 2.0, 1.0, 2.5}, i) : pick(QList<double>{1.0, 2.0, 1.5}, i);
    st.fullWeekdayNames = i % 2 == 0;
    st.hourHeight = (heldOut ? 50 : 54) + 3 * (i % 3);
    st.columnWidth = (heldOut ? 135 : 145) + 10 * (i % 2);
    st.sectionWithHyphen = heldOut && i % 2 == 1;
    if (kind == u"desktop-dark") {
        st.dark = true;
        if (heldOut)
            st.blockColors = {QColor(0x2b, 0x2f, 0x6b), QColor(0x3d, 0x1f, 0x3f), QColor(0x12, 0x4e, 0x3a),
                              QColor(0x4e, 0x34, 0x12), QColor(0x35, 0x35, 0x38)};
    } else if (kind == u"saturated") {
        st.whiteOnSaturated = true;
        st.blockColors = pick(strong, i);
    } else if (kind == u"week7-serif") {
        // This flag is also passed to the picker as its weekends argument, so meetings on Saturday
        // and Sunday are picked just where they have a column.
        st.sevenDays = true;
        st.gridLines = true;
        st.clockHourLabels = true;
        st.fontFamily = pick(serif, i);
        // The two sets take turns the other way round: i = 0 gives 11 in the tuning set and 12 in
        // the held-out one.
        st.fontPixelSize = 11 + (i + (heldOut ? 1 : 0)) % 2;
        st.scale = heldOut ? pick(QList<double>{1.0, 1.25}, i) : 1.0;
        // Full-width browser windows: both sides past 1100 px with 11–12 px type in half of them.
        st.columnWidth = heldOut ? pick(QList<int>{156, 120, 162}, i) : pick(QList<int>{150, 118}, i);
        st.hourHeight = heldOut ? pick(QList<int>{76, 48, 84}, i) : pick(QList<int>{80, 46}, i);  // 30-minute rows of 23–42 px
        st.fullWeekdayNames = heldOut ? i % 2 == 1 : i % 3 != 0;
        // Table-style grids: black borders round every cell and a shaded header row.
        if (heldOut ? i % 3 == 0 : i % 2 == 0) {
            st.ruleColor = heldOut ? QColor(0x33, 0x33, 0x33) : QColor(Qt::black);
            st.headerFill = heldOut ? QColor(0xdd, 0xe3, 0xea) : QColor(0xe6, 0xe6, 0xe6);
        }
    } else if (kind == u"condensed") {
        st.fontFamily = heldOut ? pick(QList<QString>{"Liberation Sans", "DejaVu Serif Condensed"}, i)
                                : pick(QList<QString>{"DejaVu Sans Condensed", "DejaVu Serif Condensed"}, i);
        // Two ways to narrow text: the tuning set relies on condensed fonts with tight spacing,
        // the held-out set also squeezes the glyphs to 82 percent.
        st.fontStretch = heldOut ? 82 : 100;
        st.letterSpacing = heldOut ? 95 : 92;
        st.fontPixelSize = 11 + i % 2;
        st.columnWidth = heldOut ? 112 : 104 + 8 * (i % 2);
        st.dark = i % 3 == 2;
    } else if (kind == u"phone") {
        st.phone = true;
        st.fontFamily = heldOut ? pick(QList<QString>{"Liberation Sans", "Quicksand"}, i) : QStringLiteral("DejaVu Sans");
        // With five columns the widths are those of phone captures: 3 * (34 + 5 * 70 + 6) = 1170
        // pixels for the first tuning picture, and 2.625 * (34 + 5 * 64 + 6) = 945 for the first
        // held-out one.
        st.scale = heldOut ? pick(QList<double>{2.625, 3.0}, i) : pick(QList<double>{3.0, 2.0}, i);
        st.fontPixelSize = heldOut ? 10 + i % 2 : 11;
        st.columnWidth = heldOut ? 64 + 4 * (i % 2) : 70;
        st.hourHeight = heldOut ? 46 : 50;
        st.fullWeekdayNames = false;
        st.dark = i % 2 == 1;
        // In the held-out set every third phone picture, from i = 2 on, has white text on strong
        // colours.
        if (heldOut && i % 3 == 2) {
            st.whiteOnSaturated = true;
            st.blockColors = pick(strong, i);
        }
    } else if (kind == u"jpeg-low") {
        st.jpegQuality = heldOut ? pick(QList<int>{38, 50, 35, 44}, i) : pick(QList<int>{35, 42, 50, 45}, i);
        // Three looks take turns: pale blocks on white for remainder 0, dark for 1, white text on
        // strong colours for 2. Dark and strong colours therefore never meet in this kind.
        st.dark = i % 3 == 1;
        st.whiteOnSaturated = i % 3 == 2;
        if (st.whiteOnSaturated)
            st.blockColors = pick(strong, i);
        st.scale = heldOut ? pick(QList<double>{1.0, 1.5}, i) : pick(QList<double>{1.0, 2.0}, i);
    }
    return st;
}

}  // namespace

// Makes perKind fixtures of each kind in turn, so the result holds the number of kinds times
// perKind, grouped by kind.
QList<TimetableGridFixture> variedTimetableGridFixtures(const QList<Course>& catalog, int perKind, bool heldOut)
{
    QList<TimetableGridFixture> fixtures;
    const QStringList kinds = timetableGridKinds();
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        for (int i = 0; i < perKind; ++i) {
            TimetableGridFixture f;
            f.kind = kinds[k];
            f.style = variedStyle(f.kind, i, heldOut);
            // Blocks of 100 per kind keep seeds distinct up to 100 pictures of each. The held-out
            // week7-serif (k = 3) with i = 4 gets 90000 + 300 + 4 = 90304.
            const unsigned seed = (heldOut ? 90000u : 20000u) + unsigned(k) * 100u + unsigned(i);
            // Adding k shifts the section counts, so the first pictures of neighbouring kinds
            // differ: 3 for k = 0, 4 for k = 1.
            f.sections = pickTimetableSections(catalog, 3 + (i + int(k)) % 4, seed, f.style.sevenDays);
            // The second phone picture is "phone-02" in the tuning set and "held-phone-02" in the
            // held-out one, so files of both sets can lie in one folder.
            f.name = QStringLiteral("%1%2-%3").arg(heldOut ? "held-" : "", f.kind).arg(i + 1, 2, 10, QLatin1Char('0'));
            fixtures.append(f);
        }
    }
    return fixtures;
}
