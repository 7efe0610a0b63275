#include "catalog/time_label.h"

QString timeLabel(qint64 minutes)
{
    const qint64 hour = minutes / 60;
    const qint64 minute = minutes - hour * 60;
    qint64 clockHour = hour % 12;
    if (clockHour == 0)
        clockHour = 12;
    QString text = QString::number(clockHour);
    if (minute != 0) {
        text += u':';
        if (minute < 10)
            text += u'0';
        text += QString::number(minute);
    }
    // The hour after the end of the day (a block that ends at midnight, 1440) is past midnight,
    // not noon.
    const bool morning = hour < 12 || hour == 24;
    text += morning ? QLatin1StringView(" AM") : QLatin1StringView(" PM");
    return text;
}
