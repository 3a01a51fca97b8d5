/*
 * Routes timed callbacks through a replaceable Scheduler: current() returns the installed one, or
 * a lazily made RealScheduler when none is installed. RealScheduler runs each task on a
 * single-shot precise QTimer kept in a hash by id, so that cancel can stop it. Animation takes
 * both its elapsed time and its frame ticks from the current scheduler, so an installed test
 * scheduler drives time and frames together. The runloop helpers are thin wrappers over the
 * scheduler and a queued invocation.
 */
#include "platform/core/run_loop.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

Scheduler* installed = nullptr;

RealScheduler& realScheduler()
{
    static RealScheduler scheduler;
    return scheduler;
}

}  // namespace

Scheduler& Scheduler::current()
{
    return installed ? *installed : realScheduler();
}

void Scheduler::setCurrent(Scheduler* scheduler)
{
    installed = scheduler;
}

Scheduler::TaskId Scheduler::newTaskId()
{
    // Ids are shared by every scheduler and start at 1, so 0 stays free as the "no task" value
    // that Animation checks.
    static TaskId last = 0;
    return ++last;
}

// ---------------------------------------------------------------------------------------------

struct RealScheduler::Private {
    QElapsedTimer clock;
    QHash<TaskId, QPointer<QTimer>> timers;
};

RealScheduler::RealScheduler() : d(new Private)
{
    d->clock.start();
}

RealScheduler::~RealScheduler()
{
    // Their calls would reach a scheduler that is gone.
    for (const QPointer<QTimer>& timer : std::as_const(d->timers)) delete timer.data();
}

qint64 RealScheduler::elapsedMs() const
{
    return d->clock.elapsed();
}

Scheduler::TaskId RealScheduler::schedule(int delayMs, QObject* context, std::function<void()> fn)
{
    const TaskId id = newTaskId();
    // The timer is the context's child, so it goes with it; without a context it is the
    // application's.
    auto* timer = new QTimer(context ? context : QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The timer is the receiver, so the lambda never runs after the timer is deleted. The id is
    // dropped before fn runs, so a cancel from inside fn finds nothing.
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
        d->timers.remove(id);
        timer->deleteLater();
        fn();
    });
    d->timers.insert(id, timer);
    // A negative delay is clamped to 0, which still runs fn later from the event loop, never
    // during this call.
    timer->start(std::max(0, delayMs));
    return id;
}

void RealScheduler::cancel(TaskId id)
{
    const QPointer<QTimer> timer = d->timers.take(id);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}

// ---------------------------------------------------------------------------------------------

Animation::Animation(QObject* parent) : QObject(parent) {}

Animation::~Animation()
{
    stop();
}

void Animation::setRange(qreal from, qreal to)
{
    mFrom = from;
    mTo = to;
}

void Animation::start()
{
    stop();
    mValue = mFrom;
    mStartedAt = Scheduler::current().elapsedMs();
    mFrame = Scheduler::current().schedule(kFrameMs, this, [this] { tick(); });
}

void Animation::stop()
{
    if (mFrame == 0) return;
    Scheduler::current().cancel(mFrame);
    mFrame = 0;
}

void Animation::tick()
{
    // Cleared first because this frame is already spent: a stop() from a handler must not cancel
    // it.
    mFrame = 0;
    const qint64 spent = Scheduler::current().elapsedMs() - mStartedAt;
    const bool done = spent >= mDuration;
    // Example: with a 300 ms duration and 150 ms spent, progress is the curve at 0.5. From 0 to
    // 100 with a linear curve, that gives 50.
    const qreal progress = done ? 1.0 : mCurve.valueForProgress(qreal(spent) / mDuration);
    mValue = done ? mTo : mFrom + (mTo - mFrom) * progress;
    if (!done) mFrame = Scheduler::current().schedule(kFrameMs, this, [this] { tick(); });
    const QPointer<Animation> self(this);
    Q_EMIT valueChanged(mValue);
    // The guard skips finished when a valueChanged handler destroyed the animation or restarted
    // it, since start sets mFrame again.
    if (done && self && mFrame == 0) Q_EMIT finished();
}

// ---------------------------------------------------------------------------------------------

namespace runloop {

void performAfterDelay(int milliseconds, QObject* context, std::function<void()> fn)
{
    // The task id is discarded, so this call cannot be cancelled; it ends only with context.
    Scheduler::current().schedule(milliseconds, context, std::move(fn));
}

void postToMainThread(QObject* context, std::function<void()> fn)
{
    // Queued, so fn runs later in the event loop of context's thread, and it is not run if context
    // is destroyed first.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace runloop

}  // namespace platform
