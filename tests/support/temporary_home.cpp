/*
 * Gives one test its own XDG data and config homes inside a temporary directory and puts the
 * caller's variables back on destruction. The old values, and whether each was set at all, are
 * captured in the initialiser list, before the constructor body overwrites them.
 */
#include "temporary_home.h"

#include <QDir>
#include <QStandardPaths>

namespace testsupport {

TemporaryHome::TemporaryHome()
    : mOldData(qgetenv("XDG_DATA_HOME")),
      mOldConfig(qgetenv("XDG_CONFIG_HOME")),
      mHadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      mHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
}

TemporaryHome::~TemporaryHome()
{
    // A variable that was unset beforehand is unset again rather than set to an empty value, which
    // is why the was-set flags are kept apart from the values.
    if (mHadData)
        qputenv("XDG_DATA_HOME", mOldData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (mHadConfig)
        qputenv("XDG_CONFIG_HOME", mOldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TemporaryHome::dataHome() const
{
    return mDir.filePath(QStringLiteral("data"));
}
QString TemporaryHome::configHome() const
{
    return mDir.filePath(QStringLiteral("config"));
}
QString TemporaryHome::file(const QString& relative) const
{
    return mDir.filePath(relative);
}

}  // namespace testsupport
