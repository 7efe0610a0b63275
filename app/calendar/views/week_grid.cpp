#include "calendar/views/week_grid.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <utility>

#include "catalog/app_theme.h"
#include "kit/kept_picture.h"
#include "kit/painted_accessibility.h"
#include "kit/painted_text.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"

using Grid = WeekGridMetrics;
using platform::FontWeight;
using platform::withOpacity;

// Everything of a layout that painting reads besides the key's size and theme colours: two layouts
// with the same contents paint the same frame. Course colours are taken as painted, so a theme
// that recolours a course tells its frames apart too.
static QByteArray weekGridPaintedContents(const WeekGridLayout& L)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << L.backgroundRect << L.roomy << QLocale().name();
    for (const WeekGridColumn& c : L.columns)
        s << c.rect << c.headerRect << c.weekday << c.dayNumber << c.isToday;
    s << quint32(L.hourLines.size());
    for (const WeekGridHourLine& line : L.hourLines)
        s << line.rect << line.opacity << line.label << line.labelRect;
    s << L.separators;
    s << quint32(L.blockedTimes.size());
    for (const WeekBlockedTimeBlock& b : L.blockedTimes)
        s << b.column << b.rect << b.isSleep;
    s << quint32(L.classes.size());
    for (const WeekClassBlock& b : L.classes)
        s << b.column << b.rect << quint64(courseAccentColor(b.event.course.accent).rgba64()) << b.isInactiveHalfTerm
          << b.highlightsLowRating << b.usesRoomyLayout << b.event.course.code << b.event.course.title;
    s << quint32(L.tasks.size());
    for (const WeekTaskBlock& b : L.tasks)
        s << b.column << b.rect << (b.courseAccent ? quint64(courseAccentColor(*b.courseAccent).rgba64()) : quint64(0))
          << bool(b.courseAccent) << b.usesRoomyLayout << b.item.title;
    return out;
}

namespace {

// A frame is painted for its size and the colour scheme, besides its contents.
using FrameKey = PictureFor;

using PaintedFrame = KeptPicture<FrameKey, QByteArray>;

// The last frame painted by any grid or ahead of one.
PaintedFrame& lastPainted()
{
    static auto* last = new PaintedFrame;
    return *last;
}

}  // namespace

static void paintWeekGridFrame(QPainter& p, const WeekGridLayout& L);
static void paintWeekGridItems(QPainter& p, const WeekGridLayout& L, qsizetype from, qsizetype to);

namespace {

// A block the arrows stop at: a class, a task, or a blocked time (read, never opened).
struct KeyStop {
    enum class Kind { Class, Task, BlockedTime } kind = Kind::Class;
    qsizetype index = 0;  // into the layout's list of its kind

    friend bool operator==(const KeyStop&, const KeyStop&) = default;
};

}  // namespace

