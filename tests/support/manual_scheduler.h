#pragma once

#include <map>

#include <QPointer>

#include "platform/core/run_loop.h"

namespace testsupport {

// A scheduler whose time stands still until the test runs it forward; installed as the
// platform's scheduler while it lives (the one installed before comes back after it), unless it
// is made `Handed` only: then just what it is handed to (a screen's services) runs on it, while
// the platform's own timers and animations keep real time. Timers,
// delayed calls and animation frames then run only inside `advance`, in the order of their
// times, each with the scheduler's time set to its own; what they post to the run loop (queued
// calls, deferred deletions) is delivered after each of them.
class ManualScheduler final : public platform::Scheduler {
public:
    enum class Scope { Installed, Handed };

    explicit ManualScheduler(Scope scope = Scope::Installed);
    ~ManualScheduler() override;
    ManualScheduler(const ManualScheduler&) = delete;
    ManualScheduler& operator=(const ManualScheduler&) = delete;

    qint64 elapsedMs() const override { return mNow; }
    TaskId schedule(int delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TaskId id) override;

    // Runs time forward by `ms` (0 delivers what is due now and what is posted).
    void advance(int ms);
    // Runs time forward until no task is left, at most `limitMs`; whether none is left.
    bool runUntilIdle(int limitMs = 60'000);
    // Tasks not yet run.
    int pendingCount() const { return int(mTasks.size()); }

private:
    struct Task {
        TaskId id;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    static void deliverPosted();

    platform::Scheduler* mPrevious = nullptr;  // when installed
    qint64 mNow = 0;
    // By due time, then by the order they were asked for.
    std::multimap<std::pair<qint64, TaskId>, Task> mTasks;
};

}  // namespace testsupport
