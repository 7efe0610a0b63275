/*
 * Checks that a search runner reports only the search that still counts. The tests start searches,
 * drain the global thread pool and then run the event loop for a moment, so that a result
 * delivered by mistake would reach the spy before the signals are counted.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "builder/schedule_search_runner.h"
#include "solver_fixtures.h"

using namespace solverfixtures;

namespace {

// The sections share one time slot, but a timetable takes a single section of each course, so
// pick(5) gives 5 candidates and pick(3) gives 3, which tells the two searches apart.
QList<Course> pick(int sections)
{
    Course c = course("A 001", {});
    for (int i = 0; i < sections; ++i)
        c.options.append(section(QString::number(i), {meeting(2, 540, 600)}));
    return {c};
}

TEST(ScheduleSearchRunner, DeliversOnlyTheLatestGeneration)
{
    ScheduleSearchRunner runner;
    QSignalSpy spy(&runner, &ScheduleSearchRunner::finished);
    const quint64 first = runner.start(pick(3), monday(), {}, {}, {});
    const quint64 second = runner.start(pick(5), monday(), {}, {}, {});
    EXPECT_GT(second, first);
    ASSERT_TRUE(spy.wait(5000));
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);  // let a stale result, if any were delivered, arrive
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<quint64>(), second);
    EXPECT_EQ(spy.at(0).at(1).value<ScheduleSearchResult>().candidates.size(), 5);
    EXPECT_FALSE(runner.isRunning());
}

TEST(ScheduleSearchRunner, InvalidateDropsTheRunningSearch)
{
    ScheduleSearchRunner runner;
    QSignalSpy spy(&runner, &ScheduleSearchRunner::finished);
    runner.start(pick(3), monday(), {}, {}, {});
    runner.invalidate();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(runner.isRunning());
}

}  // namespace
