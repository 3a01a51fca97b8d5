/*
 * Finds resources in one flat folder and loads images from it. The main bundle's folder comes from
 * PARLANCE_RESOURCE_DIR, else from the build folder when that exists, else from
 * ../share/parlance/resources beside the executable. `pathForResource` joins name and type and
 * yields a path only for an existing regular file. `imageNamed` resolves through it and keeps
 * pixmaps in `QPixmapCache`, keyed by full path.
 */
#include "bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmapCache>

namespace platform {

namespace {
QString defaultDirectory()
{
    const QByteArray env = qgetenv("PARLANCE_RESOURCE_DIR");
    // A non-empty variable wins even if its folder does not exist.
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
#ifdef PARLANCE_BUILD_RESOURCE_DIR
    if (QFileInfo(QStringLiteral(PARLANCE_BUILD_RESOURCE_DIR)).isDir())
        return QStringLiteral(PARLANCE_BUILD_RESOURCE_DIR);
#endif
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../share/parlance/resources"));
}

Bundle& mainBundle()
{
    static Bundle bundle(defaultDirectory());
    return bundle;
}
}  // namespace

Bundle& Bundle::main() { return mainBundle(); }

// This assigns into the existing instance, so references taken from `main()` see the new folder.
void Bundle::setMainDirectory(const QString& directory) { mainBundle() = Bundle(directory); }

Bundle::Bundle(QString directory) : m_dir(std::move(directory)) {}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    if (name.isEmpty()) return {};
    const QString file = type.isEmpty() ? name : name + u'.' + type;
    // A name must stay inside the bundle.
    if (file.contains(u'/') || file.contains(u'\\') || file == QLatin1String("..")) return {};
    const QString path = QDir(m_dir).filePath(file);
    // Returns a null text, not just an empty one, because `imageNamed` tests `isNull`.
    return QFileInfo(path).isFile() ? path : QString();
}

QPixmap Bundle::imageNamed(const QString& fileName) const
{
    const QString path = pathForResource(fileName, {});
    if (path.isNull()) return {};
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

}  // namespace platform
