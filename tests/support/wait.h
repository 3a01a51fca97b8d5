#pragma once

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` has passed; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Delivers, without waiting any time, every event and queued call posted so far (and those they
// post in turn) and the deferred deletions that are due: what a tap or a dismissal has set going
// on the run loop has then run. Timers and sockets are not touched.
void deliverPosted();

}  // namespace testsupport
