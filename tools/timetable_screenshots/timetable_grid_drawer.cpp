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

constexpr int kFirstHour = 8;
constexpr int kLastHour = 21;  // the grid ends at 9 PM

QString clock(int minutes)
{
    const int h = minutes / 60 % 24;
    const int m = minutes % 60;
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3").arg(h12).arg(m, 2, 10, QLatin1Char('0')).arg(h < 12 ? "AM" : "PM");
}

QString hourLabel(int hour)
{
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1%2").arg(h12).arg(hour < 12 ? "am" : "pm");
}

const QList<QColor>& blockColors(bool dark)
{
    static const QList<QColor> light{QColor(0xd6, 0xe8, 0xfa), QColor(0xdc, 0xf2, 0xdc), QColor(0xfb, 0xe6, 0xc8),
                                     QColor(0xee, 0xde, 0xf7), QColor(0xfa, 0xdb, 0xdb), QColor(0xd9, 0xf1, 0xef)};
    static const QList<QColor> darkColors{QColor(0x1f, 0x3a, 0x5c), QColor(0x23, 0x48, 0x2c), QColor(0x5a, 0x40, 0x1c),
                                          QColor(0x44, 0x2d, 0x5a), QColor(0x5c, 0x26, 0x26), QColor(0x1d, 0x4a, 0x47)};
    return dark ? darkColors : light;
}

bool overlaps(const CourseOption& a, const CourseOption& b)
{
    for (const CourseMeeting& x : a.meetings)
        for (const CourseMeeting& y : b.meetings)
            if (x.weekday == y.weekday && x.startMinutes < y.endMinutes && y.startMinutes < x.endMinutes)
                return true;
    return false;
}

bool drawable(const CourseOption& option)
{
    if (option.meetings.isEmpty())
        return false;
    for (const CourseMeeting& m : option.meetings)
        if (m.weekday < 2 || m.weekday > 6 || m.startMinutes < kFirstHour * 60 || m.endMinutes > kLastHour * 60
            || m.endMinutes <= m.startMinutes)
            return false;
    return true;
}

}  // namespace

