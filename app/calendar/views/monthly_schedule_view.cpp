/*
 * Shows a month as one painted grid of days under a header, and opens a details sheet for a tapped
 * day. rebuild() derives the grid and each day's entries from the month and the data, relayout()
 * sizes the canvas, and the canvas repaints from them. Taps, keys and assistive presses all end in
 * tapDay(), which tells the host and presents the sheet; a picked entry goes to the host once the
 * sheet has finished. The last entries and the last picture are shared by all pages through
 * function statics, which paintMonthGridAhead() can fill before a page exists.
 */
#include "calendar/views/monthly_schedule_view.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLocale>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "calendar/views/month_day_details_sheet.h"
#include "catalog/app_theme.h"
#include "kit/kept_picture.h"
#include "kit/painted_accessibility.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "kit/tinted_button.h"
#include "platform/foundation/formats.h"
#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"

using platform::FontWeight;
using platform::withOpacity;

namespace {

// What a grid's picture was painted for besides its contents: the size and colour scheme, the
// selection and today.
struct Key : PictureFor {
    // Invalid when no day is selected; it then equals no grid day and no cell is drawn as
    // selected.
    QDate selected;
    QDate today;
    bool operator==(const Key&) const = default;
};

Key pictureKey(const QSize& size, qreal dpr, const QDate& selected, const QDate& today)
{
    // The colour scheme is read at the moment of the call, so the same arguments give another key
    // after the scheme changes. GridPainterAhead compares two such keys to notice that.
    return {pictureFor(size, dpr), selected, today};
}

using PaintedGrid = KeptPicture<Key, QString>;

// The last grid painted by any page or ahead of one.
PaintedGrid& lastPainted()
{
    // Never deleted, so its pixmap is not destroyed at program exit, after the application object
    // has gone.
    static auto* last = new PaintedGrid;
    return *last;
}

// What a painting shows besides the key: the locale's day names, the cell height, the month,
// its days, and of each day the number of items and those shown as painted (kind, accent,
// dimming, title).
QString paintedContents(const MonthlyCalendar& grid, const MonthGridLayout& L,
                        const QHash<QDate, QList<MonthEntry>>& entries, const QList<Course>& courses, bool dims)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Seventeen significant digits tell any two doubles apart, so the slightest change of cell
    // height gives other contents. Anything new that the painting shows must be added to this text
    // or to the key, or an outdated picture would be taken for a current one.
    QString out = QLocale().name() + u'|' + QString::number(L.cellHeight, 'g', 17) + u'|'
                  + grid.monthDate().toString(Qt::ISODate);
    for (qsizetype i = 0; i < grid.days.size() && i < L.cells.size(); ++i) {
        const QDate day = grid.days[i].toLocalTime().date();
        out += u'\x1e' + day.toString(Qt::ISODate);
        const auto found = entries.constFind(day);
        // A day without items adds only its date.
        if (found == entries.cend())
            continue;
        // Only the items that fit are described, while the full count covers the rest. A day with
        // 5 items of which 3 fit gives its date, the 5 and three item records, so a new title on
        // the fifth item does not cause a repaint, but a sixth item does.
        const qsizetype shown = monthDayCellLayout(L.cells[i], L.cellHeight, found->size()).items.size();
        out += QString::number(found->size());
        for (qsizetype k = 0; k < shown && k < found->size(); ++k) {
            const MonthEntry& entry = found->at(k);
            out += u'\x1f';
            out += entry.isClassMeeting() ? u'c' : u't';
            // The accent is written as its exact 64-bit value in hexadecimal, so colours that
            // differ only slightly still count as different.
            out += QString::number(quint64(monthEntryAccent(entry, courses).rgba64()), 16);
            out += monthEntryIsInactive(entry, dims, zone) ? u'd' : u'-';
            out += entry.shortTitle(zone);
        }
    }
    return out;
}

}  // namespace

static void paintMonthGridDays(QPainter& p, const MonthlyCalendar& grid, const MonthGridLayout& L,
                               const QHash<QDate, QList<MonthEntry>>& entries, const QDate& selectedDay,
                               const QDate& today, const std::function<QColor(const MonthEntry&)>& accentOf,
                               const std::function<bool(const MonthEntry&)>& isInactive, bool weekdays,
                               qsizetype from, qsizetype to);

// Each grid day's items, as monthEntriesByDay gives them. The page is made anew at every visit
// and most visits show the same month of the same tasks: the items of the grid built last (by a
// page or ahead of one) are kept, and taken again when the timetable, the tasks, the month and
// the zone are the same.
static QHash<QDate, QList<MonthEntry>> entriesOf(const MonthScheduleData& data, const MonthlyCalendar& grid)
{
    struct Kept {
        QList<ScheduledCourseChoice> choices;
        QList<TodoItem> todoItems;
        QDateTime month;
        QTimeZone zone;
        QHash<QDate, QList<MonthEntry>> entries;
        // False until the first call has filled the rest, so the empty initial values are never
        // taken for an answer.
        bool valid = false;
    };
    static auto* kept = new Kept;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Two choices count as the same when course and option are equal. If the entries come to
    // depend on another part of a choice, it has to be compared here as well. The form of
    // std::equal with both ends also handles lists of different length.
    const auto sameChoices = [](const QList<ScheduledCourseChoice>& a, const QList<ScheduledCourseChoice>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.course == y.course && x.option == y.option;
        });
    };
    if (kept->valid && kept->month == grid.month && kept->zone == zone && kept->todoItems == data.todoItems
        && sameChoices(kept->choices, data.choices))
        return kept->entries;
    *kept = {data.choices, data.todoItems, grid.month, zone, monthEntriesByDay(data, grid, zone), true};
    // The hash is returned by value but implicitly shared, so the copy is cheap, and a page keeps
    // its entries intact when another month replaces the kept ones.
    return kept->entries;
}

