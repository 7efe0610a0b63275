#pragma once
// The two files that the application and the reminder agent share, each with one writer:
//  - the pending store (notifications.json): the user's permission answer and the pending
//    requests; only the application adds, replaces and removes requests in it;
//  - the delivered log (notifier-delivered.json): what the agent has shown; only the agent
//    writes it, and the application drops the requests it names at its next refresh.
// Both are read with the same strictness (size and nesting limits, a regular file of the user's
// own and no symbolic link, every field checked) and written atomically; a write replaces a link
// found in a file's place, never what it names. QtCore only: the agent links this too.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/foundation/regular_file.h"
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
    static FileRules fileRules() { return FileRules{kMaxFileBytes, false, true}; }

    enum class Status { missing, ok, damaged };
    struct Contents {
        Status status = Status::missing;
        QString authorization;  // the raw stored status; empty when absent
        QList<PendingEntry> entries;  // file order; a later duplicate identifier replaces an earlier one
        bool droppedInvalid = false;  // some entry was unreadable and left out
    };

    // The store of this process's settings folder (ReminderFolder::current()).
    static QString defaultPath();
    // Anything but a readable regular file of the user's own within the limit reads as damaged.
    static Contents read(const QString& path);
    static Contents decode(const QByteArray& bytes);
    static QByteArray encode(const QString& authorization, const QList<PendingEntry>& entries);
    // Atomic: the file is replaced whole or not at all (see replaceFile for what is never replaced).
    static FileWrite write(const QString& path, const QByteArray& bytes);
};

class DeliveredLog {
public:
    static constexpr qint64 kMaxFileBytes = 256 * 1024;
    static FileRules fileRules() { return FileRules{kMaxFileBytes, false, true}; }

    struct Record {
        QString identifier;
        QDateTime fireAt;
        friend bool operator==(const Record&, const Record&) = default;
    };

    // The log of this process's settings folder (ReminderFolder::current()).
    static QString defaultPath();
    // Unreadable records are left out; a missing or damaged file reads as empty.
    static QList<Record> read(const QString& path);
    // True only when the file was replaced and reads back as `records`: a record that cannot be
    // read back was not written, whatever the file system said. Else `failure` gets the cause.
    static bool write(const QString& path, const QList<Record>& records, QString* failure = nullptr);
    // A replaced request (same identifier, another time) is a new reminder: both must match.
    static bool contains(const QList<Record>& records, const QString& identifier, const QDateTime& fireAt);
};

}  // namespace platform
