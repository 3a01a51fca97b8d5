/*
 * Keeps the process's clock in a function-local pointer that starts at a lazily made system clock,
 * and setCurrent with nullptr points it back there.
 */
#include "platform/core/clock.h"

namespace platform {

namespace {
SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}
Clock*& installed()
{
    static Clock* clock = &systemClock();
    return clock;
}
}  // namespace

Clock& Clock::current() { return *installed(); }

void Clock::setCurrent(Clock* clock) { installed() = clock ? clock : &systemClock(); }

}  // namespace platform