// The widget that paints the grid and takes its input, reading the page's grid, entries and
// selection directly instead of holding copies. Days are named by their index into the grid's
// days, for the mouse, the keyboard and assistive technology alike, so such an index means
// something only until the grid is rebuilt.
class MonthGridCanvas : public QWidget, public PaintedAccessibleSource {
public:
    explicit MonthGridCanvas(MonthlyScheduleView* view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("monthGrid"));
        setAccessibleName(MonthlyScheduleView::tr("Monthly calendar"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The day the keyboard is on: arrows move it, Return or Space taps it.
    std::optional<qsizetype> focusedDay() const { return m_focus; }

    // The seven weekday names, then one button per grid day.
    QList<PaintedAccessibleItem> accessibleItems() const override
    {
        // The order of the items is a contract with pressAccessibleItem(): seven weekday names
        // first, then the days in grid order.
        const MonthGridLayout L = layout();
        const MonthlyCalendar& grid = m_view->m_grid;
        QList<PaintedAccessibleItem> items;
        const QLocale locale;
        for (int i = 0; i < L.weekdayLabels.size() && i < grid.days.size(); ++i)
            items.append({L.weekdayLabels[i], locale.dayName(grid.days[i].date().dayOfWeek(), QLocale::ShortFormat), {},
                          {}, QAccessible::StaticText});
        const QDate selected = m_view->m_selectedDay.isValid() ? m_view->m_selectedDay.toLocalTime().date() : QDate();
        const QDate today = m_view->m_clock.now().toLocalTime().date();
        for (qsizetype i = 0; i < grid.days.size() && i < L.cells.size(); ++i) {
            const QDate day = grid.days[i].toLocalTime().date();
            // value() gives an empty list for a day that has no entries, so its label is made for
            // a count of 0.
            PaintedAccessibleItem item{L.cells[i], monthDayAccessibilityLabel(day, m_view->m_entries.value(day).size()),
                                       monthDayAccessibilityHint(day == today), monthDayIdentifier(day),
                                       QAccessible::Button, hasFocus() && m_focus == i};
            item.selected = day == selected;
            items.append(item);
        }
        return items;
    }
    void pressAccessibleItem(qsizetype index) override
    {
        // Takes off the seven weekday names in front. Item 16 is day 9, while a press on item 3, a
        // weekday name, gives -4 and is ignored.
        const qsizetype day = index - 7;
        if (day >= 0 && day < m_view->m_grid.days.size())
            m_view->tapDay(m_view->m_grid.days[day]);
    }

    // Worked out from the current grid, width and cell height at each call, so painting, hit tests
    // and accessible items agree with each other. It hides QWidget::layout(); the canvas has no
    // child widgets to lay out.
    MonthGridLayout layout() const { return monthGridLayout(m_view->m_grid, width(), m_view->cellHeight()); }

    // A new month: the day in the old one's place is no day the keyboard is on (nor one to tell
    // assistive technology of) until the new month's selection is known.
    void forgetFocusedDay()
    {
        if (hasFocus())
            m_focus.reset();
    }

    // The grid's cell of the selected day, else of the first of the month.
    std::optional<qsizetype> selectedOrFirstDay() const
    {
        const QDate selected = m_view->m_selectedDay.isValid() ? m_view->m_selectedDay.toLocalTime().date() : QDate();
        const QList<QDateTime>& days = m_view->m_grid.days;
        // The whole grid is searched for the selected day before the first of the month is tried.
        // A selected day in a neighbouring month counts too if the grid shows it, and an invalid
        // date matches nothing.
        for (const QDate wanted : {selected, m_view->m_grid.monthDate()})
            for (qsizetype i = 0; i < days.size(); ++i)
                if (wanted.isValid() && days[i].toLocalTime().date() == wanted)
                    return i;
        return std::nullopt;
    }

    // The selection moved without the keyboard (a month step): the day that has the keyboard
    // becomes the newly selected one, so that it is what a screen reader says, not the cell in
    // the old one's place.
    void followSelection()
    {
        if (!hasFocus())
            return;
        const std::optional<qsizetype> found = selectedOrFirstDay();
        // With no day found, or the same one as before, there is nothing to move and nothing to
        // announce.
        if (!found || found == m_focus)
            return;
        m_focus = found;
        update();
        // A grid taller or wider than the visible area may have the new cell out of sight, so it
        // is scrolled into view.
        if (const MonthGridLayout L = layout(); *m_focus < L.cells.size())
            scrollIntoView(this, L.cells[*m_focus]);
        keyboardMoved();
    }

    // The month, its items, the size or the selection changed: paint the grid afresh at the next
    // repaint, and tell assistive technology.
    void invalidate()
    {
        // Size, colours, selection and today are in the key, but the items and the month are not.
        // Without this flag, paintEvent() would go on copying the old image after new data
        // arrived.
        m_stale = true;
        update();
        accessibleItemsChanged();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const MonthlyScheduleView* v = m_view;
        const QDate selected = v->m_selectedDay.isValid() ? v->m_selectedDay.toLocalTime().date() : QDate();
        // The clock is asked at each paint, so the first repaint after midnight gets another key
        // and moves the mark for today.
        const QDate today = v->m_clock.now().toLocalTime().date();
        // Repaints that change nothing (scrolling, an expose, the sheet closing over it) copy the
        // image of the last full paint.
        const qreal dpr = devicePixelRatioF();
        const Key key = pictureKey(size(), dpr, selected, today);
        // The contents text is made only inside this branch, so a repaint with an unchanged key
        // costs no more than copying the image.
        if (m_stale || m_image.isNull() || !(key == m_key)) {
            // The page is made anew at every visit: a grid that shows just what the last one
            // painted (the same month, items and look) takes its image.
            lastPainted().show(m_image, key,
                               paintedContents(v->m_grid, layout(), v->m_entries, v->m_data.courses,
                                               v->m_data.dimsInactiveHalfTermCourses),
                               [&](QPainter& ip) {
                                   paintMonthGrid(
                                       ip, v->m_grid, layout(), v->m_entries, selected, today,
                                       [v](const MonthEntry& e) { return v->accent(e); },
                                       [v](const MonthEntry& e) { return v->isInactive(e); });
                               });
            // Key and flag are settled only now that m_image holds the matching picture.
            m_key = key;
            m_stale = false;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_image);
        // The keyboard's ring is drawn over the image and never into it. Moving it needs no new
        // grid picture, and the picture kept for other pages stays free of it. It runs 2 outside
        // the cell, hence the radius of 14 around a cell of radius 12.
        if (hasFocus() && m_focus) {
            const MonthGridLayout L = layout();
            if (*m_focus < L.cells.size()) {
                p.setRenderHint(QPainter::Antialiasing);
                p.strokePath(roundedCardPath(L.cells[*m_focus].adjusted(-2, -2, 2, 2), 14),
                             QPen(withOpacity(AppPalette::accent(), 0.6), 2));
            }
        }
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // Coming back to the grid keeps the day the keyboard was on, provided the index still lies
        // within the grid; otherwise it starts at the selected day or the first of the month.
        if (!m_focus || *m_focus >= m_view->m_grid.days.size()) {
            m_focus = selectedOrFirstDay();
        }
        update();
        keyboardMoved(true);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
        keyboardMoved();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const qsizetype count = m_view->m_grid.days.size();
        // Without a day to start from, the key goes to the base class. The test for an empty grid
        // also protects the clamp below, whose upper bound would be -1, under its lower bound.
        if (!m_focus || count == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        qsizetype next = *m_focus;
        switch (event->key()) {
        case Qt::Key_Left: next -= 1; break;
        case Qt::Key_Right: next += 1; break;
        case Qt::Key_Up: next -= 7; break;
        case Qt::Key_Down: next += 7; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            // A copy, because tapDay() may replace the grid and this day is looked up in the new
            // one afterwards.
            const QDateTime day = m_view->m_grid.days[*m_focus];
            m_view->tapDay(day);
            // A day of a neighbouring month brings its month: stay on that day there.
            m_focus = m_view->m_grid.days.indexOf(day);
            // indexOf() gives -1 when the new grid lacks the day; the keyboard is then on no day,
            // since -1 must not be used as an index.
            if (*m_focus < 0)
                m_focus.reset();
            update();
            keyboardMoved();
            return;
        }
        // Keys with no meaning here go on to the base class, so that a parent can still handle
        // them.
        default: QWidget::keyPressEvent(event); return;
        }
        // Steps beyond the grid end at its first or last cell. Up from index 3 gives -4 and lands
        // on 0; Down from index 30 of 35 gives 37 and lands on 34. The keyboard never changes the
        // month by arrows alone.
        m_focus = std::clamp<qsizetype>(next, 0, count - 1);
        update();
        if (const MonthGridLayout L = layout(); *m_focus < L.cells.size())
            scrollIntoView(this, L.cells[*m_focus]);
        keyboardMoved();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only remembers the day. The tap happens on release over the same day, so dragging away
        // cancels it, and a press of another button clears what was remembered.
        m_pressed = event->button() == Qt::LeftButton ? monthGridHitTest(layout(), event->position()) : std::nullopt;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const std::optional<qsizetype> hit = monthGridHitTest(layout(), event->position());
        // Decided before m_pressed is cleared, and cleared before tapDay(), so no press is left
        // over while the sheet is open.
        const bool same = hit && m_pressed && *hit == *m_pressed;
        m_pressed.reset();
        if (same && event->button() == Qt::LeftButton && *hit < m_view->m_grid.days.size())
            m_view->tapDay(m_view->m_grid.days[*hit]);
    }

private:
    // The day the keyboard is on is the focused element. On entering, after the focus event the
    // widget sends for itself, which would otherwise come last.
    void keyboardMoved(bool entering = false)
    {
        // The queued call is bound to the canvas and is dropped if the canvas is destroyed before
        // it runs.
        if (!entering)
            accessibleItemsChanged();
        else
            QMetaObject::invokeMethod(this, [this] { accessibleItemsChanged(); }, Qt::QueuedConnection);
    }

    // Kept as a pointer because setWidget() moves the canvas under the scroll area's viewport:
    // from then on, parentWidget() is not the page.
    MonthlyScheduleView* m_view;
    // The grid day under the last left press, empty when that press hit no day or has been
    // released.
    std::optional<qsizetype> m_pressed;
    QPixmap m_image;
    Key m_key;
    // True at first, so the first paint always asks for a picture.
    bool m_stale = true;
    // The grid day the keyboard is on. It is kept when focus leaves, so that focusInEvent() can
    // return to it.
    std::optional<qsizetype> m_focus;
};

MonthlyScheduleView::MonthlyScheduleView(MonthScheduleData data, QSet<QString> highlightedLowRatedCourseIDs,
                                         QDateTime displayedMonth, QDateTime selectedDay,
                                         MonthlyScheduleCallbacks callbacks, const platform::Clock& clock,
                                         QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_lowRated(std::move(highlightedLowRatedCourseIDs)),
      m_displayedMonth(std::move(displayedMonth)), m_selectedDay(std::move(selectedDay)),
      m_callbacks(std::move(callbacks)), m_clock(clock), m_grid(m_displayedMonth)
{
    setObjectName(QStringLiteral("monthlySchedule"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new ThemedLabel(QString(), roundedTextFont(26, FontWeight::Bold), [] { return AppPalette::ink(); });
    m_title->setObjectName(QStringLiteral("month.title"));
    titles->addWidget(m_title);
    titles->addWidget(new ThemedLabel(tr("Classes and task deadlines"), roundedTextFont(14, FontWeight::Regular),
                                      [] { return AppPalette::secondaryInk(); }));
    header->addLayout(titles);
    header->addStretch(1);
    const auto tint = [] { return AppPalette::accent(); };
    // Parented by the header as it joins the page, after the titles: read and reached in the
    // header's order.
    auto* today = new TintedButton(tr("Today"), roundedTextFont(15, FontWeight::Semibold), tint);
    today->setObjectName(QStringLiteral("month.today"));
    // Today and the month buttons change nothing on the page themselves. They tell the host, and
    // the page moves when the host calls setDisplayedMonth() and setSelectedDay().
    connect(today, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onToday)
            m_callbacks.onToday();
    });
    header->addWidget(today);
    const auto monthButton = [&](const char* symbol, const QString& label, const char* id, int offset) {
        auto* b = new TintedButton(QString::fromLatin1(symbol), 14, 36, tint);
        b->setObjectName(QString::fromLatin1(id));
        b->setAccessibleName(label);
        b->setToolTip(label);
        // The offset is captured by value, since the parameter is gone by the time the button is
        // clicked.
        connect(b, &QAbstractButton::clicked, this, [this, offset] {
            if (m_callbacks.onChangeMonth)
                m_callbacks.onChangeMonth(offset);
        });
        header->addWidget(b);
    };
    monthButton("chevron.left", tr("Previous month"), "month.previous", -1);
    monthButton("chevron.right", tr("Next month"), "month.next", 1);
    layout->addLayout(header);

    m_scroll = new QScrollArea(this);
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // relayout() makes the scroll area as tall as the whole grid, so it only ever needs to scroll
    // sideways.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas keeps the fixed size relayout() gives it, which may be wider than the viewport; a
    // resizable widget would be fitted to the viewport by the scroll area.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas = new MonthGridCanvas(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_scroll);

    auto* footnote = new ThemedLabel(
        tr("Classes repeat your saved weekly timetable. Academic holidays and breaks are not applied."),
        roundedTextFont(12, FontWeight::Regular), [] { return AppPalette::secondaryInk(); }, true);
    footnote->setObjectName(QStringLiteral("monthFootnote"));
    layout->addWidget(footnote);
    layout->addStretch(1);

    // The colours are part of the painted image, so a mere update() could copy the old ones.
    onThemeChange(this, [this] { m_canvas->invalidate(); });
    // Fills the title, the grid and the sizes. It must come last, as it uses m_title, m_scroll and
    // m_canvas.
    rebuild();
}

MonthlyScheduleView::~MonthlyScheduleView()
{
    // The sheet is a child and is destroyed by the QWidget base, after this class's members have
    // gone. Its finished handler uses those members, so the connection is cut first.
    if (m_sheet)
        m_sheet->disconnect(this);
}

void MonthlyScheduleView::setData(MonthScheduleData data, QSet<QString> highlightedLowRatedCourseIDs)
{
    m_data = std::move(data);
    m_lowRated = std::move(highlightedLowRatedCourseIDs);
    // Also passes the new list on to a sheet that is open.
    rebuild();
}

void MonthlyScheduleView::setDisplayedMonth(const QDateTime& month)
{
    // The same instant lays out the same grid with the same entries.
    if (month == m_displayedMonth && month.isValid())
        return;
    m_displayedMonth = month;
    // Before rebuild(), which tells assistive technology about the new items: an index left from
    // the old month would name an unrelated day as the focused one.
    m_canvas->forgetFocusedDay();
    rebuild();
}

void MonthlyScheduleView::setSelectedDay(const QDateTime& day)
{
    const bool moved = day != m_selectedDay;
    m_selectedDay = day;
    m_canvas->invalidate();
    // The second condition covers a month step that kept the selected day: setDisplayedMonth() has
    // dropped the keyboard's day, so one must be found although the selection did not move. For
    // that search to see the new grid, the host should set the month first and the day second.
    if (moved || !m_canvas->focusedDay())
        m_canvas->followSelection();
}

void MonthlyScheduleView::setPlannerHeight(double height)
{
    m_plannerHeight = height;
    relayout();
}

double MonthlyScheduleView::plannerHeight() const
{
    // Until setPlannerHeight() has been called, the window's height stands in for it.
    if (m_plannerHeight)
        return *m_plannerHeight;
    return window() ? window()->height() : height();
}

double MonthlyScheduleView::cellHeight() const
{
    // Depends on the number of weeks in m_grid, so a month of six weeks is measured differently
    // from one of five, and the grid has to be up to date before this is asked.
    return monthCellHeight(plannerHeight(), m_grid.weekStarts().size());
}

MonthGridLayout MonthlyScheduleView::gridLayout() const
{
    return m_canvas->layout();
}

QWidget* MonthlyScheduleView::canvas() const
{
    return m_canvas;
}

void MonthlyScheduleView::rebuild()
{
    // The steps build on each other: the entries are sorted by the new grid's days, the sheet
    // takes its list from those entries, and relayout() needs the new number of weeks.
    m_grid = MonthlyCalendar(m_displayedMonth);
    m_entries = entriesOf(m_data, m_grid);
    m_title->setText(platform::skeletonText(m_grid.month, QStringLiteral("MMMMy")));
    // An open sheet keeps its day and only gets a new list. A day with no entries left gives an
    // empty list, for which the sheet shows its placeholder.
    if (m_sheet && m_presentedDay)
        m_sheet->setEntries(m_entries.value(m_presentedDay->day.toLocalTime().date()), m_lowRated);
    relayout();
}

void MonthlyScheduleView::relayout()
{
    const double cell = cellHeight();
    const double gridHeight = monthGridAreaHeight(cell, m_grid.weekStarts().size());
    // 735 stands in for the width until the viewport has one. The width is rounded down just as in
    // aheadLayout(); if the two differed, a picture painted ahead would have another size and
    // never match.
    const int width = int(std::floor(monthGridWidth(m_scroll->viewport()->width() > 0 ? m_scroll->width() : 735)));
    m_canvas->setFixedSize(width, int(std::ceil(gridHeight)));
    // When the grid is wider than the scroll area, the horizontal bar takes its height from the
    // viewport, so that height is added. A grid 500.3 high with a bar of 12 gives 501 + 12 = 513,
    // and the last week is not covered.
    const bool scrolls = width > m_scroll->width();
    m_scroll->setFixedHeight(int(std::ceil(gridHeight)) + (scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0));
    m_canvas->invalidate();
}

void MonthlyScheduleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MonthlyScheduleView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's height may have changed without this page being resized, and plannerHeight()
    // can depend on it.
    relayout();
}

QColor MonthlyScheduleView::accent(const MonthEntry& entry) const
{
    return monthEntryAccent(entry, m_data.courses);
}

bool MonthlyScheduleView::isInactive(const MonthEntry& entry) const
{
    return monthEntryIsInactive(entry, m_data.dimsInactiveHalfTermCourses);
}

void MonthlyScheduleView::tapDay(const QDateTime& tapped)
{
    // A copy: the caller's day lives in the grid, which rebuild() below replaces.
    const QDateTime day = tapped;
    // Stored before the host is told, so a host that answers with setSelectedDay() for the same
    // day finds no move, and the keyboard stays where it is.
    m_selectedDay = day;
    if (m_callbacks.setSelectedDay)
        m_callbacks.setSelectedDay(day);
    const QDate date = day.toLocalTime().date();
    // The grid also shows days of the neighbouring months. Tapping August 31 in September's grid
    // selects that day and switches the page to August.
    if (date.year() != m_grid.monthDate().year() || date.month() != m_grid.monthDate().month()) {
        // Set before the callback for the same reason: a host that calls setDisplayedMonth() with
        // this value returns early there and does not drop the keyboard's day. The rebuild below
        // then does the work once.
        m_displayedMonth = MonthlyCalendar(day).month;
        if (m_callbacks.setDisplayedMonth)
            m_callbacks.setDisplayedMonth(m_displayedMonth);
        // Must run before presentSheet(), which reads the tapped day's items from m_entries; those
        // of the old month may not include them.
        rebuild();
    }
    m_canvas->invalidate();
    m_presentedDay = MonthDaySelection{day};
    presentSheet();
}

void MonthlyScheduleView::presentSheet()
{
    if (!m_presentedDay)
        return;
    if (m_sheet) {
        // Cut off before it is replaced: a late finished from the old sheet would reset
        // m_presentedDay, which by now belongs to the new one.
        m_sheet->disconnect(this);
        m_sheet->deleteLater();
    }
    const QDateTime day = m_presentedDay->day;
    MonthDayDetailsSheet::Context context;
    context.highlightedLowRatedCourseIDs = m_lowRated;
    context.accent = [this](const MonthEntry& e) { return accent(e); };
    context.isInactive = [this](const MonthEntry& e) { return isInactive(e); };
    // Only stores a copy. The host is not called here because the sheet is still open at this
    // point.
    context.pick = [this](const MonthEntry& e) { m_pendingEntry = e; };
    m_sheet = new MonthDayDetailsSheet(day, m_entries.value(day.toLocalTime().date()), std::move(context), this);
    // However the sheet closes, the pick (if any) goes to the host only after it has gone.
    connect(m_sheet, &QDialog::finished, this, [this] {
        // From here on, a rebuild() no longer feeds this sheet.
        m_presentedDay.reset();
        // deleteLater() and not delete, because the sheet itself is sending the signal being
        // handled.
        if (m_sheet)
            m_sheet->deleteLater();
        openPendingEntry();
    });
    // open() returns at once, unlike exec(), so what follows the sheet belongs in the handler
    // above and not after this line.
    m_sheet->open();
}

void MonthlyScheduleView::openPendingEntry()
{
    if (!m_pendingEntry)
        return;
    // Copied and cleared before the host is called, so that a callback which leads back here
    // cannot deliver the same entry a second time.
    const MonthEntry entry = *m_pendingEntry;
    m_pendingEntry.reset();
    // An entry without an event holds a task. A pick whose callback is not set is dropped without
    // effect.
    if (const ScheduleEvent* event = entry.event()) {
        if (m_callbacks.onSelectEvent)
            m_callbacks.onSelectEvent(*event);
    } else if (m_callbacks.onSelectTodo) {
        m_callbacks.onSelectTodo(*entry.todo());
    }
}

// ---- painting ----

void paintMonthGrid(QPainter& p, const MonthlyCalendar& grid, const MonthGridLayout& L,
                    const QHash<QDate, QList<MonthEntry>>& entries, const QDate& selectedDay, const QDate& today,
                    const std::function<QColor(const MonthEntry&)>& accentOf,
                    const std::function<bool(const MonthEntry&)>& isInactive)
{
    // The whole picture in one go: the weekday row and every day. GridPainterAhead gets the same
    // result from several calls of one day each, so anything drawn for the grid belongs in the
    // shared function.
    paintMonthGridDays(p, grid, L, entries, selectedDay, today, accentOf, isInactive, true, 0, grid.days.size());
}

// The weekday row when asked, and the cells of the grid days numbered [from, to).
static void paintMonthGridDays(QPainter& p, const MonthlyCalendar& grid, const MonthGridLayout& L,
                               const QHash<QDate, QList<MonthEntry>>& entries, const QDate& selectedDay,
                               const QDate& today, const std::function<QColor(const MonthEntry&)>& accentOf,
                               const std::function<bool(const MonthEntry&)>& isInactive, bool weekdays,
                               qsizetype from, qsizetype to)
{
    // Paired with the restore() at the end, so the caller's painter keeps its own font, pen, brush
    // and hints between calls.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QLocale locale;
    const QColor accent = AppPalette::accent();
    const QColor ink = AppPalette::ink();
    const QColor secondary = AppPalette::secondaryInk();
    const QColor card = AppPalette::card();
    // Translucent in both schemes, which is why the border below passes it through over() before
    // it is used.
    const QColor faint = AppPalette::isDarkMode() ? platform::grey(1, 0.14) : withOpacity(accent, 0.19);

    if (weekdays) {
        p.setFont(platform::roundedFont(12, FontWeight::Bold));
        p.setPen(secondary);
        for (int i = 0; i < L.weekdayLabels.size() && i < grid.days.size(); ++i)
            p.drawText(L.weekdayLabels[i], Qt::AlignCenter,
                       locale.dayName(grid.days[i].toLocalTime().date().dayOfWeek(), QLocale::ShortFormat));
    }

    const MonthDayCellStyle style = monthDayCellStyle(L.cellHeight);
    const QFont dayFont = platform::roundedFont(12, FontWeight::Bold);
    const QFont itemFont = platform::roundedFont(10, FontWeight::Semibold);
    const QFontMetricsF itemMetrics(itemFont);
    const QDate monthDate = grid.monthDate();
    const QColor canvas = AppPalette::canvas();
    // Every colour is laid over what lies beneath it into one opaque colour (the neighbouring
    // months' half opacity and the dimmed items' 0.4 included): tall translucent shapes make
    // Qt's raster engine hand each batch of scanlines to its thread pool, opaque ones it fills
    // directly.
    const auto over = [](const QColor& top, const QColor& bottom) { return platform::blend(bottom, top, top.alphaF()); };
    // Stands in for days without entries, so the list can be a reference and no day's entries are
    // copied.
    static const QList<MonthEntry> none;
    for (qsizetype i = from; i < to && i < grid.days.size() && i < L.cells.size(); ++i) {
        const QDate day = grid.days[i].toLocalTime().date();
        const QList<MonthEntry>& list = entries.contains(day) ? *entries.find(day) : none;
        // The same call as in paintedContents(), so the items drawn are exactly the ones described
        // there.
        const MonthDayCellLayout cell = monthDayCellLayout(L.cells[i], L.cellHeight, list.size());
        const bool inMonth = day.year() == monthDate.year() && day.month() == monthDate.month();
        const bool selected = day == selectedDay;
        const bool isToday = day == today;
        const double cellOpacity = inMonth ? 1 : 0.5;
        // Mixes a colour half and half with the canvas for a day outside the month: a channel of
        // 200 on a canvas of 100 becomes 150. Days of the month keep their colour unchanged.
        const auto faded = [&](const QColor& c) { return platform::blend(canvas, c, cellOpacity); };

        const QColor fill = selected ? over(withOpacity(accent, 0.08), canvas) : card;
        p.fillPath(roundedCardPath(cell.rect, 12), faded(fill));
        // Each border lies half its pen width inside the cell, 1 for the pen of 2 and 0.5 for the
        // pen of 1, and its radius shrinks by the same amount, so the stroke stays within the cell
        // and follows its corners.
        if (selected)
            p.strokePath(roundedCardPath(cell.rect.adjusted(1, 1, -1, -1), 11), QPen(faded(accent), 2));
        else
            p.strokePath(roundedCardPath(cell.rect.adjusted(0.5, 0.5, -0.5, -0.5), 11.5), QPen(faded(over(faint, fill)), 1));

        // Independent of the selection: a cell that is both today and selected gets the disc as
        // well as the accent border.
        if (isToday) {
            p.setPen(Qt::NoPen);
            p.setBrush(faded(accent));
            p.drawEllipse(cell.daySquare);
        }
        p.setFont(dayFont);
        p.setPen(faded(isToday ? QColor(Qt::white) : ink));
        p.drawText(cell.daySquare, Qt::AlignCenter, QString::number(day.day()));

        p.setFont(itemFont);
        for (qsizetype k = 0; k < cell.items.size(); ++k) {
            const MonthEntry& entry = list[k];
            const QRectF r = cell.items[k];
            // A dimmed item's label (background, symbol and text) shows at 0.4 over the cell.
            const double itemOpacity = isInactive(entry) ? 0.4 : 1;
            // The colour is laid over the cell's fill, then mixed back towards the fill for a
            // dimmed item, then towards the canvas for a neighbouring month. With both, an opaque
            // ink counts 0.4 x 0.5 = 0.2, the fill 0.3 and the canvas 0.5.
            const auto shown = [&](const QColor& c) { return faded(platform::blend(fill, over(c, fill), itemOpacity)); };
            p.fillPath(roundedCardPath(r, 6), shown(withOpacity(accentOf(entry), 0.13)));
            const QRectF content = r.adjusted(5, style.itemVerticalPadding, -5, -style.itemVerticalPadding);
            // The symbol gets a square as wide as a line of text is high. With a height of 12, an
            // item 80 wide has 70 between its side paddings, and 70 - 12 - 4 = 54 is left for the
            // title before it is elided.
            const double symbol = itemMetrics.height();
            const QColor itemInk = shown(ink);
            paintSymbol(p, entry.isClassMeeting() ? QStringLiteral("book.closed") : QStringLiteral("checklist"),
                        QRectF(content.left(), content.top(), symbol, content.height()), symbolPointsBesideText(10), itemInk);
            const QRectF text = content.adjusted(symbol + 4, 0, 0, 0);
            p.setPen(itemInk);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       itemMetrics.elidedText(entry.shortTitle(), Qt::ElideRight, text.width()));
        }
        // Counts the items that did not fit; their titles appear only in the day's sheet.
        if (cell.hiddenCount > 0) {
            p.setPen(faded(secondary));
            p.drawText(cell.moreText, Qt::AlignLeft | Qt::AlignVCenter, monthMoreText(cell.hiddenCount));
        }
    }
    p.restore();
}

MonthDayDetailsSheet* MonthlyScheduleView::sheet() const
{
    return m_sheet;
}

namespace {

// The layout and the canvas size a page `offeredWidth` wide gives its grid.
MonthGridLayout aheadLayout(const MonthlyCalendar& grid, double offeredWidth, double plannerHeight)
{
    const double cell = monthCellHeight(plannerHeight, grid.weekStarts().size());
    // Has to follow the page's own arithmetic in relayout() and layout() step by step, rounding
    // included, because the picture is found again only under an equal size and equal contents.
    return monthGridLayout(grid, std::floor(monthGridWidth(offeredWidth)), cell);
}

QSize aheadSize(const MonthlyCalendar& grid, const MonthGridLayout& L)
{
    // The same rounding up as for the canvas's fixed height in relayout().
    return QSize(int(L.width), int(std::ceil(monthGridAreaHeight(L.cellHeight, grid.weekStarts().size()))));
}

// Paints one month grid in steps of a few milliseconds, each step a turn of the event loop of its
// own; done, the picture is the one a page of that size takes for the same contents.
class GridPainterAhead : public StepsInIdleTurns {
public:
    // Everything is taken by value and today is fixed at the start, so the job needs no page and
    // paints the same state in every step, however long it takes.
    GridPainterAhead(MonthScheduleData data, QDateTime month, QDateTime selected, double offeredWidth,
                     double plannerHeight, qreal dpr, QDate today)
        : m_data(std::move(data)), m_grid(month),
          m_selected(selected.isValid() ? selected.toLocalTime().date() : QDate()), m_offeredWidth(offeredWidth),
          m_plannerHeight(plannerHeight), m_dpr(dpr), m_today(today)
    {
    }

private:
    // True asks for another turn, false ends the job. The stages run in order: work out layout,
    // key and contents, clear the pixmap in steps, then paint day by day.
    bool step() override
    {
        QElapsedTimer clock;
        clock.start();
        if (m_stage == Stage::layout) {
            // This also fills the entries kept by entriesOf(), so a page that opens on the same
            // month and data finds them ready even if the picture is not finished.
            m_entries = entriesOf(m_data, m_grid);
            m_layout = aheadLayout(m_grid, m_offeredWidth, m_plannerHeight);
            m_key = pictureKey(aheadSize(m_grid, m_layout), m_dpr, m_selected, m_today);
            m_contents = paintedContents(m_grid, m_layout, m_entries, m_data.courses, m_data.dimsInactiveHalfTermCourses);
            // The wanted picture is already there, so nothing is allocated or painted.
            if (lastPainted().holds(m_key, m_contents))
                return false;
            m_blank.start(m_key.size, m_dpr);
            m_stage = Stage::clear;
            return true;
        }
        if (m_stage == Stage::clear) {
            // Not finished within this turn; the next one goes on clearing.
            if (!m_blank.clear(clock))
                return true;
            m_picture = m_blank.take();
            m_stage = Stage::days;
            return true;
        }
        const auto accent = [this](const MonthEntry& e) { return monthEntryAccent(e, m_data.courses); };
        const auto inactive = [this](const MonthEntry& e) {
            return monthEntryIsInactive(e, m_data.dimsInactiveHalfTermCourses);
        };
        QPainter p(&m_picture);
        // The time is checked only between days, so a day is never left half painted, and a turn
        // can overrun by the cost of one day. m_day remembers where the next turn goes on.
        while (m_day < m_grid.days.size() && clock.elapsed() < budgetMs) {
            // The weekday row is painted along with the first day and not again after it.
            paintMonthGridDays(p, m_grid, m_layout, m_entries, m_selected, m_today, accent, inactive, m_day == 0,
                               m_day, m_day + 1);
            ++m_day;
        }
        if (m_day < m_grid.days.size())
            return true;
        // The painter has to let go of the pixmap before it is moved into the kept picture below.
        p.end();
        // The colours may have changed meanwhile: then the picture is of no use.
        if (pictureKey(m_key.size, m_dpr, m_selected, m_today) == m_key)
            lastPainted().keep(m_key, std::move(m_contents), std::move(m_picture));
        return false;
    }

