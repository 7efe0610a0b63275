// Painting the calendars: a busy week of 60 blocks and a month of 200 entries, onto an image the
// size of a desktop window (light mode, device pixel ratio 1 and 2). The grid and the month keep
// the image of their last full paint, so a repaint of unchanged content is a copy; a change of
// data, size, selection or colours costs one full paint.
//
//   BM_Baseline        reference: clearing the image (0), plus the grid's card (1), plus 8 rules (2)
//   BM_WeekLayout      the week's pure layout alone
//   BM_WeekRender      layout plus every layer (the paint after the week changed)
//   BM_WeekRepaint     the kept image plus the current-time line (minute tick, scrolling, expose)
//   BM_MonthEntries    the per-day lists of a six-week grid (once per change of the page's inputs)
//   BM_MonthRender     the month grid painted from its lists (the paint after a change)
//   BM_MonthRepaint    the kept image (a repaint of unchanged content)
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include "calendar/model/month_entry.h"
#include "calendar/model/month_layout.h"
#include "calendar/views/monthly_schedule_view.h"
#include "calendar/views/week_grid.h"
#include "kit/painting.h"
#include "bench_main.h"

namespace {

// Asked after main() has pinned TZ.
const QTimeZone& zone()
{
    static const QTimeZone z = QTimeZone::systemTimeZone();
    return z;
}

QDateTime at(int y, int m, int d, int minutes = 0)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0).addSecs(minutes * 60), zone());
}

// Seven courses meeting three times a week, Monday to Saturday.
QList<ScheduledCourseChoice> sevenCourses()
{
    QList<ScheduledCourseChoice> out;
    for (int i = 0; i < 7; ++i) {
        Course c;
        c.code = QStringLiteral("DEPT %1").arg(100 + i);
        c.title = i == 3 ? QStringLiteral("Seminar in Writing (Fall II)") : QStringLiteral("Course number %1 with a longer title").arg(i);
        c.accent = kAllCourseAccents[i % 8];
        CourseOption option;
        option.id = QStringLiteral("S%1").arg(i);
        for (int k = 0; k < 3; ++k) {
            const int weekday = 2 + (i + k * 2) % 6;
            const int start = 480 + ((i * 70 + k * 45) % 600);
            option.meetings.append(CourseMeeting{weekday, start, start + 75, QStringLiteral("Lec"), QStringLiteral("Hall %1").arg(i)});
        }
        c.options = {option};
        out.append({c, option});
    }
    return out;
}

QList<TodoItem> tasks(const QDate& firstDay, int count, int spreadDays)
{
    QList<TodoItem> out;
    for (int i = 0; i < count; ++i) {
        TodoItem t;
        t.title = QStringLiteral("Task %1: read the chapter and write notes").arg(i);
        t.dueDate = QDateTime(firstDay.addDays(i % spreadDays), QTime(12, 0), zone());
        if (i % 3 != 2) {
            t.startMinutes = 540 + (i * 37) % 660;
            t.endMinutes = *t.startMinutes + 45;
        }
        t.courseID = QStringLiteral("DEPT %1|Course number %2 with a longer title").arg(100 + i % 7).arg(i % 7);
        out.append(t);
    }
    return out;
}

WeekGridInputs busyWeek()
{
    WeekGridInputs in;
    for (int i = 0; i < 7; ++i)
        in.days.append(QDate(2026, 9, 14).addDays(i));
    in.events = makeScheduleEvents(sevenCourses(), at(2026, 9, 14), zone());  // 21 classes
    in.timeExclusions = TimeExclusion::defaultSleepPeriods();                // 14 blocks
    in.todoItems = tasks(QDate(2026, 9, 14), 25, 7);                        // 25 tasks, all timed
    for (TodoItem& t : in.todoItems)
        if (!t.startMinutes) {
            t.startMinutes = 600;
            t.endMinutes = 660;
        }
    for (const ScheduledCourseChoice& c : sevenCourses())
        in.courses.append(c.course);
    in.showsCurrentTimeIndicator = true;
    in.dimsInactiveHalfTermCourses = true;
    in.highlightedLowRatedCourseIDs = {in.courses[1].id()};
    return in;
}

MonthScheduleData busyMonth()
{
    MonthScheduleData data;
    data.choices = sevenCourses();                                // 21 a week × 6 weeks = 126
    data.todoItems = tasks(QDate(2026, 7, 27), 74, 42);           // 74 more: 200 entries
    for (const ScheduledCourseChoice& c : data.choices)
        data.courses.append(c.course);
    data.dimsInactiveHalfTermCourses = true;
    return data;
}

