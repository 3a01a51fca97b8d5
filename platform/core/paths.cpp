#include "platform/core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace platform::paths {

namespace {
constexpr auto kAppFolder = "parlance";

// One XDG base folder, as the XDG base directory rules give it: the variable when it names an
// absolute path (a relative one is ignored), else the folder under the home. Empty when neither
// is usable: HOME unset, relative, or the root itself, where the app must not write.
QString baseFolder(const char* variable, const char* underHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    const QString home = QDir::cleanPath(qEnvironmentVariable("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home) || home == QLatin1String("/")) return {};
    return home + u'/' + QLatin1String(underHome);
}

QString appFolderIn(const QString& base)
{
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(kAppFolder));
}
}  // namespace

QString dataDirectory()
{
    return appFolderIn(baseFolder("XDG_DATA_HOME", ".local/share"));
}

QString documentsDirectory()
{
    const QString data = dataDirectory();
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Documents"));
}

QString configDirectory()
{
    return appFolderIn(baseFolder("XDG_CONFIG_HOME", ".config"));
}

QString homeProblem()
{
    if (!dataDirectory().isEmpty() && !configDirectory().isEmpty()) return {};
    return QStringLiteral(
        "Parlance keeps its history and settings under your home folder, but there is no usable "
        "one: HOME is not set to an absolute folder (other than /), and XDG_DATA_HOME and "
        "XDG_CONFIG_HOME do not both name absolute folders. Nothing was written. Set HOME to "
        "your home folder and start Parlance again.");
}

bool makeOwnerOnlyPath(const QString& path)
{
    // A relative path would land wherever the process happens to run.
    if (path.isEmpty() || QDir::isRelativePath(path)) return false;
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
