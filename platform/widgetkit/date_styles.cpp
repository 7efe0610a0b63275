/*
 * Turns moments into the short texts and the progress fraction that a widget draws. Nothing here
 * reads the clock or keeps state: the caller passes the moments, and the locale and zone where
 * they matter. Intervals are split into units by integer division, so remainders are dropped
 * rather than rounded.
 */
#include "platform/widgetkit/date_styles.h"

#include <QCoreApplication>

#include <algorithm>

namespace platform::widgetkit {

QString timerText(const QDateTime& now, const QDateTime& target)
{
    qint64 s = std::max<qint64>(0, now.secsTo(target));
    // A countdown shows whole seconds still to run: 59.4 s left reads 0:59.
    const qint64 h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
    // 3725 s splits into 1, 2 and 5 and reads 1:02:05; 125 s reads 2:05, its minutes unpadded.
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

namespace {
QString unitText(qint64 n, const char* one, const char* many)
{
    return QCoreApplication::translate("WidgetDateStyle", n == 1 ? one : many).arg(n);
}
}  // namespace

QString relativeText(const QDateTime& now, const QDateTime& target)
{
    const qint64 diff = now.secsTo(target);
    const bool past = diff < 0;
    // The sign is set aside so the division works on a positive count. Equal moments are not past
    // and read "in 0 sec".
    const qint64 s = past ? -diff : diff;
    const qint64 days = s / 86400, hours = (s % 86400) / 3600, minutes = (s % 3600) / 60, seconds = s % 60;
    QStringList parts;
    // 93780 s is 1 day, 2 hr and 3 min, and reads "in 1 day, 2 hr".
    if (days > 0) {
        parts << unitText(days, "%1 day", "%1 days");
        if (hours > 0)
            parts << unitText(hours, "%1 hr", "%1 hr");
    } else if (hours > 0) {
        parts << unitText(hours, "%1 hr", "%1 hr");
        if (minutes > 0)
            parts << unitText(minutes, "%1 min", "%1 min");
    } else if (minutes > 0) {
        parts << unitText(minutes, "%1 min", "%1 min");
    } else {
        parts << unitText(seconds, "%1 sec", "%1 sec");
    }
    const QString joined = parts.join(QStringLiteral(", "));
    return past ? QCoreApplication::translate("WidgetDateStyle", "%1 ago").arg(joined)
                : QCoreApplication::translate("WidgetDateStyle", "in %1").arg(joined);
}

QString timeOfDayText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone)
{
    return locale.toString(instant.toTimeZone(zone).time(), QLocale::ShortFormat);
}

QString abbreviatedWeekdayText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone)
{
    // The zone conversion comes first because the weekday can differ between zones.
    return locale.dayName(instant.toTimeZone(zone).date().dayOfWeek(), QLocale::ShortFormat);
}

double progressFraction(const QDateTime& now, const QDateTime& start, const QDateTime& end)
{
    const qint64 total = start.msecsTo(end);
    // Also avoids a division by zero.
    if (total <= 0)
        return 0;
    return std::clamp(double(start.msecsTo(now)) / double(total), 0.0, 1.0);
}

}  // namespace platform::widgetkit
