/*
 * Shows a title and a date chip as one button and lets the user choose a day in a popup calendar
 * built anew at each opening. The popup and its calendar are held in QPointers, which double as
 * the record of whether one is open. A day chosen there comes back through pick(), which closes
 * the popup, stores the day with setDate() and then emits picked; setDate() alone emits nothing. A
 * theme change repaints the button and recolours a calendar that is open.
 */
#include "kit/date_picker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "kit/live_status.h"
#include "platform/foundation/formats.h"
#include "platform/ui/colors.h"
#include "platform/ui/symbols.h"

using platform::FontWeight;

namespace {

// The size hint and the painting both use these values, so a change here moves both together.
constexpr int kTitleGap = 8;
constexpr QMargins kChipPadding(10, 7, 10, 7);
constexpr double kChipCorner = 9;

// The calendar's window: a card-coloured popup that closes on a click outside or Escape. It is
// opaque with square corners: without a compositor a translucent window shows black corners.
class CalendarPopup : public QWidget {
public:
    // Closing also destroys the calendar inside, and that destruction is what sets the picker's
    // QPointers to null.
    explicit CalendarPopup(QWidget* parent) : QWidget(parent, Qt::Popup) { setAttribute(Qt::WA_DeleteOnClose); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppPalette::card());
        p.setPen(QPen(cardOutlineColor(), 1));
        // Half a pixel inward centres the one-pixel pen on the outermost pixels, so the outline is
        // neither blurred nor cut off.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}  // namespace

CompactDatePicker::CompactDatePicker(const QString& title, QWidget* parent) : KitButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setFont(roundedTextFont(12, FontWeight::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &CompactDatePicker::openCalendar);
    onThemeChange(this, [this] {
        update();
        applyCalendarColors();
    });
}

QString CompactDatePicker::dateText(const QDate& date, const QLocale& locale)
{
    // An invalid date gives empty text, which leaves a chip of padding only.
    return date.isValid() ? platform::skeletonText(date, QStringLiteral("yMMMd"), locale) : QString();
}

void CompactDatePicker::setDate(const QDate& date)
{
    if (date == m_date)
        return;
    m_date = date;
    setAccessibleDescription(dateText(date));
    // The chip is as wide as its date text, so a new day can change the size hint and the layout
    // has to ask again.
    updateGeometry();
    update();
}

void CompactDatePicker::pick(const QDate& date)
{
    // Closing comes before the checks, so picking the day already shown still dismisses the
    // calendar. Deletion on close is deferred, which lets the calendar signal that led here return
    // normally.
    if (m_popup)
        m_popup->close();
    // This also keeps a click followed by an activation of the same day from being reported twice.
    if (!date.isValid() || date == m_date)
        return;
    // The day is stored before the signal, so a receiver that calls date() gets the new one.
    setDate(date);
    emit picked(date);
}

void CompactDatePicker::openCalendar()
{
    if (m_popup)
        return;
    auto* popup = new CalendarPopup(this);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setFirstDayOfWeek(kFirstDayOfWeek);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setGridVisible(false);
    calendar->setFont(roundedTextFont(13, FontWeight::Medium));
    // Without a valid date the calendar starts on today; this selection alone does not change
    // m_date or emit picked.
    calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    layout->addWidget(calendar);
    // Both pointers must be set before the call below, since applyCalendarColors returns at once
    // while m_calendar is null.
    m_popup = popup;
    m_calendar = calendar;
    applyCalendarColors();
    // clicked: a mouse pick; activated: Return or a double click.
    connect(calendar, &QCalendarWidget::clicked, this, &CompactDatePicker::pick);
    connect(calendar, &QCalendarWidget::activated, this, &CompactDatePicker::pick);
    // The grid's cells read as bare day numbers under their column: each day the arrows reach
    // is said in full.
    const auto sayDay = [popup, calendar] { announce(popup, QLocale().toString(calendar->selectedDate(), QLocale::LongFormat)); };
    // With the popup as the context object, the connection ends when the popup is destroyed, and
    // the captured pointers are not used after that.
    connect(calendar, &QCalendarWidget::selectionChanged, popup, sayDay);

    // The size must be settled before the placement below, which reads the popup's width and
    // height.
    popup->adjustSize();
    // Right edges line up, four pixels below the button: a popup 250 wide under a button 150 wide
    // starts at local x = -100.
    QPoint at = mapToGlobal(QPoint(width() - popup->width(), height() + 4));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs an upper bound no smaller than the lower one; the inner max ensures
        // that, and a popup wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        // Where the popup would pass the bottom of the screen it goes above the button, with the
        // same four-pixel gap.
        if (at.y() + popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height() - 4);
    }
    popup->move(at);
    popup->show();
    calendar->setFocus();
    // The starting day was selected before selectionChanged was connected, so it has to be
    // announced by hand.
    sayDay();
}

void CompactDatePicker::applyCalendarColors()
{
    // Theme changes also arrive while no calendar is open.
    if (!m_calendar)
        return;
    QPalette p = m_calendar->palette();
    // Both groups get the same colours, so the calendar looks the same whether or not its window
    // is active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, AppPalette::card());
        p.setColor(group, QPalette::Base, AppPalette::card());
        p.setColor(group, QPalette::AlternateBase, AppPalette::card());
        p.setColor(group, QPalette::Button, AppPalette::card());
        p.setColor(group, QPalette::WindowText, AppPalette::ink());
        p.setColor(group, QPalette::Text, AppPalette::ink());
        p.setColor(group, QPalette::ButtonText, AppPalette::ink());
        p.setColor(group, QPalette::Highlight, prominentFill());
        p.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
    }
    // QCalendarWidget draws the days of the neighbouring months in the disabled text colour.
    p.setColor(QPalette::Disabled, QPalette::Text, AppPalette::secondaryInk());
    m_calendar->setPalette(p);
    // The month bar on the card like the rest, its arrows as the app's chevrons.
    if (auto* bar = m_calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        // Qt paints this bar with the highlight roles. A palette of its own puts the bar on the
        // card colour while the selected day in the grid keeps the prominent fill.
        QPalette barPalette = p;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            barPalette.setColor(group, QPalette::Highlight, AppPalette::card());
            barPalette.setColor(group, QPalette::HighlightedText, AppPalette::ink());
        }
        bar->setPalette(barPalette);
    }
    // These are object names from inside Qt's calendar; a button not found under its name is
    // skipped and keeps its stock icon.
    const std::pair<const char*, const char*> arrows[] = {{"qt_calendar_prevmonth", "chevron.left"},
                                                          {"qt_calendar_nextmonth", "chevron.right"}};
    for (const auto& [name, symbol] : arrows)
        if (auto* arrow = m_calendar->findChild<QToolButton*>(QLatin1String(name)))
            arrow->setIcon(platform::symbolIcon(QLatin1String(symbol), AppPalette::ink(), 16));
    // Weekends in ink like the other days (the stock calendar draws them red).
    QTextCharFormat days;
    days.setForeground(AppPalette::ink());
    m_calendar->setWeekdayTextFormat(Qt::Saturday, days);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, days);
    QTextCharFormat header;
    header.setForeground(AppPalette::secondaryInk());
    m_calendar->setHeaderTextFormat(header);
    // The popup paints its own background and outline from the theme, so changing the calendar's
    // palette does not refresh it.
    if (m_popup)
        m_popup->update();
}