class WeekGridCanvas : public QWidget, public PaintedAccessibleSource {
public:
    explicit WeekGridCanvas(WeekGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("weekGridCanvas"));
        setAccessibleName(WeekGrid::tr("Full week timetable"));
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The blocks in reading order (by day, then by time): the keyboard's stops. Blocked times are
    // among them, so that a screen reader reads each on its own with its day.
    QList<KeyStop> keyboardStops()
    {
        const WeekGridLayout& L = current();
        struct Stop {
            KeyStop stop;
            int column;
            double top;
        };
        QList<Stop> stops;
        for (qsizetype i = 0; i < L.blockedTimes.size(); ++i)
            stops.append({{KeyStop::Kind::BlockedTime, i}, L.blockedTimes[i].column, L.blockedTimes[i].rect.top()});
        for (qsizetype i = 0; i < L.classes.size(); ++i)
            stops.append({{KeyStop::Kind::Class, i}, L.classes[i].column, L.classes[i].rect.top()});
        for (qsizetype i = 0; i < L.tasks.size(); ++i)
            stops.append({{KeyStop::Kind::Task, i}, L.tasks[i].column, L.tasks[i].rect.top()});
        std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
            return a.column != b.column ? a.column < b.column : a.top < b.top;
        });
        QList<KeyStop> out;
        for (const Stop& stop : stops)
            out.append(stop.stop);
        return out;
    }
    QRectF stopRect(const KeyStop& stop)
    {
        const WeekGridLayout& L = current();
        switch (stop.kind) {
        case KeyStop::Kind::Class: return L.classes[stop.index].rect;
        case KeyStop::Kind::Task: return L.tasks[stop.index].rect;
        case KeyStop::Kind::BlockedTime: return L.blockedTimes[stop.index].rect;
        }
        return {};
    }


    // Headers and hour labels as texts, then blocked times, classes, tasks and the time line,
    // in the order they are drawn.
    QList<PaintedAccessibleItem> accessibleItems() const override
    {
        auto* self = const_cast<WeekGridCanvas*>(this);
        const WeekGridLayout& L = self->current();
        QList<PaintedAccessibleItem> items;
        for (const WeekGridColumn& c : L.columns)
            items.append({c.headerRect, c.weekday + u' ' + c.dayNumber, {}, {}, QAccessible::StaticText});
        for (const WeekGridHourLine& line : L.hourLines)
            if (!line.label.isEmpty())
                items.append({line.labelRect, line.label, {}, {}, QAccessible::StaticText});
        // The block the keyboard is on, while the grid has the focus.
        std::optional<KeyStop> focused;
        if (hasFocus())
            if (const QList<KeyStop> stops = self->keyboardStops(); m_focus >= 0 && m_focus < stops.size())
                focused = stops[m_focus];
        const auto isFocused = [&](KeyStop::Kind kind, qsizetype i) { return focused == KeyStop{kind, i}; };
        // A blocked time is a plain area, not a text: a screen reader entering the grid reads out
        // every text of three words or more inside it, and the blocked times ran into one
        // sentence; and it reads no words of readWithFocus with a text the keyboard is on.
        for (qsizetype i = 0; i < L.blockedTimes.size(); ++i)
            items.append({L.blockedTimes[i].rect, L.blockedTimes[i].accessibilityText, {}, {}, QAccessible::Client,
                          isFocused(KeyStop::Kind::BlockedTime, i)});
        m_firstClass = items.size();
        for (qsizetype i = 0; i < L.classes.size(); ++i)
            items.append({L.classes[i].rect, L.classes[i].accessibilityText, WeekGrid::tr("Opens course details"), {},
                          QAccessible::Button, isFocused(KeyStop::Kind::Class, i)});
        for (qsizetype i = 0; i < L.tasks.size(); ++i)
            items.append({L.tasks[i].rect, L.tasks[i].accessibilityText, WeekGrid::tr("Opens task editor"), {},
                          QAccessible::Button, isFocused(KeyStop::Kind::Task, i)});
        if (const std::optional<WeekTimeIndicator> line = self->indicator())
            items.append({line->line, line->accessibilityText, {}, {}, QAccessible::StaticText});
        return items;
    }
    void pressAccessibleItem(qsizetype index) override
    {
        accessibleItems();
        const WeekGridLayout& L = current();
        const qsizetype i = index - m_firstClass;
        if (i >= 0 && i < L.classes.size())
            m_grid->activate(L.classes[i].rect.center());
        else if (i >= L.classes.size() && i < L.classes.size() + L.tasks.size())
            m_grid->activate(L.tasks[i - L.classes.size()].rect.center());
    }

    WeekGridLayout layout;
    bool dirty = true;

    // What the grid shows changed (its inputs, size or the minute): paint it afresh at the next
    // repaint, and tell assistive technology.
    void invalidate()
    {
        dirty = true;
        update();
        accessibleItemsChanged();
    }

    const WeekGridLayout& current()
    {
        if (dirty) {
            layout = weekGridLayout(m_grid->m_inputs, width(), m_grid->m_clock.now().toLocalTime().date());
            dirty = false;
            m_frame = QPixmap();
        }
        return layout;
    }

    std::optional<WeekTimeIndicator> indicator()
    {
        const WeekGridLayout& L = current();
        if (!m_grid->m_inputs.showsCurrentTimeIndicator)
            return std::nullopt;
        return weekTimeIndicator(m_grid->m_inputs.days, m_grid->m_clock.now(), L.endHour, L.columnWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const WeekGridLayout& L = current();
        // Everything but the time line changes only with the layout, the size or the colours: it
        // is painted once into an image, which every other repaint (the minute tick, scrolling,
        // an expose) copies.
        const qreal dpr = devicePixelRatioF();
        const FrameKey key = pictureFor(size(), dpr);
        if (m_frame.isNull() || !(key == m_frameKey)) {
            // The page is made anew at every visit: a grid that shows just what the last one
            // painted takes its image, and one that shows something else paints into its memory.
            lastPainted().show(m_frame, key, weekGridPaintedContents(L),
                               [&](QPainter& fp) { paintWeekGrid(fp, L, std::nullopt); });
            m_frameKey = key;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_frame);
        if (const std::optional<WeekTimeIndicator> line = indicator())
            paintWeekTimeIndicator(p, *line);
        const QList<KeyStop> stops = keyboardStops();
        if (hasFocus() && m_focus >= 0 && m_focus < stops.size()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(roundedCardPath(stopRect(stops[m_focus]).adjusted(-2, -2, 2, 2), 8),
                         QPen(withOpacity(AppPalette::accent(), 0.7), 2));
        }
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
        // The block the keyboard is on is the focused element: told after the focus event the
        // grid sends for itself, which would otherwise come last.
        QMetaObject::invokeMethod(this, [this] { accessibleItemsChanged(); }, Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
        accessibleItemsChanged();
    }
    // Arrows move from block to block in reading order; Return or Space opens the block.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QList<KeyStop> stops = keyboardStops();
        if (stops.isEmpty()) {
            QWidget::keyPressEvent(event);
            return;
        }
        m_focus = std::clamp<qsizetype>(m_focus, 0, stops.size() - 1);
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: m_focus = std::max<qsizetype>(m_focus - 1, 0); break;
        case Qt::Key_Right:
        case Qt::Key_Down: m_focus = std::min<qsizetype>(m_focus + 1, stops.size() - 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A blocked time opens nothing.
            if (stops[m_focus].kind != KeyStop::Kind::BlockedTime)
                m_grid->activate(stopRect(stops[m_focus]).center());
            return;
        default: QWidget::keyPressEvent(event); return;
        }
        update();
        scrollIntoView(this, stopRect(stops[m_focus]));
        accessibleItemsChanged();
    }
    void resizeEvent(QResizeEvent*) override { invalidate(); }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton ? weekGridHitTest(current(), event->position())
                                                      : std::nullopt;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const std::optional<WeekGridHit> hit = weekGridHitTest(current(), event->position());
        const bool same = hit && m_pressed && hit->kind == m_pressed->kind && hit->index == m_pressed->index;
        m_pressed.reset();
        if (same && event->button() == Qt::LeftButton)
            m_grid->activate(event->position());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        setCursor(weekGridHitTest(current(), event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    WeekGrid* m_grid;
    std::optional<WeekGridHit> m_pressed;
    mutable qsizetype m_firstClass = 0;
    QPixmap m_frame;
    FrameKey m_frameKey;
    qsizetype m_focus = 0;
};

WeekGrid::WeekGrid(WeekGridInputs inputs, SelectEvent onSelectEvent, SelectTodo onSelectTodo,
                   const platform::Clock& clock, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_onSelectEvent(std::move(onSelectEvent)),
      m_onSelectTodo(std::move(onSelectTodo)), m_clock(clock), m_scroll(new QScrollArea(this)),
      m_canvas(new WeekGridCanvas(this)), m_minuteTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("weekGrid"));
    setAccessibleName(tr("Full week timetable"));
    // The keyboard moves through the grid's painted blocks; the frame around them is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The line moves once a minute, counted from when the grid was last built.
    m_minuteTimer->setInterval(60 * 1000);
    // Today may have changed too.
    connect(m_minuteTimer, &QTimer::timeout, m_canvas, &WeekGridCanvas::invalidate);
    onThemeChange(this, [this] { m_canvas->update(); });
    relayout();
}

void WeekGrid::setInputs(WeekGridInputs inputs)
{
    m_inputs = std::move(inputs);
    relayout();
}

void WeekGrid::setPlannerWidth(double width)
{
    m_plannerWidth = width;
    relayout();
}

double WeekGrid::plannerWidth() const
{
    if (m_plannerWidth)
        return *m_plannerWidth;
    return window() ? window()->width() : width();
}

void WeekGrid::relayout()
{
    const QSize canvas = weekGridCanvasSize(m_inputs, width(), plannerWidth());
    m_canvas->setFixedSize(canvas);
    const bool scrolls = canvas.width() > width();
    const int bar = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(canvas.height() + bar);
    m_scroll->setGeometry(rect());
    m_canvas->invalidate();
    if (m_inputs.showsCurrentTimeIndicator)
        m_minuteTimer->start();
    else
        m_minuteTimer->stop();
}

void WeekGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void WeekGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
}

