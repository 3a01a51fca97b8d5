#pragma once

#include <functional>
#include <memory>

#include <QEasingCurve>
#include <QObject>
#include <QtGlobal>

namespace platform {

// Where the platform's time comes from: every timer, delayed call and animation frame of the
// platform is asked of the current scheduler, so that a test can install one that runs time
// forward on demand instead of waiting for it. Everything runs on the main thread.
class Scheduler {
public:
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Milliseconds on a clock that only goes forward (not the time of day).
    virtual qint64 elapsedMs() const = 0;
    // Runs `fn` once, on the main run loop, `delayMs` (at least 0) from now; never inside the
    // caller. With a `context`, nothing runs once the context is gone. Answers an id for
    // `cancel`; never 0.
    virtual TaskId schedule(int delayMs, QObject* context, std::function<void()> fn) = 0;
    // Forgets a task that has not run yet; an unknown or spent id is ignored.
    virtual void cancel(TaskId id) = 0;

    // The scheduler in force: the real one unless a test installed another.
    static Scheduler& current();
    // Installs `scheduler` (not owned); nullptr puts the real one back.
    static void setCurrent(Scheduler* scheduler);

protected:
    // A new task id, unique across every scheduler of the process, so that an id cancelled on
    // a scheduler other than the one that issued it (after a test's scheduler went) matches
    // nothing.
    static TaskId newTaskId();
};

// Real time, through the main run loop's timers.
class RealScheduler final : public Scheduler {
public:
    RealScheduler();
    ~RealScheduler() override;
    RealScheduler(const RealScheduler&) = delete;
    RealScheduler& operator=(const RealScheduler&) = delete;

    qint64 elapsedMs() const override;
    TaskId schedule(int delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TaskId id) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A value that runs from a start to an end over a duration, in frames given by the current
// scheduler (about 60 a second). `valueChanged` comes with every frame, the last one carrying
// the end value exactly; `finished` follows it. Stopping it ends it where it is, without
// `finished`.
class Animation : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    explicit Animation(QObject* parent = nullptr);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void setDuration(int milliseconds) { mDuration = std::max(0, milliseconds); }
    int duration() const { return mDuration; }
    void setEasingCurve(const QEasingCurve& curve) { mCurve = curve; }
    void setRange(qreal from, qreal to);
    qreal value() const { return mValue; }

    // Starts from the start value (a running animation starts over). The first frame comes one
    // frame later; a duration of 0 ends on that frame.
    void start();
    void stop();
    bool isRunning() const { return mFrame != 0; }

Q_SIGNALS:
    void valueChanged(qreal value);
    void finished();

private:
    void tick();

    int mDuration = 250;
    QEasingCurve mCurve;
    qreal mFrom = 0;
    qreal mTo = 1;
    qreal mValue = 0;
    qint64 mStartedAt = 0;
    Scheduler::TaskId mFrame = 0;
};

namespace runloop {

// Runs `fn` once on the main run loop after `milliseconds` of the current scheduler's time,
// unless `context` is gone by then.
void performAfterDelay(int milliseconds, QObject* context, std::function<void()> fn);
// Posts `fn` to the main thread without waiting: it runs on a later pass of the main run loop,
// never inside the caller. Not a matter of time, so it does not go through the scheduler.
void postToMainThread(QObject* context, std::function<void()> fn);

}  // namespace runloop

}  // namespace platform
