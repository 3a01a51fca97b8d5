#pragma once

#include <QDateTime>

namespace platform {

// The current time, behind an interface so that tests can set it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Seconds since 1970 with fraction.
    double secondsSince1970() const { return double(now().toMSecsSinceEpoch()) / 1000.0; }

    // The clock of the running app (the system clock unless a test installed another).
    static Clock& current();
    // Installs `clock` (not owned) as the current one; nothing restores the system clock.
    static void setCurrent(Clock* clock);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace platform
