/*
 * Converts stored reminder values for the pickers and a picked time back for storing, and supplies
 * translated texts. Stored numbers are checked against the choices or the clock's range first; a
 * value that fails yields no index, or the current moment as the picker's time.
 */
#include "settings/model/reminder_settings.h"

#include <QCoreApplication>

#include "platform/foundation/dates.h"

namespace ReminderSettings {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("ReminderSettings", text);
}
}  // namespace

const QList<int>& leadChoices()
{
    static const QList<int> choices{5, 10, 15, 20, 30, 45, 60};
    return choices;
}

QString leadLabel(int minutes)
{
    // A plain integer, never grouped or localised into another digit shape.
    return tr("%1 minutes before").arg(QString::number(minutes));
}

std::optional<int> leadIndex(qint64 storedMinutes)
{
    const QList<int>& choices = leadChoices();
    for (int i = 0; i < choices.size(); ++i) {
        // Compared at 64 bits, so a huge stored value isn't cut down to a false match. 20 gives
        // index 3; 25 gives none.
        if (choices[i] == storedMinutes)
            return i;
    }
    return std::nullopt;
}

QDateTime summaryPickerTime(qint64 storedHour, qint64 storedMinute, const QDateTime& now, const QTimeZone& zone)
{
    if (storedHour < 0 || storedHour > 23 || storedMinute < 0 || storedMinute > 59)
        return now;
    // The day is taken in the given zone, where the date may differ from the one now carries. 8:30
    // becomes 8 × 60 + 30 = 510 minutes.
    const QDateTime shown = platform::wallClock(now.toTimeZone(zone).date(), storedHour * 60 + storedMinute, zone);
    return shown.isValid() ? shown : now;
}

SummaryTimeWrite summaryTimeWrite(const QTime& picked)
{
    // An invalid QTime reports -1 for hour and minute, so a default write is returned before those
    // are read.
    if (!picked.isValid())
        return {};
    return {picked.hour(), picked.minute()};
}

QString demoAlertTitle()
{
    return tr("Reminder demonstration");
}

QString demoResultMessage(bool scheduled)
{
    return scheduled ? tr("A sample notification will appear in about one second. It does not change your reminder "
                          "settings.")
                     : tr("Notifications are disabled for TamberPlan. Enable them in the iPhone Settings app to try "
                          "the demonstration.");
}

}  // namespace ReminderSettings