QRectF CompactDatePicker::chipRect() const
{
    const QFontMetrics metrics(font());
    // Must match the chip part of sizeHint(). A date text 70 wide gives 70 + 2 + 10 + 10 = 92, so
    // in a widget 150 wide the chip starts at 58; spare width falls between title and chip.
    const int chipWidth = metrics.horizontalAdvance(dateText(m_date)) + 2 + kChipPadding.left() + kChipPadding.right();
    return QRectF(width() - chipWidth, 0, chipWidth, height());
}

QSize CompactDatePicker::sizeHint() const
{
    const QFontMetrics metrics(font());
    // An empty title takes neither width nor gap. A title 22 wide adds 22 + 1 + 8 = 31 to the
    // chip.
    const int title = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + 1 + kTitleGap;
    const int chip = metrics.horizontalAdvance(dateText(m_date)) + 2 + kChipPadding.left() + kChipPadding.right();
    return {title + chip, metrics.height() + kChipPadding.top() + kChipPadding.bottom()};
}

void CompactDatePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(painter, *this);
    const QRectF chip = chipRect();
    painter.setFont(font());
    painter.setPen(AppPalette::ink());
    // The title's room is held at zero or more when the widget is too narrow for chip and gap.
    painter.drawText(QRectF(0, 0, std::max(0.0, chip.left() - kTitleGap), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    QColor fill = AppPalette::softTint();
    // The stronger fill stays for as long as the popup exists, not just while the button is held
    // down.
    if (isDown() || m_popup)
        fill = platform::withOpacity(AppPalette::accent(), 0.16);
    paintRoundedFill(painter, chip, kChipCorner, fill);
    painter.drawText(chip.marginsRemoved(QMarginsF(kChipPadding)), Qt::AlignCenter, dateText(m_date));
    if (hasFocus()) {
        painter.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5));
        // Insetting by half the pen's width keeps the ring inside the chip, and taking the same
        // 0.75 off the radius keeps the corners parallel.
        painter.drawPath(roundedCardPath(chip.adjusted(0.75, 0.75, -0.75, -0.75), kChipCorner - 0.75));
    }
}

void CompactDatePicker::keyPressEvent(QKeyEvent* event)
{
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                       || (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier));
    if (opens) {
        openCalendar();
        return;
    }
    // Other keys, a plain Down among them, get the base button's handling.
    KitButton::keyPressEvent(event);
}
