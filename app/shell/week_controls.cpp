/*
 * Builds and paints the controls for stepping between two weeks and choosing a day. Values flow in
 * through setters, and the user's choices flow out through the callbacks given to the
 * constructors; a click on a week button or a day changes no shown value by itself, so the owner
 * must answer it with new values. The summary card and the compact row embed the same pair of week
 * buttons and pass their callback on to it. The day picker owns its cells, reuses them while the
 * dates stay the same, and filters their key presses to move the keyboard along the row.
 */
#include "shell/week_controls.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "kit/focus_order.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "shell/planner_texts.h"

using platform::FontWeight;

// WeekNavigationButton

WeekNavigationButton::WeekNavigationButton(const QString& symbol, const QString& accessibilityLabel, QWidget* parent)
    : KitButton(parent), m_symbol(symbol)
{
    // The button shows a symbol and no text, so the label is its name for a screen reader and its
    // tooltip.
    setAccessibleName(accessibilityLabel);
    setToolTip(accessibilityLabel);
    // The same size as sizeHint() gives; the focus ring's radius in paintEvent is fitted to it
    // too.
    setFixedSize(34, 30);
    // Tab reaches the button, but a click does not take the keyboard from where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

void WeekNavigationButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Colours are read from the palette at each paint, so the repaint asked for in the constructor
    // is enough to follow a theme change.
    const QColor fill = AppPalette::softTint();
    paintCapsule(p, rect(), isDown() ? platform::blend(fill, AppPalette::ink(), 0.1) : fill);
    const QColor color = isEnabled() ? AppPalette::ink() : platform::withOpacity(AppPalette::secondaryInk(), 0.35);
    paintSymbol(p, m_symbol, rect(), symbolPointsBesideText(13), color);
    if (hasFocus()) {
        p.setPen(QPen(AppPalette::accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 on each side, the 34 by 30 button leaves a ring 28 high, and a radius of 14
        // is half of that, which makes its ends round.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
}

// WeekNavigationButtons

WeekNavigationButtons::WeekNavigationButtons(std::function<void(int)> onStep, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_previous = new WeekNavigationButton(QStringLiteral("chevron.left"), tr("View this week's schedule"));
    m_previous->setObjectName(QStringLiteral("previousWeekButton"));
    m_next = new WeekNavigationButton(QStringLiteral("chevron.right"), tr("View next week's schedule"));
    m_next->setObjectName(QStringLiteral("nextWeekButton"));
    // Each button holds its own copy of onStep and reports a direction: -1 for back, 1 for ahead.
    // The callback is called without a check, so it must hold a function.
    connect(m_previous, &QAbstractButton::clicked, this, [onStep] { onStep(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [onStep] { onStep(1); });
    row->addWidget(m_previous);
    row->addWidget(m_next);
    // Starts on the current week, with the next button enabled, until the owner says otherwise.
    setIsCurrentWeek(true);
}

void WeekNavigationButtons::setIsCurrentWeek(bool isCurrentWeek)
{
    m_previous->setEnabled(!isCurrentWeek);
    m_next->setEnabled(isCurrentWeek);
}

// WeekSummaryCard

WeekSummaryCard::WeekSummaryCard(std::function<void(int)> onStep, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weekSummaryCard"));
    auto* stack = new QVBoxLayout(this);
    // The card's 18 inside, plus room below for its shadow (radius 22, 10 down) painted here;
    // at the sides the card keeps the column's edges like the rows around it.
    stack->setContentsMargins(18, 18 + 4, 18, 18 + 22);
    stack->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    // The colours are handed over as functions and not as values, so none is fixed at this moment.
    top->addWidget(new SymbolBadge(QStringLiteral("calendar"), symbolPointsBesideText(25), &AppPalette::ink, QSize(62, 62),
                                   SymbolBadge::Shape::Circle, &AppPalette::supporting));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = new ThemedLabel(QString(), roundedTextFont(19, FontWeight::Bold), &AppPalette::ink);
    m_title->setObjectName(QStringLiteral("weekRangeTitle"));
    m_line = new ThemedLabel(QString(), roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk, true);
    m_line->setObjectName(QStringLiteral("weekSummaryLine"));
    // The equal stretches above and below centre the two lines beside the badge, whichever of the
    // two is taller.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    stack->addLayout(top);
    stack->addWidget(new Rule([] { return platform::withOpacity(cardOutlineColor(), 0.7); }));

    auto* bottom = new QHBoxLayout;
    m_state = new ThemedLabel(QString(), roundedTextFont(13, FontWeight::Bold), &AppPalette::secondaryInk);
    // CompactWeekNavigation gives its title the same object name, so a search by this name should
    // start from the card or the row itself.
    m_state->setObjectName(QStringLiteral("weekStateTitle"));
    bottom->addWidget(m_state);
    bottom->addStretch(1);
    m_buttons = new WeekNavigationButtons(std::move(onStep));
    bottom->addWidget(m_buttons);
    stack->addLayout(bottom);
    repaintOnThemeChange(this);
}

// The state title and the buttons take the same flag in one call, so the text cannot name one week
// while the buttons offer the steps of the other.
void WeekSummaryCard::setValues(const WeekSummaryValues& values)
{
    m_title->setText(weekRangeTitle(values.weekStart));
    m_line->setText(weekSummaryLine(values.count, values.minutes));
    m_state->setText(weekStateTitle(values.isCurrentWeek));
    m_buttons->setIsCurrentWeek(values.isCurrentWeek);
}

QString WeekSummaryCard::title() const
{
    return m_title->text();
}

QString WeekSummaryCard::line() const
{
    return m_line->text();
}

void WeekSummaryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // These insets must match the constructor's margins. In a widget 200 high the card spans 4 to
    // 178 and the content 22 to 160, which leaves 18 inside the card at both ends.
    const QRectF card = QRectF(rect()).adjusted(0, 4, 0, -22);
    paintCardBackground(p, card, 24, AppPalette::card(), CardShadow{platform::grey(0, 0.055), 22, QPointF(0, 10)});
    p.setPen(QPen(cardOutlineColor(), 1));
    p.setBrush(Qt::NoBrush);
    const QPainterPath outline = roundedCardPath(card.adjusted(0.5, 0.5, -0.5, -0.5), 24);
    paintInRowBands(p, card, 24, true, [&](QPainter& q) { q.drawPath(outline); });
}

// CompactWeekNavigation

CompactWeekNavigation::CompactWeekNavigation(std::function<void(int)> onStep, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compactWeekNavigation"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new SymbolBadge(QStringLiteral("calendar"), symbolPointsBesideText(13), &AppPalette::secondaryInk));
    m_title = new ThemedLabel(QString(), roundedTextFont(13, FontWeight::Bold), &AppPalette::secondaryInk);
    m_title->setObjectName(QStringLiteral("weekStateTitle"));
    row->addWidget(m_title);
    row->addStretch(1);
    m_buttons = new WeekNavigationButtons(std::move(onStep));
    row->addWidget(m_buttons);
}

// The title is empty until the first call, while the buttons already stand at the current week.
void CompactWeekNavigation::setIsCurrentWeek(bool isCurrentWeek)
{
    m_title->setText(weekStateTitle(isCurrentWeek));
    m_buttons->setIsCurrentWeek(isCurrentWeek);
}

QString CompactWeekNavigation::title() const
{
    return m_title->text();
}

// DayCell

DayCell::DayCell(const DayCellValues& values, QWidget* parent) : KitButton(parent)
{
    // One day of the week is chosen: a radio button whose checked (and selected) state is it.
    setCheckable(true);
    setAccessibleRole(QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    // The cells share the row's width, but their height is the one sizeHint() works out.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValues(values);
    repaintOnThemeChange(this);
}

void DayCell::setValues(const DayCellValues& values)
{
    // Name, description, checked state, focus policy and painting all derive from these values, so
    // a change has to come through here to keep them in step.
    m_values = values;
    setAccessibleName(QLocale().toString(values.date, QLocale::LongFormat));
    setAccessibleDescription(dayEventsAccessibilityValue(values.count));
    setChecked(values.isSelected);
    // The chosen day alone takes Tab (DayPicker); the arrows reach the others.
    setFocusPolicy(values.isSelected ? Qt::TabFocus : Qt::NoFocus);
    update();
}

QSize DayCell::sizeHint() const
{
    const double h = QFontMetricsF(roundedTextFont(12, FontWeight::Bold)).height()
                     + QFontMetricsF(roundedTextFont(17, FontWeight::Bold)).height() + 4 + 2 * 7 + 2 * 12;
    return QSize(44, int(std::ceil(h)));
}

QSize DayCell::minimumSizeHint() const
{
    // A narrow window may squeeze the width, but the height stays whole, or the dots would be cut
    // off.
    return QSize(30, sizeHint().height());
}

void DayCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The look follows the stored value and not isChecked(), so it changes when setValues brings a
    // new choice.
    const bool selected = m_values.isSelected;
    if (selected)
        p.fillPath(roundedCardPath(rect(), 17), prominentFill());
    const QFont weekdayFont = roundedTextFont(12, FontWeight::Bold);
    const QFont dayFont = roundedTextFont(17, FontWeight::Bold);
    const double wh = QFontMetricsF(weekdayFont).height();
    const double dh = QFontMetricsF(dayFont).height();
    double y = 12;
    p.setFont(weekdayFont);
    p.setPen(selected ? platform::grey(1, 0.72) : AppPalette::secondaryInk());
    const QString narrow = QLocale().dayName(m_values.date.dayOfWeek(), QLocale::NarrowFormat);
    p.drawText(QRectF(0, y, width(), wh), Qt::AlignCenter, narrow);
    y += wh + 7;
    p.setFont(dayFont);
    p.setPen(selected ? QColor(Qt::white) : AppPalette::ink());
    p.drawText(QRectF(0, y, width(), dh), Qt::AlignCenter, QLocale().toString(m_values.date.day()));
    y += dh + 7;
    // More than three events still show three dots; the full count is in the accessible
    // description.
    const int dots = int(std::min<qint64>(m_values.count, 3));
    // Dots are 3.5 wide with gaps of 2, hence the step of 5.5 below. Three take 14.5, so in a cell
    // 44 wide they start at 14.75, 20.25 and 25.75. Without dots, max() keeps the gaps from going
    // negative.
    const double dotsWidth = dots * 3.5 + std::max(0, dots - 1) * 2;
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? AppPalette::supporting() : AppPalette::accent());
    for (int i = 0; i < dots; ++i)
        p.drawEllipse(QRectF((width() - dotsWidth) / 2 + i * 5.5, y + 0.25, 3.5, 3.5));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(focusRingColor(selected ? prominentFill() : QColor(Qt::transparent), Qt::white), 2));
        // The radius shrinks by the same 1.5 as the rectangle, from 17 to 15.5, so the ring runs
        // parallel to the cell's edge.
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 15.5));
    }
}

