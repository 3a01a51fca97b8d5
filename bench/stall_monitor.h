// The longest time the main thread stayed away from its event loop: what a user sees as a frozen
// window. A 1 ms timer notes every turn of the loop; the longest gap between two turns, less the
// timer's own millisecond, is the longest stall.
#pragma once

#include <algorithm>

#include <QElapsedTimer>
#include <QTimer>

namespace bench {

class StallMonitor {
public:
    StallMonitor()
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        mTimer.setInterval(1);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        mLongest = 0;
        mClock.start();
        mLast = 0;
        mTimer.start();
    }
    // The longest stall since `start`, in milliseconds; the time since the last turn counts too.
    double stop()
    {
        mTimer.stop();
        turn();
        return mLongest;
    }

private:
    void turn()
    {
        const qint64 now = mClock.nsecsElapsed();
        mLongest = std::max(mLongest, double(now - mLast) / 1e6 - 1.0);
        mLast = now;
    }

    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    double mLongest = 0;
};

}  // namespace bench
