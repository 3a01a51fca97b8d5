#include "platform/core/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::paths {

namespace {
constexpr auto kAppFolder = "parlance";
}

QString dataDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QLatin1String(kAppFolder));
}

QString documentsDirectory() { return QDir(dataDirectory()).filePath(QStringLiteral("Documents")); }

QString configDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QLatin1String(kAppFolder));
}

}  // namespace platform::paths
