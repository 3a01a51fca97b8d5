#pragma once

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` has passed; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Runs the event loop for `ms` milliseconds.
void spin(int ms);

}  // namespace testsupport
