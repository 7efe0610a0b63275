// A coroutine waiting for a signal that may fire again before the waiting coroutine runs.
#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

#include "platform/foundation/next_emission.h"

namespace {

class Beacon : public QObject {
    Q_OBJECT
signals:
    void fired();
};

void deliverQueuedCalls(QObject* receiver)
{
    QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
}

}  // namespace

TEST(NextEmission, ResumesOnceFromTheLoopWhenTheSignalFiresTwiceInOneTurn)
{
    Beacon beacon;
    int resumed = 0;
    QCoro::Task<> waiting = [](Beacon& beacon, int& resumed) -> QCoro::Task<> {
        co_await platform::nextEmission(&beacon, &Beacon::fired);
        ++resumed;
        // A new wait, begun while the second emission's call is still queued for the first.
        co_await platform::nextEmission(&beacon, &Beacon::fired);
        ++resumed;
    }(beacon, resumed);

    emit beacon.fired();
    emit beacon.fired();
    EXPECT_EQ(resumed, 0) << "resumed inside the emit";
    deliverQueuedCalls(&beacon);
    EXPECT_EQ(resumed, 1) << "the second emission of one turn must neither resume again nor end the next wait";

    emit beacon.fired();
    deliverQueuedCalls(&beacon);
    EXPECT_EQ(resumed, 2);
    EXPECT_TRUE(waiting.isReady());
}

TEST(NextEmission, AnObjectAlreadyGoneIsNotWaitedFor)
{
    auto beacon = std::make_unique<Beacon>();
    Beacon* gone = beacon.get();
    // The awaiter keeps a guarded pointer, taken before the object goes.
    auto awaiter = platform::nextEmission(gone, &Beacon::fired);
    EXPECT_FALSE(awaiter.await_ready());
    beacon.reset();
    EXPECT_TRUE(awaiter.await_ready());
}

#include "next_emission_test.moc"