WeekGridLayout WeekGrid::currentLayout() const
{
    return m_canvas->current();
}

std::optional<WeekTimeIndicator> WeekGrid::currentIndicator() const
{
    return m_canvas->indicator();
}

QWidget* WeekGrid::canvas() const
{
    return m_canvas;
}

bool WeekGrid::isIndicatorTimerActive() const
{
    return m_minuteTimer->isActive();
}

void WeekGrid::activate(const QPointF& canvasPoint)
{
    const WeekGridLayout& L = m_canvas->current();
    const std::optional<WeekGridHit> hit = weekGridHitTest(L, canvasPoint);
    if (!hit)
        return;
    if (hit->kind == WeekGridHit::Kind::Task) {
        if (m_onSelectTodo)
            m_onSelectTodo(L.tasks[hit->index].item);
    } else if (m_onSelectEvent) {
        m_onSelectEvent(L.classes[hit->index].event);
    }
}

// ---- painting ----

namespace {

constexpr double kBlockRadius = 6;
constexpr double kStripeWidth = 2.5;

// A dimmed class: grey of the same lightness, then at opacity 0.48.
QColor dimmed(const QColor& c, bool on)
{
    if (!on)
        return c;
    const int g = qGray(c.rgb());
    return QColor(g, g, g, int(std::lround(c.alpha() * 0.48)));
}

// The part of the rounded box within kStripeWidth of its leading edge: rounded at the two leading
// corners, square at the trailing side. Built directly rather than by clipping, which the raster
// engine turns into a full-height mask per block.
QPainterPath stripePath(const QRectF& rect)
{
    const double r = std::min({kBlockRadius, rect.height() / 2, rect.width() / 2});
    QPainterPath path;
    if (r <= kStripeWidth) {
        path.addRect(rect.left(), rect.top(), std::min(kStripeWidth, rect.width()), rect.height());
        return path;
    }
    // Where the corner arc meets the stripe's trailing edge.
    const double dx = r - kStripeWidth;
    const double dy = std::sqrt(r * r - dx * dx);
    const double angle = 180.0 - std::atan2(dy, dx) * 180.0 / M_PI;
    const double sweep = 180.0 - angle;
    path.moveTo(rect.left() + kStripeWidth, rect.top() + r - dy);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), angle, sweep);
    path.lineTo(rect.left(), rect.bottom() - r);
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 180, sweep);
    path.closeSubpath();
    return path;
}

