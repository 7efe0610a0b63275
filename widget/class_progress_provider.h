#pragma once
// The widget's timeline: one entry now and one at each of the next class starts and ends, all
// carrying the snapshot read for the request.
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/widgetkit/widget_interface.h"
#include "widget/widget_schedule_snapshot.h"

namespace platform {
class Clock;
}

namespace tamberwidget {

struct ClassProgressEntry : platform::widgetkit::TimelineEntry {
    WidgetScheduleSnapshot snapshot;

    ClassProgressEntry(const QDateTime& at, WidgetScheduleSnapshot s) : snapshot(std::move(s)) { date = at; }
};

class ClassProgressProvider final : public platform::widgetkit::TimelineProvider {
public:
    // At most this many class starts and ends follow the entry at now.
    static constexpr int kMaximumFutureEntries = 48;

    // `suiteFile` is the shared suite's file; empty means the suite's standard place.
    explicit ClassProgressProvider(const platform::Clock& clock, QString suiteFile = {});

    // Reads the stored snapshot afresh; anything unreadable gives the empty snapshot.
    WidgetScheduleSnapshot loadSnapshot() const;

    platform::widgetkit::EntryPtr placeholder(const platform::widgetkit::TimelineContext& context) const override;
    void getSnapshot(const platform::widgetkit::TimelineContext& context,
                     const std::function<void(platform::widgetkit::EntryPtr)>& completion) const override;
    void getTimeline(const platform::widgetkit::TimelineContext& context,
                     const std::function<void(platform::widgetkit::Timeline)>& completion) const override;

    // The timeline for a snapshot at `now`, without reading anything.
    static platform::widgetkit::Timeline timeline(const WidgetScheduleSnapshot& snapshot, const QDateTime& now);

    static QString standardSuiteFile();

private:
    QDateTime nowFor(const platform::widgetkit::TimelineContext& context) const;

    const platform::Clock& m_clock;
    QString m_suiteFile;
};

}  // namespace tamberwidget
