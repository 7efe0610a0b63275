#pragma once
// Waits, with the event loop running, until a condition holds, and fails the test when it does not
// within the time. QTest's QTRY_ macros report a condition that never held to QTest's own log, which
// a GoogleTest run never reads: the test would end there and pass.
#include <QTest>
#include <gtest/gtest.h>

#define ASSERT_EVENTUALLY_WITH_TIMEOUT(expr, ms) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, ms)) << "never held: " #expr
#define ASSERT_EVENTUALLY(expr) ASSERT_EVENTUALLY_WITH_TIMEOUT(expr, 5000)
// The values are compared once more after the wait, so that a failure shows them.
#define ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(actual, expected, ms)                           \
    do {                                                                                  \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, ms)); \
        ASSERT_EQ(actual, expected);                                                      \
    } while (false)
#define ASSERT_EVENTUALLY_EQ(actual, expected) ASSERT_EVENTUALLY_EQ_WITH_TIMEOUT(actual, expected, 5000)
