#pragma once

#include <functional>

#include <QObject>

namespace platform::runloop {

// Runs `fn` once on the main run loop after `milliseconds`, unless `context` is gone by then.
void performAfterDelay(int milliseconds, QObject* context, std::function<void()> fn);
// Posts `fn` to the main thread without waiting: it runs on a later pass of the main run loop,
// never inside the caller.
void postToMainThread(QObject* context, std::function<void()> fn);

}  // namespace platform::runloop
