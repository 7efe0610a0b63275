/*
 * Shows one blocked time as a title, two time pickers and a line of weekday chips, and lets the
 * user change it. The row keeps no copy of the data: it reads the value through one callback,
 * writes a changed value through another, and refresh() then copies what is stored back into the
 * widgets. Both callbacks must therefore be callable, a write must be visible to the very next
 * read, and the row must outlive the write. What a pick or a click may change is decided by helper
 * functions, so the widgets can end up showing something other than the raw input.
 */
#include "builder/views/time_exclusion_row.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include "builder/views/preferred_time_window_editor.h"
#include "builder/views/ranking_controls_logic.h"
#include "kit/controls.h"
#include "kit/themed_widgets.h"
#include "catalog/app_theme.h"
#include "platform/foundation/dates.h"
#include "platform/ui/colors.h"

using platform::FontWeight;

namespace {

// The full weekday name that a chip is announced with.
QString spokenWeekday(int weekday)
{
    // A number that maps to no Qt weekday gives an empty name instead of a wrong one.
    const auto qtDay = platform::qtDayOfWeek(weekday);
    return qtDay ? QLocale().dayName(*qtDay, QLocale::LongFormat) : QString();
}

}  // namespace

WeekdayChip::WeekdayChip(const WeekdayChipEntry& entry, QWidget* parent) : KitButton(parent), m_entry(entry)
{
    setCheckable(true);
    setText(entry.label);
    // The visible labels repeat (T twice and S twice in mondayFirstWeekdays()), so the full
    // weekday name is what tells such chips apart for a screen reader.
    setAccessibleName(spokenWeekday(entry.value));
    setFixedHeight(30);
    // Seven chips with six gaps of 5 need at least 7 × 24 + 6 × 5 = 198 pixels, plus 28 for the
    // row's side margins.
    setMinimumWidth(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    repaintOnThemeChange(this);
}

void WeekdayChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    applyDisabledLook(p, *this);
    const bool selected = isChecked();
    QColor fill = selected ? prominentFill() : AppPalette::softTint();
    p.fillPath(roundedCardPath(rect(), 9), fill);
    if (hasFocus()) {
        p.setPen(QPen(platform::withOpacity(focusRingColor(fill, AppPalette::ink()), 0.8), 1.5));
        // The ring is inset by one pixel and its radius drops from 9 to 8 to follow the card's
        // corner. A pen of 1.5 reaches 0.75 beyond its path, so the widget's edge does not clip
        // it.
        p.drawPath(roundedCardPath(QRectF(rect()).adjusted(1, 1, -1, -1), 8));
    }
    p.setFont(roundedTextFont(10, FontWeight::Bold));
    p.setPen(selected ? QColor(Qt::white) : AppPalette::secondaryInk());
    p.drawText(rect(), Qt::AlignCenter, text());
}

