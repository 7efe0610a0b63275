#pragma once
// The two files that the application and the reminder agent share, each with one writer:
//  - the pending store (notifications.json): the user's permission answer and the pending
//    requests; only the application adds, replaces and removes requests in it;
//  - the delivered log (notifier-delivered.json): what the agent has shown; only the agent
//    writes it, and the application drops the requests it names at its next refresh.
// Both are read with the same strictness (size and nesting limits, a regular file of the user's
// own, every field checked) and written atomically. QtCore only: the agent links this too.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/notifications/notification_request.h"

namespace platform {

// A request and the instant it fires (fixed when it was added: a time-interval trigger counts
// from the moment of adding).
struct PendingEntry {
    NotificationRequest request;
    QDateTime fireAt;
    friend bool operator==(const PendingEntry&, const PendingEntry&) = default;
};

// When a request may still be shown. A calendar trigger names a minute, so a request is shown
// while that minute lasts; once its minute is over (the computer was off or asleep, or no one was
// running to deliver it) it is never shown: a class reminder that arrives after the class has
// started is worse than none.
inline constexpr qint64 kLateDeliveryToleranceMs = 60'000;
bool isMissed(const QDateTime& fireAt, const QDateTime& now);

class PendingStore {
public:
    // Larger files are not read: they cannot have been written by the application.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    enum class Status { missing, ok, damaged };
    struct Contents {
        Status status = Status::missing;
        QString authorization;  // the raw stored status; empty when absent
        QList<PendingEntry> entries;  // file order; a later duplicate identifier replaces an earlier one
        bool droppedInvalid = false;  // some entry was unreadable and left out
    };

    // <data>/TamberPlan/notifications.json
    static QString defaultPath();
    static Contents read(const QString& path);
    static Contents decode(const QByteArray& bytes);
    static QByteArray encode(const QString& authorization, const QList<PendingEntry>& entries);
    // Atomic: the file is replaced whole or not at all.
    static bool write(const QString& path, const QByteArray& bytes);
};

class DeliveredLog {
public:
    static constexpr qint64 kMaxFileBytes = 256 * 1024;

    struct Record {
        QString identifier;
        QDateTime fireAt;
        friend bool operator==(const Record&, const Record&) = default;
    };

    // <data>/TamberPlan/notifier-delivered.json
    static QString defaultPath();
    // Unreadable records are left out; a missing or damaged file reads as empty.
    static QList<Record> read(const QString& path);
    static bool write(const QString& path, const QList<Record>& records);
    // A replaced request (same identifier, another time) is a new reminder: both must match.
    static bool contains(const QList<Record>& records, const QString& identifier, const QDateTime& fireAt);
};

// Reads a file that the user's own processes wrote: a regular file owned by this user, no larger
// than `maxBytes`. nullopt when it does not exist; an empty array when it fails the checks.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes);

}  // namespace platform
