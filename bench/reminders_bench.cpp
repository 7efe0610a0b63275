// Working out the reminders and the widget snapshot for a full timetable: what each refresh costs
// before it reaches the notification centre or the shared settings.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include "calendar/class_progress_widget_bridge.h"
#include "calendar/class_reminder_scheduler.h"
#include "calendar/todo_reminder_scheduler.h"
#include "platform/notifications/local_notification_center.h"
#include "bench_main.h"

namespace {

// The zone is looked up once, on the first call, and the same object is returned by reference
// afterwards, so the benchmarks that call this inside their timed loops don't pay for building it
// each round.
const QTimeZone& zone()
{
    static const QTimeZone z(QByteArrayLiteral("America/New_York"));
    return z;
}

// Six courses, three meetings a week each: a heavy term.
QList<ScheduledCourseChoice> timetable()
{
    QList<ScheduledCourseChoice> out;
    for (int c = 0; c < 6; ++c) {
        Course course;
        course.code = QStringLiteral("CPSC %1").arg(10 + c);
        course.title = c == 5 ? QStringLiteral("Seminar (Fall II)") : QStringLiteral("Course %1").arg(c);
        CourseOption option;
        option.id = QStringLiteral("0%1").arg(c);
        option.instructor = QStringLiteral("Ada Lee");
        // The first value stays within 2 to 6 and differs between a course's three meetings:
        // course 0 gets 2, 4, 6 and course 3 gets 5, 2, 4. The start moves on by 60 per course and
        // the end is 50 after it (480 to 530, then 540 to 590), so no two courses overlap.
        for (int m = 0; m < 3; ++m)
            option.meetings.append(CourseMeeting{2 + (c + 2 * m) % 5, 480 + 60 * c, 530 + 60 * c, {}, QStringLiteral("Room")});
        // Copies the option, so it has to follow the loop that fills in the meetings.
        course.options = {option};
        out.append(ScheduledCourseChoice{course, option});
    }
    return out;
}

}  // namespace

static void BM_ClassReminderOccurrences(benchmark::State& state)
{
    const auto choices = timetable();
    // A fixed moment keeps the work the same whatever day the benchmark is run.
    const QDateTime now(QDate(2026, 8, 1), QTime(9, 0), zone());
    for (auto _ : state) {
        auto list = ClassReminderScheduler::upcomingOccurrences(choices, 15, now, zone());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ClassReminderOccurrences)->Unit(benchmark::kMicrosecond);

static void BM_ClassReminderRequests(benchmark::State& state)
{
    // Worked out before the timed loop, so only turning occurrences into requests is measured. One
    // iteration covers the whole list, not a single request.
    const auto list = ClassReminderScheduler::upcomingOccurrences(timetable(), 15,
                                                                  QDateTime(QDate(2026, 8, 1), QTime(9, 0), zone()), zone());
    for (auto _ : state) {
        for (int i = 0; i < list.size(); ++i) {
            auto request = ClassReminderScheduler::notificationRequest(list[i], 15, i, zone());
            benchmark::DoNotOptimize(request);
        }
    }
}
BENCHMARK(BM_ClassReminderRequests)->Unit(benchmark::kMicrosecond);

static void BM_TodoSummaries(benchmark::State& state)
{
    QList<TodoItem> items;
    const QDateTime start(QDate(2026, 9, 1), QTime(12, 0), zone());
    for (int i = 0; i < 500; ++i) {
        TodoItem item;
        item.title = QStringLiteral("Task %1").arg(i);
        // 500 tasks wrap round 120 days: the first 20 days get five tasks each, the remaining 100
        // get four.
        item.dueDate = start.addDays(i % 120);
        // Every seventh task from the first is completed, 72 of the 500.
        item.isCompleted = i % 7 == 0;
        items.append(item);
    }
    for (auto _ : state) {
        auto requests = TodoReminderScheduler::summaryRequests(items, 9, 0, start, zone());
        benchmark::DoNotOptimize(requests);
    }
}
BENCHMARK(BM_TodoSummaries)->Unit(benchmark::kMicrosecond);

static void BM_WidgetSnapshot(benchmark::State& state)
{
    const auto choices = timetable();
    const QDateTime now(QDate(2026, 9, 14), QTime(8, 30), zone());
    for (auto _ : state) {
        // Building the snapshot and encoding it are timed together.
        auto bytes = ClassProgressWidgetBridge::encode(ClassProgressWidgetBridge::snapshot(choices, now, zone()));
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WidgetSnapshot)->Unit(benchmark::kMicrosecond);

// A whole class-reminder refresh against the file-backed centre: 60 requests replaced and the
// file written once, atomically, as at every start of the application.
static void BM_ClassRefreshOnFileCentre(benchmark::State& state)
{
    // Declared first and so destroyed last: the directory holding the file outlasts the clock, the
    // centre and the scheduler.
    QTemporaryDir dir;
    platform::FixedClock clock(QDateTime(QDate(2026, 8, 1), QTime(9, 0), zone()));
    platform::LocalNotificationCenter center(
        dir.filePath(QStringLiteral("notifications.json")), clock, nullptr,
        [](platform::AuthorizationOptions) -> QCoro::Task<std::optional<bool>> { co_return true; });
    ClassReminderScheduler scheduler(center, zone());
    // After SkipWithError the loop below runs no iterations, though the setup in between still
    // executes.
    if (!QCoro::waitFor(scheduler.requestAuthorization()))
        state.SkipWithError("no permission");
    const auto choices = timetable();
    int lead = 15;
    for (auto _ : state) {
        // The first round uses 10, the next 15, and so on, so no refresh repeats the lead time of
        // the one before.
        lead = lead == 15 ? 10 : 15;  // every request changes
        const bool ok = QCoro::waitFor(scheduler.refresh(true, lead, choices, clock.now()));
        center.flush();  // the one write the refresh leads to
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ClassRefreshOnFileCentre)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // the centre's coroutines run on an event loop
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