// A translucent colour laid over an opaque background, as one opaque colour. Tall shapes in
// translucent colours make Qt's raster engine hand every batch of scanlines to its thread pool;
// opaque ones are filled directly, which keeps a full paint of a busy week cheap.
QColor over(const QColor& top, const QColor& bottom)
{
    return platform::blend(bottom, top, top.alphaF());
}

// What a column shows under its blocks: the card, tinted in today's column.
QColor columnBase(const WeekGridLayout& L, int column)
{
    const QColor card = AppPalette::card();
    const bool today = column >= 0 && column < L.columns.size() && L.columns[column].isToday;
    return today ? over(withOpacity(AppPalette::supporting(), 0.09), card) : card;
}

void paintStripe(QPainter& p, const QRectF& rect, const QColor& color)
{
    p.fillPath(stripePath(rect), color);
}

// How many lines of `font` fit in `height` (at least one, at most `maxLines`).
int linesThatFit(const QFont& font, double height, int maxLines)
{
    const double line = QFontMetricsF(font).height();
    return std::clamp(int(std::floor((height + 1) / line)), 1, maxLines);
}

void paintDashedOutline(QPainter& p, const QPainterPath& box, const QColor& color, double on, double off)
{
    QPen pen(color, 1);
    pen.setDashPattern({on, off});
    p.strokePath(box, pen);
}