    enum class Stage { layout, clear, days };
    MonthScheduleData m_data;
    MonthlyCalendar m_grid;
    QDate m_selected;
    double m_offeredWidth;
    double m_plannerHeight;
    qreal m_dpr;
    QDate m_today;
    Stage m_stage = Stage::layout;
    QHash<QDate, QList<MonthEntry>> m_entries;
    MonthGridLayout m_layout;
    // Made in the first stage. Its size is also the size of the pixmap.
    Key m_key;
    // Describes m_entries as they were at the start, which is also what gets painted, so the two
    // always belong together.
    QString m_contents;
    BlankInSteps m_blank;
    // Belongs to this job until it is complete; a job deleted halfway leaves the last kept picture
    // untouched.
    QPixmap m_picture;
    // The next grid day to paint, and so also the number of days done.
    qsizetype m_day = 0;
};

}  // namespace

QObject* paintMonthGridAhead(MonthScheduleData data, const QDateTime& displayedMonth, const QDateTime& selectedDay,
                             double width, double plannerHeight, qreal dpr, const QDate& today)
{
    // At most one job exists: a new request deletes the one before it along with its unfinished
    // picture. The QPointer turns null when the job is deleted elsewhere, so the delete below
    // cannot hit a dead object. For the same reason, a caller should not hold the returned object
    // as a plain pointer across calls.
    static QPointer<QObject> running;
    delete running;
    running = new GridPainterAhead(std::move(data), displayedMonth, selectedDay, width, plannerHeight, dpr, today);
    return running;
}

bool monthGridIsPainted(const MonthScheduleData& data, const QDateTime& displayedMonth, const QDateTime& selectedDay,
                        double width, double plannerHeight, qreal dpr, const QDate& today)
{
    // Goes through the same helpers as the painter ahead, so the answer is yes only for a picture
    // a page of this size would take. The width is the one offered to the page, not the canvas's.
    // Asking also makes entriesOf() keep this month's entries in place of those kept before.
    const MonthlyCalendar grid(displayedMonth);
    const MonthGridLayout L = aheadLayout(grid, width, plannerHeight);
    const QDate selected = selectedDay.isValid() ? selectedDay.toLocalTime().date() : QDate();
    return lastPainted().holds(
        pictureKey(aheadSize(grid, L), dpr, selected, today),
        paintedContents(grid, L, entriesOf(data, grid), data.courses, data.dimsInactiveHalfTermCourses));
}
