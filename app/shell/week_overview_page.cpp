/*
 * Builds the full-week page: a heading, the week grid, a chip for blocked times and a legend of
 * course colours. The constructor lays out the fixed parts, and refresh() then reads settings and
 * planner state and brings everything up to date, so it is the one entry for changes. It makes a
 * new grid when the identity string differs and otherwise feeds new inputs to the present one. The
 * legend is remade only when the list of course ids differs, and it is laid out again when the
 * width calls for another number of columns.
 */
#include "shell/week_overview_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "calendar/views/week_grid.h"
#include "catalog/app_theme.h"
#include "catalog/course.h"
#include "catalog/time_exclusion.h"
#include "kit/focus_order.h"
#include "kit/painting.h"
#include "kit/planner_layout.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "shell/planner_controller.h"
#include "shell/planner_home.h"

using platform::FontWeight;

// Equal strings mean that the present grid can stay. With the first two flags on, the rest off,
// the text X and version 7, the result is true-true-false-false-false-X-7. Events, days and
// courses are not part of it; they reach a standing grid through its inputs.
QString weekGridIdentity(bool includesWeekends, bool displaysBlockedTimes, bool displaysCurrentTime, bool dims,
                         bool trims, const QString& exclusionsText, const QString& todoItemsVersion)
{
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{flag(includesWeekends), flag(displaysBlockedTimes), flag(displaysCurrentTime), flag(dims),
                       flag(trims), exclusionsText, todoItemsVersion}
        .join(u'-');
}

