#pragma once
// A blocked weekly time range (sleep, a job, training) in which the student wants no class.
// Stored as a JSON list under "classTimeExclusions" and carried between devices by sync.
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace platform {
class UserDefaults;
}

struct TimeExclusion {
    QUuid id = QUuid::createUuid();
    std::optional<QString> label;  // as typed; absent when none was typed ("" is a label)
    QSet<int> weekdays;            // 1 = Sunday … 7 = Saturday
    int startMinutes = 0;
    int endMinutes = 0;  // 1440 is the midnight at the end of the day

    // Non-empty weekdays all within 1…7, 0 ≤ start ≤ 1439, 1 ≤ end ≤ 1440 and start < end. A
    // range across midnight is two entries.
    bool isValid() const;

    // The valid entries of a stored text, in order; the empty list for text that does not
    // decode (not JSON, not an array, or any element with a missing or mistyped member).
    static QList<TimeExclusion> decode(const QString& text);
    // Every entry of a text as stored, invalid ones included; nullopt when it does not decode.
    // Sync rejects a remote list that `decode` would shorten by comparing the two.
    static std::optional<QList<TimeExclusion>> decodeStrict(const QString& text);
    // The whole list, unvalidated, compact; weekdays written in ascending order.
    static QString encode(const QList<TimeExclusion>& list);

    // Stores `list` under `key`; a stored text that does not decode is kept first under
    // key + ".unreadable".
    static void store(platform::UserDefaults& defaults, const QString& key,
                      const QList<TimeExclusion>& list);

    // Sleep, 00:00–08:00 and 22:00–24:00 every day, with identifiers that never change: seeding
    // and sync recognise the defaults by them on every device.
    static QList<TimeExclusion> defaultSleepPeriods();

    friend bool operator==(const TimeExclusion&, const TimeExclusion&) = default;
};

size_t qHash(const TimeExclusion& exclusion, size_t seed = 0);
