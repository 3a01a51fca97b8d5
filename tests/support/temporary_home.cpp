#include "temporary_home.h"

#include <QDir>
#include <QStandardPaths>

namespace testsupport {

TemporaryHome::TemporaryHome()
    : m_oldData(qgetenv("XDG_DATA_HOME")),
      m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
}

TemporaryHome::~TemporaryHome()
{
    if (m_hadData)
        qputenv("XDG_DATA_HOME", m_oldData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TemporaryHome::dataHome() const
{
    return m_dir.filePath(QStringLiteral("data"));
}
QString TemporaryHome::configHome() const
{
    return m_dir.filePath(QStringLiteral("config"));
}
QString TemporaryHome::file(const QString& relative) const
{
    return m_dir.filePath(relative);
}

}  // namespace testsupport
