#include "settings/views/calendar_page.h"

#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/settings_kit.h"
#include "settings/views/settings_view.h"

using platform::FontWeight;

namespace {

// A switch row over a stored flag: writes at once, and follows the flag when it changes
// elsewhere. `detail` gives the row's detail for the current value.
ToggleRow* boundRow(QWidget* owner, const QString& name, const QString& symbol, double points, const QString& title,
                    std::function<QString(bool)> detail, const platform::Binding<bool>& binding)
{
    const bool on = binding.value();
    auto* row = new ToggleRow(title, detail(on), on, symbol, points);
    row->setObjectName(name);
    QObject::connect(row, &ToggleRow::toggled, row, [binding](bool value) { binding.set(value); });
    binding.onChanged(owner, [row, binding, detail] {
        const bool value = binding.value();
        row->showChecked(value);
        row->setDetail(detail(value));
    });
    return row;
}

std::function<QString(bool)> fixed(const QString& text)
{
    return [text](bool) { return text; };
}

}  // namespace

QWidget* makeCalendarPage(const SettingsViewFields& f)
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("calendarCard"));
    QVBoxLayout* column = card->body();
    column->addWidget(makeKicker(QObject::tr("CALENDAR VIEWS")));

    column->addWidget(boundRow(card, QStringLiteral("weekendsInWeekRow"), QStringLiteral("calendar"), 20,
                               QObject::tr("Show weekends in Week"),
                               [](bool on) { return on ? QObject::tr("Show all 7 days") : QObject::tr("Show 5 weekdays"); },
                               f.includesWeekends));
    auto* note = new ThemedLabel(QObject::tr("Saturday and Sunday appear as additional columns in the full-week calendar."),
                                 roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true);
    note->setObjectName(QStringLiteral("weekendNote"));
    note->setVisible(f.includesWeekends.value());
    f.includesWeekends.onChanged(note, [note, b = f.includesWeekends] { note->setVisible(b.value()); });
    column->addWidget(note);

    const auto add = [&](const QString& name, const QString& symbol, const QString& title,
                         std::function<QString(bool)> detail, const platform::Binding<bool>& binding) {
        column->addWidget(new SettingsDivider);
        column->addWidget(boundRow(card, name, symbol, 18, title, std::move(detail), binding));
    };
    add(QStringLiteral("weekendsInAgendaRow"), QStringLiteral("list.bullet.rectangle"),
        QObject::tr("Show weekends in Agenda"),
        [](bool on) { return on ? QObject::tr("Show all 7 day tabs") : QObject::tr("Show 5 weekday tabs"); },
        f.includesWeekendsInAgenda);
    add(QStringLiteral("weekSummaryRow"), QStringLiteral("rectangle.topthird.inset.filled"),
        QObject::tr("Show weekly summary"), fixed(QObject::tr("Display the date range, event count, and hours")),
        f.showsWeekSummary);
    add(QStringLiteral("currentTimeRow"), QStringLiteral("clock.fill"), QObject::tr("Show current time"),
        fixed(QObject::tr("Display a live line across today")), f.displaysCurrentTimeIndicator);
    add(QStringLiteral("trimHoursRow"), QStringLiteral("arrow.down.to.line.compact"),
        QObject::tr("Trim empty calendar hours"), fixed(QObject::tr("End Week about an hour after the latest event")),
        f.trimsEmptyCalendarHours);
    add(QStringLiteral("dimHalfTermRow"), QStringLiteral("calendar.badge.clock"),
        QObject::tr("Dim inactive half-term classes"), fixed(QObject::tr("Gray Fall I/II classes outside their dates")),
        f.dimsInactiveHalfTermCourses);
    return card;
}
