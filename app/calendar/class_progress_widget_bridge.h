#pragma once
// Writes the snapshot of the timetable's weekly meetings that the home-screen widget reads, into
// the settings suite both programs share, and asks the widget to reload. The format is the one
// the widget decodes (platform/widgetkit); the writer is the only producer and never reads the
// snapshot back.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <functional>
#include <optional>

#include "catalog/saved_schedule.h"
#include "platform/foundation/clock.h"
#include "platform/widgetkit/class_progress_snapshot.h"

namespace platform {
class UserDefaults;
}

class ClassProgressWidgetBridge {
public:
    static QString suiteName() { return QString::fromLatin1(platform::widgetkit::kClassProgressSuiteName); }
    static QString snapshotKey() { return QString::fromLatin1(platform::widgetkit::kClassProgressSnapshotKey); }
    static QString widgetKind() { return QString::fromLatin1(platform::widgetkit::kClassProgressWidgetKind); }

    using Meeting = platform::widgetkit::ClassProgressMeeting;
    using Snapshot = platform::widgetkit::ClassProgressSnapshot;

    struct ActiveDateRange {
        QDateTime start;
        QDateTime end;
    };

    // Opens the shared suite; nullptr when it cannot be opened.
    using SuiteOpener = std::function<platform::UserDefaults*()>;
    // Asks the widget host to reload the timelines of one widget kind.
    using ReloadRequest = std::function<void(const QString& kind)>;

    ClassProgressWidgetBridge(SuiteOpener openSuite, ReloadRequest reload, const platform::Clock& clock,
                              std::optional<QTimeZone> zone = std::nullopt);
    // The application's own: the suite in the user's settings folder, the widget centre on the
    // session bus.
    static ClassProgressWidgetBridge forApplication(const platform::Clock& clock);

    // Writes the snapshot of `choices` and, once it is on disk, asks for the reload (when the suite
    // cannot write it now, as soon as its own retry has). Nothing is written and no reload asked
    // when the suite cannot be opened or the snapshot not encoded.
    void refresh(const QList<ScheduledCourseChoice>& choices) const;

    static Snapshot snapshot(const QList<ScheduledCourseChoice>& choices, const QDateTime& updatedAt,
                             const QTimeZone& zone);
    // The snapshot's JSON (encodeClassProgressSnapshot); nullopt when a date has no number.
    static std::optional<QByteArray> encode(const Snapshot& snapshot);
    // The local midnights of the first and the last day of the part of the term the course meets
    // in; the distant past / future when a day cannot be formed.
    static ActiveDateRange activeDateRange(const Course& course, const QTimeZone& zone);

    // 0001-01-01 and 4001-01-01 00:00:00 UTC.
    static QDateTime distantPast();
    static QDateTime distantFuture();

private:
    SuiteOpener m_openSuite;
    ReloadRequest m_reload;
    const platform::Clock& m_clock;
    std::optional<QTimeZone> m_zone;
};
