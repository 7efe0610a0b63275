#pragma once
// Waits, with the event loop running, until a condition holds, and fails the test when it does not
// within the time. QTest's QTRY_ macros report a condition that never held to QTest's own log, which
// a GoogleTest run never reads: the test would end there and pass.
#include <QTest>
#include <gtest/gtest.h>

#define ASSERT_EVENTUALLY_WITH_TIMEOUT(expr, ms) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, ms)) << "never held: " #expr
// The default deadline is generous: a condition that holds ends the wait at once, and a machine
// busy with other work (two cores, a parallel run) may take seconds for what is quick when idle.
inline constexpr int kEventuallyMs = 20000;
#define ASSERT_EVENTUALLY(expr) ASSERT_EVENTUALLY_WITH_TIMEOUT(expr, kEventuallyMs)
// The values are compared once more after the wait, so that a failure shows them.
#define ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(actual, expected, ms)                           \
    do {                                                                                  \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, ms)); \
        ASSERT_EQ(actual, expected);                                                      \
    } while (false)
#define ASSERT_EVENTUALLY_EQ(actual, expected) ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(actual, expected, kEventuallyMs)
