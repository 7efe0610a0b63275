/*
 * Builds the calendar card as a column of switches, each bound to its own stored flag by
 * makeBoundToggleRow. The page keeps no state: the rows write and follow their flags themselves,
 * and the weekend note under the first row follows the same flag as that row. After the note, each
 * further switch comes with a divider above it.
 */
#include "settings/views/calendar_page.h"

#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/settings_kit.h"
#include "settings/views/bound_rows.h"
#include "settings/views/settings_view.h"

using platform::FontWeight;


QWidget* makeCalendarPage(const SettingsViewFields& f)
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("calendarCard"));
    QVBoxLayout* column = card->body();
    column->addWidget(makeKicker(QObject::tr("CALENDAR VIEWS")));

    column->addWidget(makeBoundToggleRow(card, QStringLiteral("weekendsInWeekRow"), QStringLiteral("calendar"), 20,
                               QObject::tr("Show weekends in Week"),
                               [](bool on) { return on ? QObject::tr("Show all 7 days") : QObject::tr("Show 5 weekdays"); },
                               f.includesWeekends));
    auto* note = new ThemedLabel(QObject::tr("Saturday and Sunday appear as additional columns in the full-week calendar."),
                                 roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true);
    note->setObjectName(QStringLiteral("weekendNote"));
    column->addWidget(note);
    // Set only after the note is in the column, because a widget shown without a parent opens as a
    // window of its own.
    note->setVisible(f.includesWeekends.value());
    // The row's own handler updates just the switch and its detail, so the note needs one too. The
    // binding is copied, since `f` is a reference that may end before the page does.
    f.includesWeekends.onChanged(note, [note, b = f.includesWeekends] { note->setVisible(b.value()); });

    // Capturing by reference is fine only because the helper is called within this function; it
    // must not be stored or connected to a signal. The order of the calls below is the order on
    // the page.
    const auto add = [&](const QString& name, const QString& symbol, const QString& title,
                         std::function<QString(bool)> detail, const platform::Binding<bool>& binding) {
        column->addWidget(new SettingsDivider);
        column->addWidget(makeBoundToggleRow(card, name, symbol, 18, title, std::move(detail), binding));
    };
    add(QStringLiteral("weekendsInAgendaRow"), QStringLiteral("list.bullet.rectangle"),
        QObject::tr("Show weekends in Agenda"),
        [](bool on) { return on ? QObject::tr("Show all 7 day tabs") : QObject::tr("Show 5 weekday tabs"); },
        f.includesWeekendsInAgenda);
    add(QStringLiteral("weekSummaryRow"), QStringLiteral("rectangle.topthird.inset.filled"),
        QObject::tr("Show weekly summary"), fixedDetail(QObject::tr("Display the date range, event count, and hours")),
        f.showsWeekSummary);
    add(QStringLiteral("currentTimeRow"), QStringLiteral("clock.fill"), QObject::tr("Show current time"),
        fixedDetail(QObject::tr("Display a live line across today")), f.displaysCurrentTimeIndicator);
    add(QStringLiteral("trimHoursRow"), QStringLiteral("arrow.down.to.line.compact"),
        QObject::tr("Trim empty calendar hours"), fixedDetail(QObject::tr("End Week about an hour after the latest event")),
        f.trimsEmptyCalendarHours);
    add(QStringLiteral("dimHalfTermRow"), QStringLiteral("calendar.badge.clock"),
        QObject::tr("Dim inactive half-term classes"), fixedDetail(QObject::tr("Gray Fall I/II classes outside their dates")),
        f.dimsInactiveHalfTermCourses);
    return card;
}
