#include "platform/core/shared_module.h"

#include <QCoreApplication>
#include <QDir>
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
        if (!QFileInfo::exists(path)) continue;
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