TimeExclusionRow::TimeExclusionRow(std::function<TimeExclusion()> exclusion,
                                   std::function<void(const TimeExclusion&)> setExclusion, std::function<void()> onDelete,
                                   QList<WeekdayChipEntry> displayedWeekdays, QWidget* parent)
    : QWidget(parent), m_exclusion(std::move(exclusion)), m_setExclusion(std::move(setExclusion)),
      m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("timeExclusionRow"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    m_symbol = new SymbolBadge(QString(), 13, &AppPalette::ink, QSize(18, 18));
    m_title = new ThemedLabel(QString(), roundedTextFont(13, FontWeight::Bold), &AppPalette::ink);
    m_title->setObjectName(QStringLiteral("exclusionTitle"));
    m_title->setWordWrap(true);  // a long name takes more lines, never more width than the row has
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    header->addWidget(m_title, 1, Qt::AlignVCenter);  // the title takes the free room (the flexible space)
    auto* remove = new CircleSymbolButton(QStringLiteral("trash.fill"), 12, &AppPalette::accent,
                                          [] { return platform::withOpacity(AppPalette::accent(), 0.1); }, 34);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setAccessibleName(tr("Delete blocked time"));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        // The delete callback may be empty, unlike the read and write callbacks, which are called
        // unchecked.
        if (m_onDelete)
            m_onDelete();
    });
    header->addWidget(remove, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // Sets both picker members, which are null until here, so it has to come before the
    // connections below.
    stack->addLayout(makeTimeRangeRow(m_start, m_end));

    auto* weekdays = new QVBoxLayout;
    weekdays->setSpacing(7);
    weekdays->addWidget(new ThemedLabel(tr("APPLIES ON"), roundedTextFont(9, FontWeight::Bold, 1.1), &AppPalette::secondaryInk));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(5);
    for (const WeekdayChipEntry& entry : displayedWeekdays) {
        auto* chip = new WeekdayChip(entry);
        chip->setObjectName(QStringLiteral("weekdayChip%1").arg(entry.value));
        connect(chip, &QAbstractButton::clicked, this, [this, chip] { toggle(chip); });
        chips->addWidget(chip, 1);
        m_chips.append(chip);
    }
    weekdays->addLayout(chips);
    stack->addLayout(weekdays);

    // Every write reads the current blocked time, changes one field and writes it all back, so
    // the identifier, the label and the other fields travel unchanged.
    connect(m_start, &CaptionedTimePicker::picked, this, [this](const QTime& time) {
        TimeExclusion current = m_exclusion();
        // The pick is settled against the stored end, and the result may differ from the time
        // picked. That is why refresh() follows the write: the picker must show the stored start.
        current.startMinutes = int(exclusionStartAfterPick(minutes(time), current.endMinutes));
        m_setExclusion(current);
        refresh();
    });
    connect(m_end, &CaptionedTimePicker::picked, this, [this](const QTime& time) {
        TimeExclusion current = m_exclusion();
        // Mirror of the start: the picked end is settled against the stored start.
        current.endMinutes = int(exclusionEndAfterPick(minutes(time), current.startMinutes));
        m_setExclusion(current);
        refresh();
    });

    // The title and symbol were built blank. This first fill needs the pickers and chips in place,
    // and it already calls the read callback from inside the constructor.
    refresh();
    repaintOnThemeChange(this);
}

QList<WeekdayChipEntry> TimeExclusionRow::mondayFirstWeekdays()
{
    return {{tr("M"), 2}, {tr("T"), 3}, {tr("W"), 4}, {tr("T"), 5}, {tr("F"), 6}, {tr("S"), 7}, {tr("S"), 1}};
}

qint64 TimeExclusionRow::minutes(const QTime& time)
{
    return minutesFromTime(time);
}

void TimeExclusionRow::refresh()
{
    const TimeExclusion current = m_exclusion();
    m_title->setText(exclusionRowTitle(current.label));
    m_symbol->setSymbol(exclusionRowSymbol(current.label));
    m_start->showTime(pickerTime(current.startMinutes));
    m_end->showTime(pickerTime(current.endMinutes));
    for (WeekdayChip* chip : m_chips) {
        // setChecked() does not emit clicked(), so refreshing the chips never leads back into
        // toggle().
        chip->setChecked(current.weekdays.contains(chip->entry().value));
        chip->update();
    }
}

void TimeExclusionRow::toggle(WeekdayChip* chip)
{
    // A click has already flipped the check state; the state it was drawn with is the other one.
    const bool wasSelected = !chip->isChecked();
    TimeExclusion current = m_exclusion();
    // An empty result means the change is refused: nothing is written, and refresh() below puts
    // the chip back to its stored state, undoing the flip made by the click.
    if (const auto next = toggledWeekdays(current.weekdays, chip->entry().value, wasSelected)) {
        current.weekdays = *next;
        m_setExclusion(current);
    }
    refresh();
}

void TimeExclusionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedCardPath(rect(), 18), AppPalette::canvas());
}
