// The widget's per-request work: the status of an entry, a timeline, and one paint per family.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "platform/widgetkit/host/widget_host.h"
#include "widget/class_progress_widget.h"
#include "bench_main.h"

using namespace tamberwidget;
using platform::widgetkit::WidgetFamily;

namespace {

// Seconds from the start of 2001 in UTC, with the milliseconds kept as a fraction. msecsTo
// compares instants, so a local time may be passed as it is, and an earlier time gives a negative
// number.
double refSeconds(const QDateTime& t)
{
    return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(t)) / 1000.0;
}

// Ten courses, two or three meetings a week each, over the whole term.
WidgetScheduleSnapshot tenCourses()
{
    QJsonArray meetings;
    const QDateTime from(QDate(2026, 8, 24), QTime(9, 0)), to(QDate(2026, 12, 11), QTime(17, 0));
    for (int c = 0; c < 10; ++c) {
        // Five courses with three meetings and five with two make 25 meetings in all.
        const QList<int> days = c % 2 ? QList<int>{3, 5} : QList<int>{2, 4, 6};
        for (int day : days)
            meetings.append(QJsonObject{{"id", QString::number(c * 10 + day)},
                                        {"courseCode", QStringLiteral("CRS %1").arg(c * 7 + 1, 3, 10, QLatin1Char('0'))},
                                        {"courseTitle", "A course title of some length"},
                                        {"location", "Science Center 104"},
                                        {"instructor", "Staff"},
                                        {"weekday", day},
                                        {"startMinutes", 480 + c * 55},
                                        {"endMinutes", 530 + c * 55},
                                        {"activeStart", refSeconds(from)},
                                        {"activeEnd", refSeconds(to)},
                                        {"accent", "teal"}});
    }
    const QJsonObject root{{"updatedAt", 0.0}, {"courseCount", 10}, {"meetings", meetings}};
    // The snapshot is made by the same decoder that BM_DecodeSnapshot measures, so the JSON keys
    // here must be the ones it reads.
    return *decodeWidgetSnapshot(QJsonDocument(root).toJson());
}

// A fixed time within the term, so the results do not depend on the day of the run. 11:20 is
// minute 680, inside the 645 to 695 slot of course 3.
const QDateTime kNow(QDate(2026, 10, 14), QTime(11, 20));

}  // namespace

static void BM_Status(benchmark::State& state)
{
    const WidgetScheduleSnapshot s = tenCourses();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassOccurrenceResolver::status(s, kNow));
}
BENCHMARK(BM_Status)->Unit(benchmark::kMicrosecond);

static void BM_TimelineTenCourses(benchmark::State& state)
{
    const WidgetScheduleSnapshot s = tenCourses();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassProgressProvider::timeline(s, kNow));
}
BENCHMARK(BM_TimelineTenCourses)->Unit(benchmark::kMicrosecond);

static void BM_DecodeSnapshot(benchmark::State& state)
{
    // tenCourses returns the decoded snapshot and not its text, so the JSON is built again from
    // the meetings, with the dates turned back into seconds. This happens before the loop and only
    // the decoding is timed.
    QJsonArray meetings;
    for (const WidgetMeeting& m : tenCourses().meetings)
        meetings.append(QJsonObject{{"id", m.id}, {"courseCode", m.courseCode}, {"courseTitle", m.courseTitle},
                                    {"location", m.location}, {"instructor", m.instructor}, {"weekday", m.weekday},
                                    {"startMinutes", m.startMinutes}, {"endMinutes", m.endMinutes},
                                    {"activeStart", refSeconds(m.activeStart)}, {"activeEnd", refSeconds(m.activeEnd)},
                                    {"accent", m.accent}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{"updatedAt", 0.0}, {"courseCount", 10}, {"meetings", meetings}}).toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeWidgetSnapshot(bytes));
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMicrosecond);

static void BM_PaintFamily(benchmark::State& state)
{
    // The argument is the family's enum value as an integer, and the label puts its name in the
    // report.
    const auto family = WidgetFamily(state.range(0));
    state.SetLabel(platform::widgetkit::familyName(family).toStdString());
    // Static, so one widget serves the runs of all the families and its construction is outside
    // the loop.
    static const ClassProgressWidget widget;
    const ClassProgressEntry entry(kNow, tenCourses());
    // The paint time is 60 seconds after the entry's own time, so the entry is drawn slightly
    // aged.
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::widgetkit::renderWidget(widget, family, entry, kNow.addSecs(60),
                                                                  platform::widgetkit::ColorScheme::Dark));
}
BENCHMARK(BM_PaintFamily)
    ->Arg(int(WidgetFamily::SystemSmall))
    ->Arg(int(WidgetFamily::SystemMedium))
    ->Arg(int(WidgetFamily::AccessoryInline))
    ->Arg(int(WidgetFamily::AccessoryCircular))
    ->Arg(int(WidgetFamily::AccessoryRectangular))
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin when it is constructed.
    // The offscreen plugin lets the paints run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