namespace {

// "Blocked time" with its symbol, in the accent on the accent at 10 %: a legend, no action.
class BlockedTimeChip : public QWidget {
public:
    BlockedTimeChip()
    {
        setObjectName(QStringLiteral("blockedTimeChip"));
        // The text is painted and not held by a label, so a screen reader needs it as the name.
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override
    {
        // The width is the text plus a symbol of 13, a gap of 5 and a padding of 11 on each side.
        // Text 70 wide gives 110: paintEvent starts it at 29, it ends at 99, and 11 remain.
        // Changing one place means changing the other.
        const QFontMetricsF fm(font11());
        return QSize(int(std::ceil(fm.horizontalAdvance(text()) + 13 + 5 + 22)), int(std::ceil(fm.height() + 14)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppPalette::accent();
        paintCapsule(p, rect(), platform::withOpacity(accent, 0.1));
        paintSymbol(p, QStringLiteral("clock.badge.xmark"), QRectF(11, 0, 13, height()), symbolPointsBesideText(11), accent);
        p.setFont(font11());
        p.setPen(accent);
        p.drawText(QRectF(11 + 13 + 5, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    // Measuring and painting share this font, so the text fits the size that was worked out for
    // it.
    static QFont font11() { return roundedTextFont(11, FontWeight::Bold); }
    static QString text() { return QObject::tr("Blocked time"); }
};

// A 7-point circle in a course's colour.
class ColorDot : public QWidget {
public:
    explicit ColorDot(CourseAccent accent) : m_accent(accent) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(courseAccentColor(m_accent));
        p.drawEllipse(QRectF(rect()));
    }

private:
    CourseAccent m_accent;
};

// A course's colour dot and code.
QWidget* legendItem(const Course& course)
{
    // Made without a parent; layoutLegend gives it one by adding it to the legend's grid.
    auto* item = new QWidget;
    // Named by the course's id, while the label shows its code.
    item->setObjectName(QStringLiteral("legend:") + course.id());
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new ColorDot(course.accent));
    row->addWidget(new ThemedLabel(course.code, roundedTextFont(10, FontWeight::Semibold), &AppPalette::secondaryInk));
    return item;
}

}  // namespace

WeekOverviewPage::WeekOverviewPage(PlannerController& planner, QWidget* parent) : QWidget(parent), m_planner(planner)
{
    setObjectName(QStringLiteral("weekOverviewPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(new ThemedLabel(tr("Full week"), roundedTextFont(26, FontWeight::Bold), &AppPalette::ink));
    m_subtitle = new ThemedLabel(QString(), roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk);
    m_subtitle->setObjectName(QStringLiteral("weekSubtitle"));
    header->addWidget(m_subtitle);
    m_column->addLayout(header);
    m_chip = new BlockedTimeChip;
    m_column->addWidget(m_chip, 0, Qt::AlignLeft);
    m_legend = new QWidget;
    m_legend->setObjectName(QStringLiteral("courseLegend"));
    m_legendGrid = new QGridLayout(m_legend);
    m_legendGrid->setContentsMargins(0, 0, 0, 0);
    m_legendGrid->setHorizontalSpacing(10);
    m_legendGrid->setVerticalSpacing(8);
    m_column->addWidget(m_legend);
    // Comes last, because it fills the subtitle, chip and legend made above and inserts the grid
    // into their column.
    refresh();
}

QStringList WeekOverviewPage::legendCodes() const
{
    // These are the ids of the selected courses in order, as refresh() stored them, not the codes
    // painted in the legend.
    return m_legendCodes;
}

namespace {

// What the grid shows, as the stored settings and the planner's week give it.
WeekGridInputs gridInputs(PlannerController& planner)
{
    using namespace PlannerSettings;
    platform::UserDefaults& store = planner.store();
    const QTimeZone zone = planner.zone();
    WeekGridInputs inputs;
    // Each moment is moved into the planner's zone before its date is taken. Midnight at UTC+2 is
    // 22:00 of the day before in UTC, so skipping this step could name the wrong day.
    for (const QDateTime& day : planner.fullWeekDays())
        inputs.days.append(day.toTimeZone(zone).date());
    inputs.events = planner.state().events;
    inputs.todoItems = planner.weeklyScheduledTodoItems();
    inputs.courses = planner.selectedCourses();
    // With blocked times turned off the grid gets an empty list, so it needs no flag of its own
    // for them.
    inputs.timeExclusions = read(store, displayBlockedTimes) ? TimeExclusion::decode(read(store, classTimeExclusions))
                                                              : QList<TimeExclusion>{};
    inputs.showsCurrentTimeIndicator = read(store, displayCurrentTimeIndicator);
    inputs.dimsInactiveHalfTermCourses = read(store, dimInactiveHalfTermCourses);
    inputs.trimsEmptyHours = read(store, trimEmptyCalendarHours);
    inputs.highlightedLowRatedCourseIDs = lowRatedCourseIDs(planner);
    return inputs;
}

}  // namespace

// Uses the same gridInputs as refresh(), so that what is painted ahead matches what the page will
// ask for. It works from its arguments alone and touches no member of a page.
void WeekOverviewPage::paintAhead(PlannerController& planner, const QWidget* column, double width)
{
    // The page's grid spans the column; the planner's clock gives today, as the grid's does.
    paintWeekGridAhead(gridInputs(planner), width, plannerLayout(column).width, column->devicePixelRatioF(),
                       planner.clock().now().toLocalTime().date());
}

void WeekOverviewPage::refresh()
{
    using namespace PlannerSettings;
    platform::UserDefaults& store = m_planner.store();
    const bool weekends = read(store, includeWeekendsInFullWeek);
    const bool blocked = read(store, displayBlockedTimes);
    const bool now = read(store, displayCurrentTimeIndicator);
    const bool dims = read(store, dimInactiveHalfTermCourses);
    const bool trims = read(store, trimEmptyCalendarHours);
    const QString exclusionsText = read(store, classTimeExclusions);
    // The stored tasks' revision stands for their text: it changes exactly when the text does.
    const QString todosVersion = QString::number(m_planner.todoItemsRevision());
    // The subtitle follows the weekend setting alone and is set on each refresh, whether or not
    // the grid is replaced.
    m_subtitle->setText(weekends ? tr("All seven days, side by side") : tr("Monday through Friday"));

    const QList<TimeExclusion> exclusions = TimeExclusion::decode(exclusionsText);
    const WeekGridInputs inputs = gridInputs(m_planner);

    const QString identity = weekGridIdentity(weekends, blocked, now, dims, trims, exclusionsText, todosVersion);
    // The first call finds no grid and always makes one.
    if (!m_grid || identity != m_identity) {
        m_identity = identity;
        // Deletion is put off because a refresh may be set off by one of the grid's own callbacks,
        // which must return before the grid goes.
        if (m_grid) {
            m_column->removeWidget(m_grid);
            m_grid->hide();
            m_grid->deleteLater();
        }
        // The callbacks capture the planner and not the page, so the planner must outlive the
        // grid.
        PlannerController* planner = &m_planner;
        m_grid = new WeekGrid(
            inputs, [planner](const ScheduleEvent& e) { planner->showCourseDetails(e); },
            [planner](const TodoItem& t) {
                planner->mutate(PlannerAnimation::none, [t](PlannerState& s) { s.editingCalendarTodo = t; });
            },
            planner->clock());
        m_grid->setObjectName(QStringLiteral("weekGrid"));
        // Index 0 is the header, so the grid goes directly beneath it, above the chip and the
        // legend.
        m_column->insertWidget(1, m_grid);
        // Made anew, the grid would come after the legend beneath it, to Tab and to a screen reader.
        FocusOrder::orderAsLaidOut(this);
    } else {
        m_grid->setInputs(inputs);
    }
    // Set for a new grid and a standing one alike, since the layout's width is not part of the
    // identity.
    m_grid->setPlannerWidth(plannerLayout(this).width);
    // The chip explains something visible, so it needs both the setting and at least one
    // exclusion.
    m_chip->setVisible(blocked && !exclusions.isEmpty());

    QStringList codes;
    const QList<Course> courses = m_planner.selectedCourses();
    for (const Course& course : courses)
        codes.append(course.id());
    if (codes != m_legendCodes) {
        m_legendCodes = codes;
        // Deleting a widget also takes it out of its layout, so the legend's grid holds no trace
        // of the old items.
        for (QWidget* item : std::as_const(m_legendItems))
            delete item;
        m_legendItems.clear();
        for (const Course& course : courses)
            m_legendItems.append(legendItem(course));
        // The number of columns is at least 1, so 0 matches no width and gets the new items past
        // the early return in layoutLegend.
        m_legendColumns = 0;
        layoutLegend();
    }
}

void WeekOverviewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLegend();
}

void WeekOverviewPage::layoutLegend()
{
    // Adaptive columns of at least 68 points, 10 apart, stretched over the full width.
    const int columns = std::max(1, (width() + 10) / (68 + 10));
    // A row of n columns has n - 1 gaps, which is why 10 is added to the width first. A width of
    // 390 gives 400 / 78 = 5 columns, which need 380; a sixth would need 458. A resize that leaves
    // the count unchanged stops here.
    if (columns == m_legendColumns && !m_legendItems.isEmpty())
        return;
    m_legendColumns = columns;
    // Takes the items out of their cells without deleting them, so that each can be placed anew.
    for (QWidget* item : std::as_const(m_legendItems))
        m_legendGrid->removeWidget(item);
    // Fills row by row: with 5 columns, item 7 goes to row 1, column 2, both counted from 0.
    for (qsizetype i = 0; i < m_legendItems.size(); ++i)
        m_legendGrid->addWidget(m_legendItems[i], int(i / columns), int(i % columns), Qt::AlignCenter);
    for (int c = 0; c < columns; ++c)
        m_legendGrid->setColumnStretch(c, 1);
}