void paintClassBlock(QPainter& p, const WeekClassBlock& b, const QColor& base)
{
    const bool dim = b.isInactiveHalfTerm;
    const QColor accent = courseAccentColor(b.event.course.accent);
    const QPainterPath box = roundedCardPath(b.rect, kBlockRadius);
    p.fillPath(box, over(dimmed(withOpacity(accent, 0.16), dim), base));
    paintStripe(p, b.rect, over(dimmed(accent, dim), base));
    if (b.highlightsLowRating) {
        p.strokePath(box, QPen(over(dimmed(AppPalette::warning(), dim), base), 2));
        const QRectF sign(b.rect.right() - 3 - 10, b.rect.top() + 3, 10, 10);
        paintSymbol(p, QStringLiteral("exclamationmark.triangle.fill"), sign, symbolPointsBesideText(8),
                    dimmed(AppPalette::warning(), dim));
    }
    const QRectF inner = b.rect.adjusted(5, 5, -5, -5);
    double y = inner.top();
    if (b.usesRoomyLayout) {
        const QFont codeFont = platform::roundedFont(11, FontWeight::Bold);
        const QFontMetricsF fm(codeFont);
        p.setFont(codeFont);
        p.setPen(dimmed(accent, dim));
        p.drawText(QRectF(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(b.event.course.code, Qt::ElideRight, inner.width()));
        y += fm.height() + 3;
    }
    const QFont titleFont = platform::roundedFont(b.usesRoomyLayout ? 10 : 8.5, FontWeight::Bold);
    paintWrappedText(p, QPointF(inner.left(), y), inner.width(), b.event.course.title, titleFont,
                     dimmed(AppPalette::ink(), dim), linesThatFit(titleFont, inner.bottom() - y, 3));
}

void paintTaskBlock(QPainter& p, const WeekTaskBlock& b, const QColor& base)
{
    const QColor accent = b.courseAccent ? courseAccentColor(*b.courseAccent) : AppPalette::accent();
    const QPainterPath box = roundedCardPath(b.rect, kBlockRadius);
    const QColor fill = over(withOpacity(accent, 0.13), base);
    p.fillPath(box, fill);
    paintStripe(p, b.rect, accent);
    paintDashedOutline(p, box, over(withOpacity(accent, 0.6), fill), 3, 2);
    const QRectF inner = b.rect.adjusted(5, 5, -5, -5);
    const QFont titleFont = platform::roundedFont(b.usesRoomyLayout ? 11 : 8.5, FontWeight::Bold);
    const double h = paintWrappedText(p, inner.topLeft(), inner.width(), b.item.title, titleFont, AppPalette::ink(),
                                      linesThatFit(titleFont, inner.height() - 11, 3));
    if (inner.top() + h + 2 + 9 <= b.rect.bottom())
        paintSymbol(p, QStringLiteral("checklist"), QRectF(inner.left(), inner.top() + h + 2, 9, 9),
                    symbolPointsBesideText(7), accent);
}

void paintBlockedTime(QPainter& p, const WeekBlockedTimeBlock& b, const QColor& base)
{
    const QColor accent = AppPalette::accent();
    const QPainterPath box = roundedCardPath(b.rect, kBlockRadius);
    const QColor fill = over(withOpacity(accent, 0.11), base);
    p.fillPath(box, fill);
    paintSymbol(p, b.isSleep ? QStringLiteral("moon.zzz.fill") : QStringLiteral("clock.badge.xmark"), b.rect,
                symbolPointsBesideText(8), over(withOpacity(accent, 0.72), fill));
    paintDashedOutline(p, box, over(withOpacity(accent, 0.3), fill), 3, 3);
}

}  // namespace

