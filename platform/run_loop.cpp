/*
 * Wraps two Qt event-loop calls: a single-shot timer tied to `context`, and a queued call that
 * runs `fn` later on `context`'s thread.
 */
#include "run_loop.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform::runloop {

void performAfterDelay(int milliseconds, QObject* context, std::function<void()> fn)
{
    QTimer::singleShot(milliseconds, context, std::move(fn));
}

void postToMainThread(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace platform::runloop
