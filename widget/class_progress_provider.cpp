#include "widget/class_progress_provider.h"

#include <QSettings>

#include <algorithm>

#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/regular_file.h"
#include "widget/class_occurrence_resolver.h"

namespace tamberwidget {

using namespace platform::widgetkit;

ClassProgressProvider::ClassProgressProvider(const platform::Clock& clock, QString suiteFile)
    : m_clock(clock), m_suiteFile(std::move(suiteFile))
{
}

QString ClassProgressProvider::standardSuiteFile()
{
    return platform::UserDefaults::suite(QString::fromLatin1(kSharedSuiteName)).filePath();
}

WidgetScheduleSnapshot ClassProgressProvider::loadSnapshot() const
{
    const QString path = m_suiteFile.isEmpty() ? standardSuiteFile() : m_suiteFile;
    // Only a regular file within the limit is handed to the settings reader, which would wait
    // forever on a FIFO; a link is followed, as for the application's own settings.
    if (platform::checkFile(path, platform::FileRules{platform::widgetkit::kMaximumSuiteFileBytes}) != platform::FileProblem::none)
        return WidgetScheduleSnapshot::empty();
    // A new handle for every read: the application may have rewritten the file since the last one.
    QSettings suite(path, QSettings::IniFormat);
    if (suite.status() != QSettings::NoError)
        return WidgetScheduleSnapshot::empty();
    const QVariant stored = suite.value(QString::fromLatin1(kSnapshotKey));
    if (stored.typeId() != QMetaType::QByteArray)
        return WidgetScheduleSnapshot::empty();
    return decodeWidgetSnapshot(stored.toByteArray()).value_or(WidgetScheduleSnapshot::empty());
}

QDateTime ClassProgressProvider::nowFor(const TimelineContext& context) const
{
    return context.now.isValid() ? context.now : m_clock.now();
}

EntryPtr ClassProgressProvider::placeholder(const TimelineContext& context) const
{
    const QDateTime now = nowFor(context);
    return std::make_shared<ClassProgressEntry>(now, WidgetScheduleSnapshot::preview(now));
}

void ClassProgressProvider::getSnapshot(const TimelineContext& context, const std::function<void(EntryPtr)>& completion) const
{
    const QDateTime now = nowFor(context);
    completion(std::make_shared<ClassProgressEntry>(
        now, context.isPreview ? WidgetScheduleSnapshot::preview(now) : loadSnapshot()));
}

void ClassProgressProvider::getTimeline(const TimelineContext& context, const std::function<void(Timeline)>& completion) const
{
    const QDateTime now = nowFor(context);
    completion(timeline(loadSnapshot(), now));
}

Timeline ClassProgressProvider::timeline(const WidgetScheduleSnapshot& snapshot, const QDateTime& now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QList<ClassOccurrence> list =
        ClassOccurrenceResolver::occurrences(snapshot, now, ClassOccurrenceResolver::kWindowDays, zone);
    QList<QDateTime> instants;
    instants.reserve(list.size() * 2);
    for (const ClassOccurrence& o : list) {
        if (o.start > now)
            instants.append(o.start);
        if (o.end > now)
            instants.append(o.end);
    }
    std::stable_sort(instants.begin(), instants.end());

    Timeline result;
    result.entries.append(std::make_shared<ClassProgressEntry>(now, snapshot));
    const qsizetype kept = std::min<qsizetype>(instants.size(), kMaximumFutureEntries);
    for (qsizetype i = 0; i < kept; ++i)
        result.entries.append(std::make_shared<ClassProgressEntry>(instants[i], snapshot));

    // Ask again before anything the timeline does not hold can happen: at the first instant that
    // did not fit, or else a day after the last entry but no later than the end of the window
    // (classes of the day after the window are not among the entries).
    QDateTime reload;
    if (instants.size() > kept) {
        reload = instants[kept];
    } else {
        const QDateTime last = result.entries.last()->date;
        QDateTime dayAfter = last.toTimeZone(zone).addDays(1);
        if (!dayAfter.isValid())
            dayAfter = last.addSecs(86400);
        const QDateTime windowEnd =
            platform::startOfDay(now.toTimeZone(zone).date().addDays(ClassOccurrenceResolver::kWindowDays), zone);
        reload = windowEnd.isValid() ? std::min(dayAfter, windowEnd) : dayAfter;
    }
    result.policy = ReloadPolicy::after(reload);
    return result;
}

}  // namespace tamberwidget
