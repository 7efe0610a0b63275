#pragma once
// One morning summary pending for each coming day on which open tasks are due, at the chosen time
// of day: at most the 60 nearest days. Every refresh removes the pending "todo-summary." requests
// and adds the current set again.
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <optional>

#include "calendar/reminder_refresh_gate.h"
#include "catalog/todo_item.h"
#include "platform/notifications/notification_center.h"

class TodoReminderScheduler {
public:
    static constexpr int kCap = 60;
    static QString identifierPrefix() { return QStringLiteral("todo-summary."); }

    explicit TodoReminderScheduler(platform::NotificationCenter& center, std::optional<QTimeZone> zone = std::nullopt);

    // Removes every pending summary.
    QCoro::Task<> clear();
    // Replaces the pending summaries; false only when notifications are not allowed (the old
    // summaries are gone then too). Runs one at a time; a request overtaken while it waited does
    // nothing and answers true.
    QCoro::Task<bool> refresh(bool isEnabled, int hour, int minute, QList<TodoItem> items, QDateTime now);

    // The summaries wanted at `now`, nearest day first.
    static QList<platform::NotificationRequest> summaryRequests(const QList<TodoItem>& items, int hour, int minute,
                                                                const QDateTime& now, const QTimeZone& zone);

    QTimeZone timeZone() const;

private:
    platform::NotificationCenter& m_center;
    std::optional<QTimeZone> m_zone;
    ReminderRefreshGate m_gate;
};
