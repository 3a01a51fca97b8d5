/*
 * Checks the schedulers that delayed calls and animation frames go through. ManualScheduler keeps
 * a virtual time that moves only when advance or runUntilIdle is called, and it runs due calls in
 * time order. While it lives it is Scheduler::current, and when it is destroyed the previous
 * scheduler is put back. RealScheduler runs its calls on Qt's event loop. Calls are dropped when
 * they are cancelled or when their context object is gone. Animation takes its frames from the
 * current scheduler and ends exactly on its end value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QObject>
#include <QPointer>

#include "platform/core/run_loop.h"
#include "support/manual_scheduler.h"
#include "support/wait.h"

using platform::Animation;
using platform::Scheduler;
namespace runloop = platform::runloop;

namespace {

TEST(ManualScheduler, RunsDelayedCallsInTheOrderOfTheirTimesOnlyWhenTimeRunsForward)
{
    testsupport::ManualScheduler scheduler;
    // Constructing a ManualScheduler installs it as the current scheduler, which performAfterDelay
    // uses.
    ASSERT_EQ(&Scheduler::current(), &scheduler);
    QStringList log;
    QObject context;
    runloop::performAfterDelay(300, &context, [&] { log << QStringLiteral("300"); });
    runloop::performAfterDelay(100, &context, [&] { log << QStringLiteral("100a"); });
    // A null context is accepted. Calls 100a and 100b are due at the same time and run in the
    // order they were scheduled.
    runloop::performAfterDelay(100, nullptr, [&] {
        log << QStringLiteral("100b at %1").arg(scheduler.elapsedMs());
        // A call made by a call runs in the same run forward when it falls due within it.
        runloop::performAfterDelay(50, &context, [&] { log << QStringLiteral("150"); });
    });
    // A negative delay counts as zero: the call runs on the first advance, yet not during this
    // call.
    runloop::performAfterDelay(-5, &context, [&] { log << QStringLiteral("0"); });
    EXPECT_TRUE(log.isEmpty()) << "never inside the caller";

    scheduler.advance(99);
    EXPECT_EQ(log, QStringList{"0"});
    // Time moves from 99 to 200. The two calls due at 100 run in scheduling order, and the call
    // that 100b adds for 100 + 50 = 150 also falls within 200, which leaves only the call at 300.
    scheduler.advance(101);
    EXPECT_EQ(log, (QStringList{"0", "100a", "100b at 100", "150"}));
    EXPECT_EQ(scheduler.elapsedMs(), 200);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    // runUntilIdle moves time forward to run whatever is left, here the call at 300.
    EXPECT_TRUE(scheduler.runUntilIdle());
    EXPECT_EQ(log.last(), QStringLiteral("300"));
}

TEST(ManualScheduler, CancelledCallsAndCallsOfAGoneContextDoNotRun)
{
    testsupport::ManualScheduler scheduler;
    int ran = 0;
    auto context = std::make_unique<QObject>();
    runloop::performAfterDelay(10, context.get(), [&] { ++ran; });
    // schedule returns an id that cancel takes; cancelling it twice, or cancelling 0, affects no
    // other call.
    const Scheduler::TaskId cancelled = scheduler.schedule(10, nullptr, [&] { ++ran; });
    scheduler.cancel(cancelled);
    scheduler.cancel(cancelled);  // twice is harmless
    scheduler.cancel(0);
    // Deleting the context before its call is due drops the call; a pendingCount of 0 afterwards
    // shows that the call is removed, not kept.
    context.reset();
    scheduler.advance(1000);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(ManualScheduler, DeliversWhatTheCallsPostAndPutsThePreviousSchedulerBack)
{
    Scheduler* before = &Scheduler::current();
    {
        testsupport::ManualScheduler scheduler;
        bool posted = false;
        QPointer<QObject> doomed = new QObject;
        // The call posts to the main thread and deletes its context with deleteLater. advance also
        // delivers the posted call and the deferred delete, so both have happened by the time it
        // returns.
        runloop::performAfterDelay(5, doomed, [&] {
            runloop::postToMainThread(doomed, [&] { posted = true; });
            doomed->deleteLater();
        });
        scheduler.advance(5);
        EXPECT_TRUE(posted);
        EXPECT_TRUE(doomed.isNull());
    }
    // Destroying the ManualScheduler restores whatever scheduler was current before it.
    EXPECT_EQ(&Scheduler::current(), before);
}

TEST(RealScheduler, RunsOnTheRunLoopAndCancels)
{
    platform::RealScheduler scheduler;
    QObject context;
    bool ran = false;
    bool cancelledRan = false;
    const qint64 start = scheduler.elapsedMs();
    scheduler.schedule(1, &context, [&] { ran = true; });
    scheduler.cancel(scheduler.schedule(0, &context, [&] { cancelledRan = true; }));
    EXPECT_FALSE(ran) << "never inside the caller";
    // waitUntil spins the event loop until the flag is set. The cancelled call had a delay of 0,
    // so it was due before this one and is checked afterwards.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }));
    EXPECT_GE(scheduler.elapsedMs(), start + 1);
    EXPECT_FALSE(cancelledRan);
}

TEST(Animation, RunsItsFramesOnTheSchedulerAndEndsOnTheEndValue)
{
    testsupport::ManualScheduler scheduler;
    Animation animation;
    animation.setDuration(100);
    animation.setRange(10, 20);
    QList<qreal> values;
    int finished = 0;
    QObject::connect(&animation, &Animation::valueChanged, [&](qreal v) { values << v; });
    QObject::connect(&animation, &Animation::finished, [&] { ++finished; });

    animation.start();
    EXPECT_TRUE(animation.isRunning());
    // start sets the start value without emitting it, so three frames give exactly three values.
    EXPECT_EQ(animation.value(), 10);
    scheduler.advance(Animation::kFrameMs * 3);
    ASSERT_EQ(values.size(), 3);
    // A linear progress of 0.48 after three frames means 16 ms per frame of the 100 ms run: 10 +
    // 10 × 0.48 = 14.8.
    EXPECT_NEAR(values.last(), 10 + 10 * 0.48, 1e-9) << "linear by default";
    EXPECT_EQ(finished, 0);
    scheduler.advance(1000);
    EXPECT_FALSE(animation.isRunning());
    // The last frame lands exactly on 20, although 16 ms frames do not divide the 100 ms duration.
    EXPECT_EQ(values.last(), 20) << "exactly the end value";
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    // Stopped, it stays where it is and does not finish.
    values.clear();
    animation.start();
    scheduler.advance(Animation::kFrameMs);
    // One frame ran before stop; neither another frame nor the finished signal follows.
    animation.stop();
    scheduler.advance(1000);
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(finished, 1);

    // Gone while running, it leaves nothing behind to run.
    auto doomed = std::make_unique<Animation>();
    doomed->start();
    // Deleting a running animation cancels the frame it has pending on the scheduler.
    doomed.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

}  // namespace
