#pragma once

#include "platform/clock.h"

namespace testsupport {

// A clock that stands still until a test moves it; installed as the app's clock while it lives.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
        : m_now(std::move(start))
    {
        platform::Clock::setCurrent(this);
    }
    ~FakeClock() override { platform::Clock::setCurrent(nullptr); }

    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void setSecondsSince1970(double seconds)
    {
        m_now = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
    }
    void advance(double seconds) { m_now = m_now.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime m_now;
};

}  // namespace testsupport