static void paintWeekGridFrame(QPainter& p, const WeekGridLayout& L)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = AppPalette::accent();
    const QColor supporting = AppPalette::supporting();
    const QColor lineColor = AppPalette::isDarkMode() ? platform::grey(1, 0.14) : withOpacity(accent, 0.19);

    p.fillPath(roundedCardPath(L.backgroundRect, 20), AppPalette::card());

    const QFont weekdayFont = platform::roundedFont(L.roomy ? 13 : 11, FontWeight::Bold);
    const QFont numberFont = platform::roundedFont(14, FontWeight::Bold);
    const double weekdayLine = QFontMetricsF(weekdayFont).height();
    for (const WeekGridColumn& c : L.columns) {
        if (c.isToday) {
            p.fillRect(c.rect, over(withOpacity(supporting, 0.09), AppPalette::card()));
            p.fillPath(roundedCardPath(c.headerRect, 11), withOpacity(supporting, 0.28));
        }
        const QRectF inner = c.headerRect.adjusted(0, 4, 0, -4);
        p.setFont(weekdayFont);
        p.setPen(AppPalette::secondaryInk());
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), weekdayLine), Qt::AlignCenter, c.weekday);
        p.setFont(numberFont);
        p.setPen(AppPalette::ink());
        p.drawText(QRectF(inner.left(), inner.top() + weekdayLine + 2, inner.width(), inner.bottom() - inner.top() - weekdayLine - 2),
                   Qt::AlignCenter, c.dayNumber);
    }

    for (const WeekBlockedTimeBlock& b : L.blockedTimes)
        paintBlockedTime(p, b, columnBase(L, b.column));

    p.setFont(platform::roundedFont(9, FontWeight::Semibold));
    for (const WeekGridHourLine& line : L.hourLines) {
        p.fillRect(line.rect, withOpacity(lineColor, line.opacity));
        if (!line.label.isEmpty()) {
            p.setPen(AppPalette::secondaryInk());
            p.drawText(line.labelRect, Qt::AlignRight | Qt::AlignVCenter, line.label);
        }
    }
    // The separators lie on the card (their tall shape is filled in one opaque colour).
    const QColor card = AppPalette::card();
    for (const QRectF& s : L.separators)
        p.fillRect(s, over(withOpacity(lineColor, 0.46), card));
    p.restore();
}

// The blocks numbered [from, to): the classes, then the tasks above them.
static void paintWeekGridItems(QPainter& p, const WeekGridLayout& L, qsizetype from, qsizetype to)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qsizetype classes = L.classes.size();
    for (qsizetype i = from; i < to && i < classes; ++i)
        paintClassBlock(p, L.classes[i], columnBase(L, L.classes[i].column));
    for (qsizetype i = std::max(from, classes); i < to && i - classes < L.tasks.size(); ++i)
        paintTaskBlock(p, L.tasks[i - classes], columnBase(L, L.tasks[i - classes].column));

    p.restore();
}

void paintWeekTimeIndicator(QPainter& p, const WeekTimeIndicator& indicator)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppPalette::accent();
    p.fillRect(indicator.line, accent);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    const double r = indicator.dotDiameter / 2;
    p.drawEllipse(indicator.dotCentre, r, r);
    p.restore();
}

