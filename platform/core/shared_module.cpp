#include "platform/core/shared_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "platform/core/console.h"

namespace platform {

SharedModule::SharedModule(QString name, const char* entry)
    : mName(std::move(name)), mEntryName(entry)
{
}

// A module that was loaded stays: code of it may still be on a stack or in a queued call. Only
// the QLibrary object goes; deleting it does not unload the library.
SharedModule::~SharedModule() = default;

QStringList SharedModule::searchFolders()
{
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationDirPath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#ifdef PARLANCE_BUILD_MODULE_DIR
    const QString built = QStringLiteral(PARLANCE_BUILD_MODULE_DIR);
#else
    const QString built;
#endif
    return searchFolders(qEnvironmentVariable("PARLANCE_MODULE_DIR"), program, built);
}

QStringList SharedModule::searchFolders(const QString& given, const QString& programFolder,
                                        const QString& buildModuleFolder)
{
    if (!given.isEmpty()) return {given};
    QStringList folders;
    if (!programFolder.isEmpty())
        folders << programFolder << QDir(programFolder).filePath(QStringLiteral("../lib/parlance"));
    if (buildModuleFolder.isEmpty()) return folders;
    // The build's module folder serves the programs of that build (the app, the tests and the
    // benchmarks run from it). A program elsewhere, installed or copied, never loads code from
    // wherever its build once was.
    const QString buildRoot =
        QFileInfo(QFileInfo(buildModuleFolder).absolutePath()).canonicalFilePath();
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (!buildRoot.isEmpty() && !program.isEmpty() &&
        (program == buildRoot || program.startsWith(buildRoot + u'/')))
        folders << buildModuleFolder;
    return folders;
}

namespace {

// Whether `info` belongs to this user or to root and nobody else can write it.
bool ownedSafely(const struct stat& info)
{
    return (info.st_uid == ::geteuid() || info.st_uid == 0) && (info.st_mode & 0022) == 0;
}

// Why the module file `path` must not be loaded, or nothing: its code runs with the user's
// rights, so it and its folder must belong to the user (or root) and be writable by nobody
// else, or anyone who can write there could plant code. The file itself must be a regular file,
// not a link to one elsewhere.
QString unsafeModule(const QString& path)
{
    struct stat info {};
    const QString folder = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("its folder %1 cannot be checked").arg(folder);
    if (!ownedSafely(info))
        return QStringLiteral("its folder %1 belongs to another user or can be written by others")
            .arg(folder);
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be checked").arg(path);
    if (!S_ISREG(info.st_mode)) return QStringLiteral("%1 is not a regular file").arg(path);
    if (!ownedSafely(info))
        return QStringLiteral("%1 belongs to another user or can be written by others").arg(path);
    return {};
}

}  // namespace

void* SharedModule::entry()
{
    QMutexLocker lock(&mMutex);
    if (mTried) return mEntry;
    mTried = true;
    const QString file = QStringLiteral("lib%1.so").arg(mName);
    const QStringList folders = searchFolders();
    QString why = QStringLiteral("no such file");
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) continue;
        if (const QString unsafe = unsafeModule(path); !unsafe.isEmpty()) {
            why = QStringLiteral("it is not loaded, since %1").arg(unsafe);
            break;
        }
        auto* library = new QLibrary(path);
        if (!library->load()) {
            why = library->errorString();
            delete library;
            break;
        }
        mEntry = reinterpret_cast<void*>(library->resolve(mEntryName));
        if (!mEntry) {
            why = QStringLiteral("it has no %1").arg(QLatin1String(mEntryName));
            library->unload();
            delete library;
            break;
        }
        mLibrary.reset(library);
        return mEntry;
    }
    CONSOLE << QStringLiteral("The module %1 could not be loaded (looked in %2): %3")
                   .arg(file, folders.join(QStringLiteral(", ")), why);
    return nullptr;
}

QString SharedModule::loadedFrom() const
{
    QMutexLocker lock(&mMutex);
    return mLibrary ? mLibrary->fileName() : QString();
}

}  // namespace platform
