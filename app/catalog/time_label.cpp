#include "catalog/time_label.h"

QString timeLabel(qint64 minutes)
{
    // Times past the end of the day (a block that ends at midnight) wrap onto the clock face, so
    // 1440 reads as midnight rather than as noon.
    qint64 dayMinutes = minutes % 1440;
    if (dayMinutes < 0)
        dayMinutes += 1440;
    const qint64 hour = dayMinutes / 60;
    const qint64 minute = dayMinutes - hour * 60;
    qint64 clockHour = hour % 12;
    if (clockHour == 0)
        clockHour = 12;
    const QLatin1StringView suffix = dayMinutes < 720 ? QLatin1StringView("AM") : QLatin1StringView("PM");
    QString text = QString::number(clockHour);
    if (minute != 0) {
        text += u':';
        if (minute < 10)
            text += u'0';
        text += QString::number(minute);
    }
    text += u' ';
    text += suffix;
    return text;
}
