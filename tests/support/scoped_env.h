#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

// Sets environment variables for one test and puts the earlier values back afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv()
    {
        for (auto it = mSaved.crbegin(); it != mSaved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const QString& value)
    {
        mSaved.append({name, qgetenv(name)});
        qputenv(name, value.toUtf8());
    }
    void unset(const char* name)
    {
        mSaved.append({name, qgetenv(name)});
        qunsetenv(name);
    }

private:
    QList<QPair<QByteArray, QByteArray>> mSaved;  // null value: was not set
};

}  // namespace testsupport
