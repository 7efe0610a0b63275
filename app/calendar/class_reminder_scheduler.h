#pragma once
// Keeps one pending notification ahead of every coming class of the Fall 2026 term, a chosen
// number of minutes before it starts: at most the 60 nearest. The notification centre is the only
// store; each refresh works out the wanted set and brings the centre's "class-reminder." requests
// into line with it. It also owns the one place where notification permission is asked.
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <optional>

#include "calendar/reminder_refresh_gate.h"
#include "catalog/course.h"
#include "catalog/saved_schedule.h"
#include "platform/notifications/notification_center.h"

class ClassReminderScheduler {
public:
    static constexpr int kCap = 60;
    static QString identifierPrefix() { return QStringLiteral("class-reminder."); }
    static QDate termFirstDay() { return QDate(2026, 8, 31); }
    static QDate termLastDay() { return QDate(2026, 12, 9); }

    struct Occurrence {
        Course course;
        CourseMeeting meeting;
        QDateTime classStart;
        QDateTime notificationDate;  // classStart minus the lead minutes
    };

    // `zone` pins the time zone; by default every run reads the system's current one.
    explicit ClassReminderScheduler(platform::NotificationCenter& center,
                                    std::optional<QTimeZone> zone = std::nullopt);

    // True when notifications are allowed; asks the user (alert and sound) only while it was
    // never decided. A failed request answers false.
    QCoro::Task<bool> requestAuthorization();
    // Removes every pending class reminder.
    QCoro::Task<> clear();
    // Reconciles the pending class reminders; false only when notifications are not allowed.
    // Runs one at a time: a request overtaken while it waited does nothing and answers true,
    // leaving the verdict to the newer run.
    QCoro::Task<bool> refresh(bool isEnabled, int leadMinutes, QList<ScheduledCourseChoice> choices, QDateTime now);

    // The reminders wanted at `now`: by fire time, then course code (localized standard
    // comparison), then the order found; the first 60.
    static QList<Occurrence> upcomingOccurrences(const QList<ScheduledCourseChoice>& choices, int leadMinutes,
                                                 const QDateTime& now, const QTimeZone& zone);
    static platform::NotificationRequest notificationRequest(const Occurrence& occurrence, int leadMinutes,
                                                             int index, const QTimeZone& zone);

    QTimeZone timeZone() const;

private:
    platform::NotificationCenter& m_center;
    std::optional<QTimeZone> m_zone;
    ReminderRefreshGate m_gate;
};
