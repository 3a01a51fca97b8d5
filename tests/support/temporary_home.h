#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh user home for one test: XDG_DATA_HOME and XDG_CONFIG_HOME point into a temporary
// folder that is removed afterwards, and the variables are restored.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return mDir.path(); }
    QString dataHome() const;
    QString configHome() const;
    // A path inside the home.
    QString file(const QString& relative) const;

private:
    QTemporaryDir mDir;
    QByteArray mOldData;
    QByteArray mOldConfig;
    bool mHadData;
    bool mHadConfig;
};

}  // namespace testsupport
