#pragma once
// One notification request as the centre keeps it: content and a trigger. Plain values on QtCore
// alone, shared by the application's centre and the reminder agent that reads its store.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <variant>

namespace platform {

// Fires once at the wall-clock minute given by the components, read in `timeZone`. A minute that
// the clock skips fires at the first minute after it that exists.
struct CalendarTrigger {
    QDate date;
    int hour = 0;
    int minute = 0;
    QTimeZone timeZone;

    // The components of `instant` read in `zone` (seconds are not part of the match).
    static CalendarTrigger matching(const QDateTime& instant, const QTimeZone& zone);
    QDateTime fireDate() const;
    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

// Fires once, `seconds` after the request was added.
struct TimeIntervalTrigger {
    double seconds = 1;
    friend bool operator==(const TimeIntervalTrigger&, const TimeIntervalTrigger&) = default;
};

using NotificationTrigger = std::variant<CalendarTrigger, TimeIntervalTrigger>;

struct NotificationContent {
    QString title;
    QString body;
    bool defaultSound = false;
    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    NotificationTrigger trigger;
    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

}  // namespace platform
