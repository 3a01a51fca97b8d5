/*
 * Runs platform scheduler tasks only when the test calls advance or runUntilIdle, earliest due
 * time first. Unless made Handed, construction makes it the current scheduler and destruction
 * restores the one it replaced. Posted events and deferred deletions are delivered before the
 * first task and after each one.
 */
#include "manual_scheduler.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>

namespace testsupport {

ManualScheduler::ManualScheduler(Scope scope)
{
    if (scope == Scope::Handed) return;
    mPrevious = &platform::Scheduler::current();
    platform::Scheduler::setCurrent(this);
}

ManualScheduler::~ManualScheduler()
{
    if (mPrevious) platform::Scheduler::setCurrent(mPrevious);
}

platform::Scheduler::TaskId ManualScheduler::schedule(int delayMs, QObject* context,
                                                      std::function<void()> fn)
{
    const TaskId id = newTaskId();
    // A negative delay counts as zero, so the task is due now; keying by time and then id keeps
    // tasks due at the same time apart.
    mTasks.emplace(std::make_pair(mNow + std::max(0, delayMs), id),
                   Task{id, context != nullptr, context, std::move(fn)});
    return id;
}

void ManualScheduler::cancel(TaskId id)
{
    const auto found = std::find_if(mTasks.begin(), mTasks.end(),
                                    [id](const auto& entry) { return entry.second.id == id; });
    if (found != mTasks.end()) mTasks.erase(found);
}

void ManualScheduler::deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    // The plain call leaves deferred deletions queued; this one delivers them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ManualScheduler::advance(int ms)
{
    const qint64 until = mNow + std::max(0, ms);
    deliverPosted();
    while (!mTasks.empty() && mTasks.begin()->first.first <= until) {
        auto first = mTasks.begin();
        Task task = std::move(first->second);
        mNow = first->first.first;
        // The task is erased before it runs, so it may schedule or cancel other tasks freely.
        mTasks.erase(first);
        // A task given a context that has since been destroyed is dropped without running.
        if (!task.hasContext || task.context) task.fn();
        deliverPosted();
    }
    mNow = until;
}

bool ManualScheduler::runUntilIdle(int limitMs)
{
    const qint64 until = mNow + limitMs;
    while (!mTasks.empty() && mTasks.begin()->first.first <= until)
        advance(int(mTasks.begin()->first.first - mNow));
    deliverPosted();
    return mTasks.empty();
}

}  // namespace testsupport
