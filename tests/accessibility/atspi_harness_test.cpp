// The walks' harness itself: a check that does not hold must fail the test with a report that
// names it, or every walk would pass on any code.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "atspi_harness.h"

TEST_F(AtSpiTest, AStepThatNeverHoldsFailsTheWalkWithItsReport)
{
    QString report;
    runClient(QStringLiteral("atspi_harness_client.py"), {{QStringLiteral("absent"), QStringLiteral("Nothing by this name")}},
              1, &report);
    EXPECT_TRUE(report.contains(QStringLiteral("ok the planner took ctrl+2")));
    EXPECT_TRUE(report.contains(QStringLiteral("FAIL never held: a showing element, name 'Nothing by this name'")));
    // The report shows what the planner showed instead.
    EXPECT_TRUE(report.contains(QStringLiteral("the planner's showing elements")));
    EXPECT_TRUE(report.contains(QStringLiteral("frame 'TamberPlan'")));
}