void BM_WeekLayout(benchmark::State& state)
{
    const WeekGridInputs in = busyWeek();
    qsizetype blocks = 0;
    for (auto _ : state) {
        const WeekGridLayout L = weekGridLayout(in, 900, QDate(2026, 9, 16), zone());
        blocks = L.classes.size() + L.tasks.size() + L.blockedTimes.size();
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = double(blocks);
}

// A full paint after the week changed: layout, then every layer.
void BM_WeekRender(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const WeekGridInputs in = busyWeek();
    QImage image(QSize(900, 944) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        const WeekGridLayout L = weekGridLayout(in, 900, QDate(2026, 9, 16), zone());
        const auto line = weekTimeIndicator(in.days, at(2026, 9, 16, 630), L.endHour, L.columnWidth, zone());
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintWeekGrid(p, L, line);
    }
}

// A repaint of an unchanged week (the minute tick, scrolling, an expose): the grid copies the
// image of its last full paint and draws the time line over it.
void BM_WeekRepaint(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const WeekGridInputs in = busyWeek();
    const WeekGridLayout L = weekGridLayout(in, 900, QDate(2026, 9, 16), zone());
    QPixmap frame(QSize(900, 944) * dpr);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    {
        QPainter fp(&frame);
        paintWeekGrid(fp, L, std::nullopt);
    }
    QImage image(QSize(900, 944) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    for (auto _ : state) {
        const auto line = weekTimeIndicator(in.days, at(2026, 9, 16, 630), L.endHour, L.columnWidth, zone());
        QPainter p(&image);
        p.drawPixmap(0, 0, frame);
        paintWeekTimeIndicator(p, *line);
    }
}

void BM_MonthEntries(benchmark::State& state)
{
    const MonthScheduleData data = busyMonth();
    const MonthlyCalendar grid(at(2026, 8, 1));
    qsizetype entries = 0;
    for (auto _ : state) {
        const auto byDay = monthEntriesByDay(data, grid, zone());
        entries = 0;
        for (const auto& list : byDay)
            entries += list.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}

// A full paint after the month, its items or the selection changed.
void BM_MonthRender(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const MonthScheduleData data = busyMonth();
    const MonthlyCalendar grid(at(2026, 8, 1));
    const auto byDay = monthEntriesByDay(data, grid, zone());
    QImage image(QSize(900, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    const auto accent = [&](const MonthEntry& e) { return monthEntryAccent(e, data.courses); };
    const auto inactive = [&](const MonthEntry& e) { return monthEntryIsInactive(e, true, zone()); };
    for (auto _ : state) {
        const MonthGridLayout L = monthGridLayout(grid, 900, monthCellHeight(1000, grid.weekStarts().size()));
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintMonthGrid(p, grid, L, byDay, QDate(2026, 8, 12), QDate(2026, 8, 14), accent, inactive);
    }
}

// A repaint of an unchanged month: the image of the last full paint is copied.
void BM_MonthRepaint(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const MonthScheduleData data = busyMonth();
    const MonthlyCalendar grid(at(2026, 8, 1));
    const auto byDay = monthEntriesByDay(data, grid, zone());
    QPixmap frame(QSize(900, 600) * dpr);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    {
        QPainter fp(&frame);
        paintMonthGrid(fp, grid, monthGridLayout(grid, 900, monthCellHeight(1000, grid.weekStarts().size())), byDay,
                       QDate(2026, 8, 12), QDate(2026, 8, 14),
                       [&](const MonthEntry& e) { return monthEntryAccent(e, data.courses); },
                       [&](const MonthEntry& e) { return monthEntryIsInactive(e, true, zone()); });
    }
    QImage image(QSize(900, 600) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&image);
        p.drawPixmap(0, 0, frame);
    }
}

void BM_Baseline(benchmark::State& state)
{
    QImage image(QSize(900, 944), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        if (state.range(0) > 0) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(roundedCardPath(QRectF(34, 48, 866, 896), 20), Qt::red);
        }
        if (state.range(0) > 1)
            for (int i = 0; i < 8; ++i)
                p.fillRect(QRectF(34 + i * 120 - 0.5, 48, 1, 896), Qt::blue);
    }
}

BENCHMARK(BM_Baseline)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekRender)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthRender)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "America/New_York");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!benchmain::initialize(argc, argv))
        return 1;
    return benchmain::run();
}
