/*
 * Builds the reminders settings card: class reminders with their lead time, the wake-up alarm row,
 * the morning summary with its time, and two buttons that send samples. Controls show what their
 * bindings hold and write back when the user picks something. The lead time and the summary time
 * sit in reveal boxes that follow the switch above them. The sample buttons call the settings view
 * directly, so that view has to outlive the card.
 */
#include "settings/views/reminders_page.h"

#include <QHBoxLayout>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/option_controls.h"
#include "kit/reveal_box.h"
#include "kit/settings_kit.h"
#include "platform/ui/colors.h"
#include "settings/model/reminder_settings.h"
#include "settings/views/bound_rows.h"
#include "settings/views/settings_view.h"

using platform::FontWeight;

namespace {

// Shared by the dividers of this page so that they look alike.
constexpr double kDividerDarkOpacity = 0.14;

// "Remind me" / "Notification time" with its control at the trailing edge.
QWidget* labelledRow(const QString& text, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ThemedLabel(text, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    // The stretch before it pushes the control to the trailing edge. Adding the control to the
    // row's layout also makes it a child of the row, so the row deletes it.
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QAbstractButton* demoButton(const QString& objectName, const QString& title, const QString& symbol)
{
    // The fill is a function that checks dark mode whenever it is called, giving the accent 18 %
    // opacity in dark mode and 10 % in light mode. The button does nothing until the caller
    // connects it.
    auto* button = new FilledButton(symbol, title, roundedTextFont(12, FontWeight::Bold), &AppPalette::accent,
                                    [] { return platform::withOpacity(AppPalette::accent(), AppPalette::isDarkMode() ? 0.18 : 0.10); },
                                    13, QMargins(12, 11, 12, 11));
    button->setObjectName(objectName);
    button->setAccessibleDescription(QObject::tr("Sends a sample notification in about one second"));
    return button;
}

// A switch that reveals its dependent row with the dropdown motion.
void revealWith(QWidget* owner, RevealBox* box, const platform::Binding<bool>& binding)
{
    // Handles later changes only. The caller must pass the binding's current value when creating
    // the box, or the row could start out of step with its switch.
    binding.onChanged(owner, [box, binding] { box->setRevealed(binding.value(), &AppAnimation::appDropdown()); });
}

}  // namespace

QWidget* makeRemindersPage(SettingsView& view)
{
    // A reference into the view, used while building. The closures below copy the bindings they
    // need and do not hold on to f.
    const SettingsViewFields& f = view.fields();
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("remindersCard"));
    QVBoxLayout* column = card->body();

    // Class reminders and, while they are on, the lead time.
    column->addWidget(makeBoundToggleRow(
        card, QStringLiteral("classRemindersRow"), QStringLiteral("bell.badge.fill"), 19, QObject::tr("Class reminders"),
        [](bool on) {
            return on ? QObject::tr("Notify me before each upcoming class") : QObject::tr("Get an alert before your next class");
        },
        f.classRemindersEnabled));

    auto* lead = new MenuPicker;
    lead->setObjectName(QStringLiteral("reminderLeadPicker"));
    lead->setAccessibleName(QObject::tr("Reminder time"));
    // Each entry carries its minutes as its value, so a pick delivers the lead itself and not a
    // position in the menu.
    QList<MenuPicker::Entry> entries;
    for (const int minutes : ReminderSettings::leadChoices())
        entries.append({ReminderSettings::leadLabel(minutes), minutes});
    lead->setEntries(entries);
    const auto showLead = [lead, binding = f.classReminderLeadMinutes] {
        // A stored lead the menu does not offer chooses nothing and is left as it is.
        const QSignalBlocker block(lead);
        // The index refers to leadChoices, the same list that filled the menu, so the value
        // selected here is one that an entry carries.
        if (const std::optional<int> index = ReminderSettings::leadIndex(binding.value()))
            lead->setCurrentValue(ReminderSettings::leadChoices()[*index]);
        else
            lead->clearCurrent();
    };
    showLead();
    f.classReminderLeadMinutes.onChanged(card, showLead);
    // This is the one place on the page that writes the lead. Showing a stored value does not pass
    // through it.
    QObject::connect(lead, &MenuPicker::picked, card,
                     [binding = f.classReminderLeadMinutes](const QVariant& value) { binding.set(value.toInt()); });
    auto* leadGroup = new QWidget;
    auto* leadColumn = new QVBoxLayout(leadGroup);
    leadColumn->setContentsMargins(0, 0, 0, 0);
    leadColumn->setSpacing(16);
    // The divider belongs to the group, not the card's column, so it hides together with the lead
    // row and leaves no stray line while reminders are off.
    leadColumn->addWidget(new SettingsDivider(kDividerDarkOpacity));
    leadColumn->addWidget(labelledRow(QObject::tr("Remind me"), lead));
    auto* leadBox = new RevealBox(leadGroup, AppTransition::appDropdown(), f.classRemindersEnabled.value());
    leadBox->setObjectName(QStringLiteral("reminderLeadRow"));
    revealWith(card, leadBox, f.classRemindersEnabled);
    column->addWidget(leadBox);

    auto* classDemo = demoButton(QStringLiteral("classReminderDemo"), QObject::tr("Try class reminder"),
                                 QStringLiteral("bell.and.waves.left.and.right.fill"));
    QObject::connect(classDemo, &QAbstractButton::clicked, card,
                     [v = &view] { v->sendDemo(ReminderDemoKind::classReminder); });
    // Added to the card outside the reveal box, so the sample can be tried while class reminders
    // are off.
    column->addWidget(classDemo);
    column->addWidget(new SettingsDivider(kDividerDarkOpacity));

    // Wake-up alarms: shown as stored, never changeable here.
    ToggleRow* alarms = makeBoundToggleRow(
        card, QStringLiteral("wakeAlarmsRow"), QStringLiteral("alarm.fill"), 18, QObject::tr("Early-class wake-up alarms"),
        [](bool on) {
            return on ? QObject::tr("Adjust each day to your first early class")
                      : QObject::tr("Wake up automatically for early classes");
        },
        f.classWakeAlarmsEnabled);
    // Disables just the switch inside the row. Qt passes the disabled state down to children, not
    // up, so the row's texts are not disabled with it.
    alarms->toggle()->setEnabled(false);
    column->addWidget(alarms);
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("wakeAlarmNote"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    noteRow->addWidget(new SymbolBadge(QStringLiteral("exclamationmark.triangle.fill"), 11, &AppPalette::secondaryInk),
                       0, Qt::AlignTop);
    noteRow->addWidget(new ThemedLabel(QObject::tr("System wake-up alarms are available on iPhone and iPad with iOS 26 or "
                                                   "later. Class and task reminders are available on Mac."),
                                       roundedTextFont(11, FontWeight::Semibold), &AppPalette::secondaryInk, true),
                       1);
    column->addWidget(note);
    column->addWidget(new SettingsDivider(kDividerDarkOpacity));

    // Morning summary and, while it is on, its time (no divider above the time).
    column->addWidget(makeBoundToggleRow(card, QStringLiteral("morningSummaryRow"), QStringLiteral("sun.horizon.fill"), 18,
                                         QObject::tr("Morning task summary"),
                                         fixedDetail(QObject::tr("Count unfinished tasks due that day")),
                                         f.dailyTodoReminderEnabled));
    auto* time = new CaptionedTimePicker(QObject::tr("Notification time"));
    time->setObjectName(QStringLiteral("summaryTimePicker"));
    // The row built below already carries the same words as its visible label, so the picker's own
    // caption would repeat them.
    time->setCaptionVisible(false);
    // The fields may supply a clock; otherwise the system clock is used. The pointer is kept by
    // showTime, so a supplied clock has to live as long as the card.
    const platform::Clock* clock = f.clock ? f.clock : &platform::Clock::system();
    const auto showTime = [time, hour = f.dailyTodoReminderHour, minute = f.dailyTodoReminderMinute, clock] {
        // Looked up on each showing instead of being captured, so a changed system time zone
        // counts the next time. The same zone serves both to build the moment and to read its time
        // of day.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        time->showTime(ReminderSettings::summaryPickerTime(hour.value(), minute.value(), clock->now(), zone)
                           .toTimeZone(zone)
                           .time());
    };
    showTime();
    // Hour and minute are stored separately and either may change alone, so both watchers redraw
    // the whole time.
    f.dailyTodoReminderHour.onChanged(card, showTime);
    f.dailyTodoReminderMinute.onChanged(card, showTime);
    QObject::connect(time, &CaptionedTimePicker::picked, card,
                     [hour = f.dailyTodoReminderHour, minute = f.dailyTodoReminderMinute](const QTime& picked) {
                         // Both parts are worked out before either is stored, because the first
                         // write can already trigger showTime. Going from 7:45 to 8:15 may briefly
                         // show 8:45, and the second write then completes the change.
                         const ReminderSettings::SummaryTimeWrite write = ReminderSettings::summaryTimeWrite(picked);
                         hour.set(write.hour);
                         minute.set(write.minute);
                     });
    auto* timeBox = new RevealBox(labelledRow(QObject::tr("Notification time"), time), AppTransition::appDropdown(),
                                  f.dailyTodoReminderEnabled.value());
    timeBox->setObjectName(QStringLiteral("summaryTimeRow"));
    revealWith(card, timeBox, f.dailyTodoReminderEnabled);
    column->addWidget(timeBox);

    auto* summaryDemo =
        demoButton(QStringLiteral("taskSummaryDemo"), QObject::tr("Try morning summary"), QStringLiteral("sunrise.fill"));
    // Sends the sample without looking at the summary switch, and the button stands outside the
    // time's reveal box, so it works with the summary off.
    QObject::connect(summaryDemo, &QAbstractButton::clicked, card,
                     [v = &view] { v->sendDemo(ReminderDemoKind::taskSummary); });
    column->addWidget(summaryDemo);
    return card;
}
