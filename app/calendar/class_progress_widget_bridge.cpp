/*
 * Flattens the chosen courses into one record per weekly meeting, encodes them and stores the
 * bytes under one key of a settings suite that the widget reads. refresh() drives the whole path:
 * build, open the suite, encode, store, sync, then ask for a reload. The clock, zone, suite and
 * reload request are all handed in, so the steps themselves depend on no global state except the
 * system time zone when no zone is given.
 */
#include "calendar/class_progress_widget_bridge.h"

#include "platform/defaults/user_defaults.h"
#include "platform/foundation/dates.h"
#include "platform/widgetkit/widget_center.h"

namespace {
// Name of a dynamic property that marks a suite whose deferred reload is already connected. The
// mark sits on the suite, not on the bridge, so several bridges using one suite still share a
// single connection.
constexpr char kReloadWhenStored[] = "tamberReloadsWidgetWhenStored";
}  // namespace

// The clock is kept by reference and must outlive the bridge. refresh() tolerates an empty opener
// or reload function.
ClassProgressWidgetBridge::ClassProgressWidgetBridge(SuiteOpener openSuite, ReloadRequest reload,
                                                     const platform::Clock& clock, std::optional<QTimeZone> zone)
    : m_openSuite(std::move(openSuite)), m_reload(std::move(reload)), m_clock(clock), m_zone(std::move(zone))
{
}

ClassProgressWidgetBridge ClassProgressWidgetBridge::forApplication(const platform::Clock& clock)
{
    // The suite is opened at each refresh, not here. No zone is passed, so each refresh uses the
    // system zone of that moment.
    return ClassProgressWidgetBridge(
        [] { return &platform::UserDefaults::suite(suiteName()); },
        [](const QString& kind) { platform::WidgetCenter::forSuites().reloadTimelines(kind); }, clock);
}

QDateTime ClassProgressWidgetBridge::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime ClassProgressWidgetBridge::distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

// A title with "Fall II" runs from 19 October to 9 December, one with "Fall I" from 31 August to 9
// October, and others from 31 August to 9 December. The end is the midnight at which the last day
// begins.
ClassProgressWidgetBridge::ActiveDateRange ClassProgressWidgetBridge::activeDateRange(const Course& course,
                                                                                      const QTimeZone& zone)
{
    // "fall ii" first: every such title also contains "fall i". Plain substrings, no word bounds.
    const QString title = course.title.toLower();
    QDate first(2026, 8, 31);
    QDate last(2026, 12, 9);
    if (title.contains(QStringLiteral("fall ii")))
        first = QDate(2026, 10, 19);
    else if (title.contains(QStringLiteral("fall i")))
        last = QDate(2026, 10, 9);
    const QDateTime start = platform::startOfDay(first, zone);
    const QDateTime end = platform::startOfDay(last, zone);
    // Each end falls back on its own, so one day that cannot be formed leaves the other bound
    // intact.
    return {start.isValid() ? start : distantPast(), end.isValid() ? end : distantFuture()};
}

ClassProgressWidgetBridge::Snapshot ClassProgressWidgetBridge::snapshot(const QList<ScheduledCourseChoice>& choices,
                                                                        const QDateTime& updatedAt,
                                                                        const QTimeZone& zone)
{
    Snapshot s;
    s.updatedAt = updatedAt;
    // Counts choices, not meetings: a course without meetings is counted here but adds no record
    // below.
    s.courseCount = choices.size();
    for (const ScheduledCourseChoice& choice : choices) {
        const ActiveDateRange range = activeDateRange(choice.course, zone);
        const QString accent = courseAccentName(choice.course.accent);
        for (const CourseMeeting& m : choice.option.meetings) {
            Meeting out;
            // For example "BIO 101|Biology|A|2|540|590". Room and instructor are not part of the
            // id, so changing either keeps it.
            out.id = QStringList{choice.course.code,
                                 choice.course.title,
                                 choice.option.id,
                                 QString::number(m.weekday),
                                 QString::number(m.startMinutes),
                                 QString::number(m.endMinutes)}
                         .join(u'|');
            out.courseCode = choice.course.code;
            out.courseTitle = choice.course.title;
            out.location = m.location;
            out.instructor = choice.option.instructor;
            out.weekday = m.weekday;
            out.startMinutes = m.startMinutes;
            out.endMinutes = m.endMinutes;
            out.activeStart = range.start;
            out.activeEnd = range.end;
            out.accent = accent;
            s.meetings.append(std::move(out));
        }
    }
    return s;
}

std::optional<QByteArray> ClassProgressWidgetBridge::encode(const Snapshot& s)
{
    return platform::widgetkit::encodeClassProgressSnapshot(s);
}

void ClassProgressWidgetBridge::refresh(const QList<ScheduledCourseChoice>& choices) const
{
    const QDateTime updatedAt = m_clock.now();
    const Snapshot s = snapshot(choices, updatedAt, m_zone.value_or(QTimeZone::systemTimeZone()));
    platform::UserDefaults* suite = m_openSuite ? m_openSuite() : nullptr;
    if (!suite)
        return;
    const std::optional<QByteArray> bytes = encode(s);
    // A failed encoding returns before the store, so the snapshot from an earlier refresh stays as
    // it was.
    if (!bytes)
        return;
    suite->set(snapshotKey(), *bytes);
    // The widget's process reads the file: it must be on disk before the reload is asked for.
    suite->sync();
    if (!m_reload)
        return;
    if (!suite->writeFailure()) {
        m_reload(widgetKind());
        return;
    }
    // Not on disk yet: the suite writes it by itself once it can, and the widget is asked then
    // (one connection for the suite, for this and any later snapshot that waits).
    if (!suite->property(kReloadWhenStored).toBool()) {
        suite->setProperty(kReloadWhenStored, true);
        // The suite is the connection's context and the reload function is copied, so the bridge
        // may be gone when the signal arrives. The connection is not removed afterwards: each
        // later signal that finds no write failure asks for a reload again.
        QObject::connect(suite, &platform::UserDefaults::writeStateChanged, suite, [suite, reload = m_reload] {
            if (!suite->writeFailure())
                reload(widgetKind());
        });
    }
}