void paintWeekGrid(QPainter& p, const WeekGridLayout& L, const std::optional<WeekTimeIndicator>& indicator)
{
    paintWeekGridFrame(p, L);
    paintWeekGridItems(p, L, 0, L.classes.size() + L.tasks.size());
    if (indicator)
        paintWeekTimeIndicator(p, *indicator);
}

namespace {

// Paints one frame in steps of a few milliseconds, each step a turn of the event loop of its own;
// done, the frame is the one a grid of that size takes for the same contents.
class FramePainterAhead : public StepsInIdleTurns {
public:
    FramePainterAhead(WeekGridInputs inputs, QSize size, qreal dpr, QDate today)
        : m_inputs(std::move(inputs)), m_size(size), m_dpr(dpr), m_today(today)
    {
    }

private:
    bool step() override
    {
        QElapsedTimer clock;
        clock.start();
        if (m_stage == Stage::layout) {
            m_layout = weekGridLayout(m_inputs, m_size.width(), m_today);
            m_inputs = {};
            m_contents = weekGridPaintedContents(m_layout);
            m_key = pictureFor(m_size, m_dpr);
            if (lastPainted().holds(m_key, m_contents))
                return false;
            m_blank.start(m_size, m_dpr);
            m_stage = Stage::clear;
            return true;
        }
        if (m_stage == Stage::clear) {
            if (!m_blank.clear(clock))
                return true;
            m_frame = m_blank.take();
            m_stage = Stage::frame;
            return true;
        }
        QPainter p(&m_frame);
        if (m_stage == Stage::frame) {
            paintWeekGridFrame(p, m_layout);
            m_stage = Stage::blocks;
            return true;
        }
        const qsizetype blocks = m_layout.classes.size() + m_layout.tasks.size();
        while (m_block < blocks && clock.elapsed() < budgetMs) {
            paintWeekGridItems(p, m_layout, m_block, m_block + 1);
            ++m_block;
        }
        if (m_block < blocks)
            return true;
        p.end();
        // The colours may have changed meanwhile: then the frame is of no use.
        if (pictureFor(m_size, m_dpr) == m_key)
            lastPainted().keep(m_key, std::move(m_contents), std::move(m_frame));
        return false;
    }

    enum class Stage { layout, clear, frame, blocks };
    WeekGridInputs m_inputs;
    QSize m_size;
    qreal m_dpr;
    QDate m_today;
    Stage m_stage = Stage::layout;
    WeekGridLayout m_layout;
    QByteArray m_contents;
    FrameKey m_key;
    BlankInSteps m_blank;
    QPixmap m_frame;
    qsizetype m_block = 0;
};

}  // namespace

QSize weekGridCanvasSize(const WeekGridInputs& inputs, double gridWidth, double plannerWidth)
{
    const double canvasWidth = weekGridCanvasWidth(gridWidth, plannerWidth, inputs.days.size());
    const double totalHeight = Grid::headerHeight + Grid::hourHeight * (weekGridEndHour(inputs) - Grid::startHour);
    return QSize(int(std::floor(canvasWidth)), int(std::ceil(totalHeight)));
}

QObject* paintWeekGridAhead(WeekGridInputs inputs, double gridWidth, double plannerWidth, qreal dpr, const QDate& today)
{
    static QPointer<QObject> running;
    delete running;
    const QSize size = weekGridCanvasSize(inputs, gridWidth, plannerWidth);
    running = new FramePainterAhead(std::move(inputs), size, dpr, today);
    return running;
}

bool weekGridFrameIsPainted(const WeekGridInputs& inputs, double gridWidth, double plannerWidth, qreal dpr,
                            const QDate& today)
{
    const QSize size = weekGridCanvasSize(inputs, gridWidth, plannerWidth);
    return lastPainted().holds(pictureFor(size, dpr), weekGridPaintedContents(weekGridLayout(inputs, size.width(), today)));
}