// DayPicker

DayPicker::DayPicker(std::function<void(const QDate&)> onSelect, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("dayPicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void DayPicker::setDays(const QList<DayCellValues>& days)
{
    bool sameDates = days.size() == m_days.size();
    // Two questions are answered in one pass: whether the dates match, so that cells can be
    // reused, and whether nothing at all differs. Lists of unequal length fail both at once, and
    // the loop ends at the first differing date.
    bool same = sameDates;
    for (qsizetype i = 0; i < days.size() && sameDates; ++i) {
        sameDates = days[i].date == m_days[i].date;
        same = same && sameDates && days[i].isSelected == m_days[i].isSelected && days[i].count == m_days[i].count;
    }
    if (same)
        return;
    m_days = days;
    // The same days: each cell keeps its place and the keyboard stays where it is (a cell made
    // anew under the focus would hand it to whatever Qt finds next in the window).
    if (sameDates) {
        for (qsizetype i = 0; i < days.size(); ++i)
            m_cells[i]->setValues(days[i]);
        // setValues has just taken Tab from each cell that is not selected, so the fallback stop
        // must be set again.
        keepATabStop();
        return;
    }
    // Noted before anything is built or hidden, since hiding a focused cell moves the focus.
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && isAncestorOf(focus);
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The member is emptied first, so that keepATabStop and eventFilter deal with the new cells
    // alone while the old ones still exist.
    const QList<DayCell*> old = std::exchange(m_cells, {});
    for (const DayCellValues& day : days) {
        auto* cell = new DayCell(day, this);
        cell->setObjectName(QStringLiteral("dayCell") + day.date.toString(Qt::ISODate));
        cell->installEventFilter(this);
        // The date can be captured for the cell's whole life, because cells are updated in place
        // only when their dates are unchanged.
        const QDate date = day.date;
        connect(cell, &QAbstractButton::clicked, this, [this, date] {
            if (m_onSelect)
                m_onSelect(date);
        });
        row->addWidget(cell, 1);
        // Shown in this turn, so that the keyboard can be put on it now (a page key to the Agenda).
        showInParent(cell);
        m_cells.append(cell);
    }
    // Other days (a week step): the keyboard goes to the day that takes Tab among the new ones
    // before the old cells go.
    if (QWidget* stop = keepATabStop(); hadFocus && stop)
        FocusOrder::place(stop);
    // Hidden at once but deleted later: this call may come from a click on one of these very
    // cells, whose handler must still return into a living object.
    for (DayCell* cell : old) {
        row->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
}

QWidget* DayPicker::keepATabStop()
{
    // With no day of the row chosen, the first takes Tab, or Tab would pass the row by.
    for (DayCell* cell : std::as_const(m_cells))
        if (cell->values().isSelected)
            return cell;
    if (m_cells.isEmpty())
        return nullptr;
    // A selected cell already has this policy from setValues. The change lasts until the next
    // setValues on the cell, and an empty row has no stop at all.
    m_cells.first()->setFocusPolicy(Qt::TabFocus);
    return m_cells.first();
}

bool DayPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The filter is installed on day cells only, which makes the cast valid. An old cell
        // waiting for deletion is no longer in the list and gives -1.
        const qsizetype at = m_cells.indexOf(static_cast<DayCell*>(watched));
        // In a right-to-left layout the days run from the right, so Right leads to the day before
        // and Left to the day after.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        int step = 0;
        if (key->key() == Qt::Key_Up || key->key() == (rightToLeft ? Qt::Key_Right : Qt::Key_Left))
            step = -1;
        else if (key->key() == Qt::Key_Down || key->key() == (rightToLeft ? Qt::Key_Left : Qt::Key_Right))
            step = 1;
        // Arrow keys may carry the keypad modifier, which is therefore ignored; with Shift, Ctrl
        // or Alt the key goes on to the cell. Beyond either end value() gives null, as for index 7
        // of seven days, and the focus stays. Only the focus moves, not the choice.
        if (at >= 0 && step != 0 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The first and the last day keep the keyboard, as the ends of a group of choices do.
            if (DayCell* next = m_cells.value(at + step))
                next->setFocus(Qt::OtherFocusReason);
            // Taken even at the ends, so that the button's own arrow handling does not move the
            // focus elsewhere.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DayPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One path for every band, which converts it once.
    const QPainterPath panel = roundedCardPath(rect(), 21);
    // Painted beneath the cells, since a widget's children are painted after it.
    paintInRowBands(p, rect(), 21, false, [&](QPainter& q) { q.fillPath(panel, AppPalette::softTint()); });
}
