// Work held until the first frame: it runs after the window's first paint, in the order asked,
// also when no frame ever comes or the application ends first; and the application's start does
// the same things in the same order as a start that runs them at once.
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

#include "catalog/saved_schedule.h"
#include "catalog/todo_item.h"
#include "grades/views/grades_view.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/clock.h"
#include "shell/agenda_page.h"
#include "shell/content_view.h"
#include "shell/main_window.h"
#include "shell/planner_controller.h"
#include "shell/planner_sync_coordinator.h"
#include "shell/startup_work.h"
#include "shell/tamber_course_optimizer_app.h"
#include "shell_fixtures.h"
#include "support/eventually.h"
#include "support/fixtures.h"
#include "sync/views/sync_environment.h"

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(StartupWork, RunsAtOnceUnlessHeldThenInOrderAfterTheFirstPaint)
{
    StartupWork work;
    QStringList ran;
    work.run([&] { ran << QStringLiteral("now"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("now")});

    CountingWindow window;
    window.resize(200, 100);
    work.hold();
    int paintsAtFirst = -1;
    work.run([&] {
        paintsAtFirst = window.paints;
        ran << QStringLiteral("a");
        // Asked for by held work: runs inside it, as it did when nothing was held.
        work.run([&] { ran << QStringLiteral("a.inner"); });
    });
    work.run([&] { ran << QStringLiteral("b"); });
    window.show();
    work.releaseAfterFirstFrame(&window);
    EXPECT_TRUE(work.isHolding());
    EXPECT_EQ(ran.size(), 1);
    ASSERT_EVENTUALLY(!work.isHolding());
    EXPECT_GE(paintsAtFirst, 1);  // not before the frame
    EXPECT_EQ(ran, (QStringList{QStringLiteral("now"), QStringLiteral("a"), QStringLiteral("a.inner"),
                                QStringLiteral("b")}));
    work.run([&] { ran << QStringLiteral("after"); });
    EXPECT_EQ(ran.last(), QStringLiteral("after"));
}

TEST(StartupWork, RunsWithoutAFrameAndWhenItGoes)
{
    bool ran = false;
    {
        // A window that is never shown (opened minimised, never exposed) paints nothing.
        StartupWork work;
        QWidget window;
        work.hold();
        work.run([&] { ran = true; });
        work.releaseAfterFirstFrame(&window);
        ASSERT_EVENTUALLY_WITH_TIMEOUT(ran, 5 * StartupWork::kUnpaintedWaitMs);
    }
    ran = false;
    {
        StartupWork work;
        work.hold();
        work.run([&] { ran = true; });
        EXPECT_FALSE(ran);
    }
    EXPECT_TRUE(ran);  // ended before any frame: nothing is lost
}

// The keys the application's start changes in the store, in order, with the start's work held
// until the first frame or run at once.
QStringList keysChangedByStart(bool held, bool destroyEarly = false)
{
    testsupport::TempDefaults defaults;
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 9, 10, 0));
    QStringList keys;
    QObject::connect(&defaults.store(), &platform::UserDefaults::changed, [&](const QString& key) { keys << key; });
    QString documentPath;
    {
        TamberCourseOptimizerApp app(*qApp,
                                     PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
        if (held)
            app.startupWork().hold();
        MainWindow* window = app.openWindow();
        if (held) {
            EXPECT_EQ(app.syncIfMade(), nullptr);
            EXPECT_TRUE(keys.isEmpty()) << keys.join(u' ').toStdString();
            if (!destroyEarly) {
                app.startupWork().releaseAfterFirstFrame(window);
                EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
                EXPECT_TRUE(QTest::qWaitFor([&] { return !app.startupWork().isHolding(); }));
            }
        }
        if (!destroyEarly) {
            EXPECT_NE(app.syncIfMade(), nullptr);
            EXPECT_EQ(plannerSyncEnvironment(window->root()), app.syncIfMade());
            EXPECT_EQ(app.sync().isActive(), qApp->applicationState() == Qt::ApplicationActive);
            documentPath = app.sync().documentPath();
        }
        QTest::qWait(50);
    }
    if (!documentPath.isEmpty())
        QFile::remove(documentPath);  // the next start begins without a local copy as well
    return keys;
}

TEST(StartupWork, ApplicationStartDoesTheSameInTheSameOrderAfterTheFirstFrame)
{
    const QStringList atOnce = keysChangedByStart(false);
    ASSERT_TRUE(atOnce.contains(QStringLiteral("sync.deviceID")));
    ASSERT_TRUE(atOnce.contains(QStringLiteral("timeExclusionDefaultsVersion")));
    EXPECT_EQ(keysChangedByStart(true), atOnce);
    // Ended before its first frame, the application still did all of it.
    EXPECT_EQ(keysChangedByStart(true, true), atOnce);
}

