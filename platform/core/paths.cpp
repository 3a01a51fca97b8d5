#include "platform/core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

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

bool makeOwnerOnlyPath(const QString& path)
{
    if (path.isEmpty()) return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // Each missing folder is made 0700 at once: none is ever visible wider, even for a moment.
    QString at;
    for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        const QByteArray native = QFile::encodeName(at);
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0) continue;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    const QByteArray native = QFile::encodeName(clean);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0077) != 0)
        ::chmod(native.constData(), info.st_mode & 0700);
    return S_ISDIR(info.st_mode) || QFileInfo(clean).isDir();
}

void makeAppFolders()
{
    makeOwnerOnlyPath(dataDirectory());
    makeOwnerOnlyPath(documentsDirectory());
    makeOwnerOnlyPath(configDirectory());
}

}  // namespace platform::paths