QImage drawTimetableGrid(const QList<TimetableGridSection>& sections, const TimetableGridStyle& style)
{
    const double s = style.scale;
    const int days = style.showsSaturday ? 6 : 5;
    const double axis = 56 * s;
    const double header = 44 * s;
    const double colW = style.columnWidth * s;
    const double hourH = style.hourHeight * s;
    const double top = 52 * s;  // the page title above the grid
    const int width = int(axis + days * colW + 16 * s);
    const int height = int(top + header + (kLastHour - kFirstHour) * hourH + 16 * s);

    const QColor background = style.dark ? QColor(0x16, 0x18, 0x1c) : QColor(Qt::white);
    const QColor ink = style.dark ? QColor(0xe8, 0xea, 0xee) : QColor(0x1d, 0x23, 0x2b);
    const QColor rule = style.dark ? QColor(0x38, 0x3c, 0x44) : QColor(0xd5, 0xd9, 0xdf);
    const QColor muted = style.dark ? QColor(0xa0, 0xa6, 0xb0) : QColor(0x5c, 0x64, 0x70);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont font(style.fontFamily);
    font.setPixelSize(std::max(6, int(style.fontPixelSize * s)));
    QFont bold = font;
    bold.setBold(true);
    QFont title = bold;
    title.setPixelSize(int(font.pixelSize() * 1.4));

    p.setPen(ink);
    p.setFont(title);
    p.drawText(QRectF(axis, 0, width - axis, top), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Fall 2026 Schedule Details"));

    // Header row and columns.
    static const QStringList fullNames{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const QStringList shortNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    p.setFont(bold);
    for (int d = 0; d < days; ++d) {
        const QRectF cell(axis + d * colW, top, colW, header);
        p.drawText(cell, Qt::AlignCenter, style.fullWeekdayNames ? fullNames[d] : shortNames[d]);
    }
    p.setPen(QPen(rule, std::max(1.0, s)));
    p.drawLine(QPointF(axis, top + header), QPointF(axis + days * colW, top + header));
    for (int d = 0; d <= days; ++d)
        p.drawLine(QPointF(axis + d * colW, top), QPointF(axis + d * colW, height - 16 * s));
    p.setFont(font);
    for (int h = kFirstHour; h <= kLastHour; ++h) {
        const double y = top + header + (h - kFirstHour) * hourH;
        p.setPen(QPen(rule, std::max(1.0, s)));
        p.drawLine(QPointF(axis, y), QPointF(axis + days * colW, y));
        if (h < kLastHour) {
            p.setPen(muted);
            p.drawText(QRectF(0, y + 2 * s, axis - 6 * s, font.pixelSize() * 1.4), Qt::AlignRight | Qt::AlignTop,
                       hourLabel(h));
        }
    }

    // One block per meeting: times, then the code and section, then the title if it fits.
    const QFontMetricsF fm(font);
    const double lineH = fm.height();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const TimetableGridSection& section = sections[i];
        const QColor fill = blockColors(style.dark)[i % blockColors(style.dark).size()];
        for (const CourseMeeting& m : section.option.meetings) {
            const int d = m.weekday - 2;
            if (d < 0 || d >= days)
                continue;
            const double y0 = top + header + (m.startMinutes - kFirstHour * 60) / 60.0 * hourH;
            const double y1 = top + header + (m.endMinutes - kFirstHour * 60) / 60.0 * hourH;
            const QRectF block(axis + d * colW + 3 * s, y0 + 1 * s, colW - 6 * s, std::max(y1 - y0 - 2 * s, 2 * lineH + 6 * s));
            QPainterPath path;
            path.addRoundedRect(block, 4 * s, 4 * s);
            p.fillPath(path, fill);
            p.fillRect(QRectF(block.left(), block.top(), 3 * s, block.height()), fill.darker(style.dark ? 70 : 140));
            const QRectF text = block.adjusted(7 * s, 3 * s, -4 * s, -2 * s);
            p.setPen(ink);
            p.setFont(font);
            p.drawText(QRectF(text.left(), text.top(), text.width(), lineH), Qt::AlignLeft | Qt::AlignTop,
                       clock(m.startMinutes) + QStringLiteral(" - ") + clock(m.endMinutes));
            p.setFont(bold);
            p.drawText(QRectF(text.left(), text.top() + lineH, text.width(), lineH), Qt::AlignLeft | Qt::AlignTop,
                       QFontMetricsF(bold).elidedText(section.course.code + QStringLiteral(", ") + section.option.sectionLabel,
                                                      Qt::ElideRight, text.width()));
            if (text.height() >= 3 * lineH) {
                p.setFont(font);
                p.setPen(muted);
                p.drawText(QRectF(text.left(), text.top() + 2 * lineH, text.width(), lineH), Qt::AlignLeft | Qt::AlignTop,
                           fm.elidedText(m.location.isEmpty() ? section.course.title : m.location, Qt::ElideRight,
                                         text.width()));
            }
        }
    }
    p.end();
    return image;
}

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

QList<TimetableGridSection> pickTimetableSections(const QList<Course>& catalog, int count, unsigned seed)
{
    std::mt19937 random(seed);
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
        QList<CourseOption> options;
        for (const CourseOption& o : course.options)
            if (drawable(o))
                options.append(o);
        std::shuffle(options.begin(), options.end(), random);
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

QList<TimetableGridFixture> standardTimetableGridFixtures(const QList<Course>& catalog, int count)
{
    static const QStringList fonts{"DejaVu Sans", "Nimbus Sans", "Nimbus Sans Narrow", "DejaVu Serif"};
    QList<TimetableGridFixture> fixtures;
    for (int i = 0; i < count; ++i) {
        TimetableGridFixture f;
        f.style.fontFamily = fonts[i % fonts.size()];
        f.style.fontPixelSize = 11 + (i % 3);                  // 11, 12, 13
        f.style.scale = QList<double>{1.0, 2.0, 1.5, 3.0}[(i / 2) % 4];
        f.style.dark = i % 2 == 1;
        f.style.fullWeekdayNames = (i / 3) % 2 == 0;
        f.style.showsSaturday = i % 5 == 4;
        f.style.jpegQuality = i % 4 == 3 ? 70 : (i % 4 == 1 ? 88 : 0);
        f.style.hourHeight = 52 + 4 * (i % 4);
        f.style.columnWidth = 140 + 10 * (i % 3);
        f.sections = pickTimetableSections(catalog, 3 + i % 4, 1000u + unsigned(i));
        f.name = QStringLiteral("grid-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        fixtures.append(f);
    }
    return fixtures;
}
