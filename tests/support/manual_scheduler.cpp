#include "manual_scheduler.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>

namespace testsupport {

ManualScheduler::ManualScheduler() : m_previous(&platform::Scheduler::current())
{
    platform::Scheduler::setCurrent(this);
}

ManualScheduler::~ManualScheduler()
{
    platform::Scheduler::setCurrent(m_previous);
}

platform::Scheduler::TaskId ManualScheduler::schedule(int delayMs, QObject* context,
                                                      std::function<void()> fn)
{
    const TaskId id = newTaskId();
    m_tasks.emplace(std::make_pair(m_now + std::max(0, delayMs), id),
                    Task{id, context != nullptr, context, std::move(fn)});
    return id;
}

void ManualScheduler::cancel(TaskId id)
{
    const auto found = std::find_if(m_tasks.begin(), m_tasks.end(),
                                    [id](const auto& entry) { return entry.second.id == id; });
    if (found != m_tasks.end()) m_tasks.erase(found);
}

void ManualScheduler::deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ManualScheduler::advance(int ms)
{
    const qint64 until = m_now + std::max(0, ms);
    deliverPosted();
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= until) {
        auto first = m_tasks.begin();
        Task task = std::move(first->second);
        m_now = first->first.first;
        m_tasks.erase(first);
        if (!task.hasContext || task.context) task.fn();
        deliverPosted();
    }
    m_now = until;
}

bool ManualScheduler::runUntilIdle(int limitMs)
{
    const qint64 until = m_now + limitMs;
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= until)
        advance(int(m_tasks.begin()->first.first - m_now));
    deliverPosted();
    return m_tasks.empty();
}

}  // namespace testsupport