// The agenda rows of a day of many tasks, by name, when the window opens with the start's work
// held (`early` gets those built before the first frame) or run at once.
QString aBusyDay()
{
    QList<TodoItem> tasks;
    for (int i = 0; i < 80; ++i) {
        TodoItem task;
        task.title = QStringLiteral("Task %1").arg(i);
        task.dueDate = testsupport::nyTime(2026, 9, 9, 12, 0);  // today on the fixed clock
        task.startMinutes = 480 + 7 * i;
        task.endMinutes = 480 + 7 * i + 30;
        tasks.append(task);
    }
    return TodoItem::encode(tasks);
}

QString agendaRowsOfABusyDay(const QString& tasks, bool held, qsizetype* early = nullptr)
{
    testsupport::TempDefaults defaults;
    platform::FixedClock clock(testsupport::nyTime(2026, 9, 9, 10, 0));
    defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(2)));
    defaults.store().set(QStringLiteral("todoItems"), tasks);
    TamberCourseOptimizerApp app(*qApp, PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
    if (held)
        app.startupWork().hold();
    MainWindow* window = app.openWindow();
    auto names = [window] {
        QStringList names;
        if (auto* agenda = window->root()->contentView()->findChild<AgendaPage*>())
            for (QWidget* row : agenda->rows())
                names << row->objectName();
        return names;
    };
    if (early)
        *early = names().size();
    if (!held)
        return names().join(u' ');
    app.startupWork().releaseAfterFirstFrame(window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.startupWork().isHolding(); }));
    QApplication::processEvents();
    return names().join(u' ');
}

// A long day's rows below the screen wait for the first frame, and then the list is the one a
// start without waiting builds: every row, in order, once.
TEST(StartupWork, AgendaRowsBelowTheScreenComeAfterTheFirstFrame)
{
    const QString tasks = aBusyDay();
    qsizetype all = 0;
    const QString atOnce = agendaRowsOfABusyDay(tasks, false, &all);
    ASSERT_GE(all, 80);
    qsizetype early = 0;
    EXPECT_EQ(agendaRowsOfABusyDay(tasks, true, &early).toStdString(), atOnce.toStdString());
    EXPECT_GT(early, 0);
    EXPECT_LT(early, all);
}

// The application opened over a timetable and a long day's tasks, its start's work held.
struct HeldStart {
    testsupport::TempDefaults defaults;
    platform::FixedClock clock{testsupport::nyTime(2026, 9, 9, 10, 0)};
    std::unique_ptr<TamberCourseOptimizerApp> app;
    MainWindow* window = nullptr;
    HeldStart()
    {
        defaults.store().set(QStringLiteral("savedSchedule"), SavedSchedule::encode(shelltest::weekdayChoices(2)));
        defaults.store().set(QStringLiteral("todoItems"), aBusyDay());
        app = std::make_unique<TamberCourseOptimizerApp>(
            *qApp, PlannerEnvironment{&defaults.store(), &clock, {}, nullptr, testsupport::newYork()});
        app->startupWork().hold();
        window = app->openWindow();
    }
};

// Before the first frame, the rows built reach past the bottom of the window's view (the frame
// shows every row it would have shown with all of them), and only a row or two lie wholly below it.
TEST(StartupWork, AgendaRowsBuiltBeforeTheFirstFrameFillTheWindowsView)
{
    HeldStart start;
    MainWindow* window = start.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(start.app->startupWork().isHolding());
    auto* agenda = window->root()->contentView()->findChild<AgendaPage*>();
    ASSERT_NE(agenda, nullptr);
    QScrollArea* scroll = nullptr;
    for (QWidget* w = agenda; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(scroll, nullptr);
    const QWidget* view = scroll->viewport();
    const QList<QWidget*> rows = agenda->rows();
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_LT(rows.size(), 80);
    EXPECT_GE(rows.last()->mapTo(view, QPoint(0, rows.last()->height())).y(), view->height());
    qsizetype below = 0;
    for (const QWidget* row : rows)
        below += row->mapTo(view, QPoint(0, 0)).y() >= view->height();
    EXPECT_LE(below, 2);
}

// What is made ahead in idle turns (the settings screen, the grids and pages of later visits)
// waits for the start's first frame, however long that frame takes.
TEST(StartupWork, WorkAheadWaitsForTheFirstFrame)
{
    HeldStart start;
    MainWindow* window = start.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto settingsMade = [window] {
        return window->root()->contentView()->findChildren<QWidget*>(QStringLiteral("settingsView")).size();
    };
    const auto gradesMade = [window] { return window->root()->contentView()->findChildren<GradesView*>().size(); };
    QTest::qWait(1500);
    EXPECT_EQ(settingsMade(), 0);
    EXPECT_EQ(gradesMade(), 0);
    start.app->startupWork().release();
    ASSERT_EVENTUALLY(settingsMade() == 1 && gradesMade() == 1);
}

}  // namespace
