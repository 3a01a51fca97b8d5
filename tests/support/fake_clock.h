#pragma once

#include "platform/core/clock.h"

namespace testsupport {

// A clock that stands still until a test moves it; installed as the app's clock while it lives.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
        : mNow(std::move(start))
    {
        platform::Clock::setCurrent(this);
    }
    ~FakeClock() override { platform::Clock::setCurrent(nullptr); }

    QDateTime now() const override { return mNow; }
    void set(const QDateTime& now) { mNow = now; }
    void setSecondsSince1970(double seconds)
    {
        mNow = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
    }
    void advance(double seconds) { mNow = mNow.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime mNow;
};

}  // namespace testsupport
