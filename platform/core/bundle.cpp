#include "platform/core/bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <QPixmapCache>
#include <QtConcurrent/QtConcurrentRun>

namespace platform {

namespace {
QString defaultDirectory()
{
    const QByteArray env = qgetenv("PARLANCE_RESOURCE_DIR");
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

void Bundle::setMainDirectory(const QString& directory) { mainBundle() = Bundle(directory); }

Bundle::Bundle(QString directory) : mDir(std::move(directory)) {}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    if (name.isEmpty()) return {};
    const QString file = type.isEmpty() ? name : name + u'.' + type;
    // A name must stay inside the bundle.
    if (file.contains(u'/') || file.contains(u'\\') || file == QLatin1String("..")) return {};
    const QString path = QDir(mDir).filePath(file);
    return QFileInfo(path).isFile() ? path : QString();
}

namespace {
// Decodes into the format the raster paint engine draws from, so that making the pixmap on the
// main thread is only a hand-over.
QImage decode(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (!image.isNull())
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    return image;
}
}  // namespace

// Decoding leaves a core to the main thread, which builds the screen meanwhile.
QThreadPool* decodingPool()
{
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool(QCoreApplication::instance());
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 2));
        return threads;
    }();
    return pool;
}

QPixmap Bundle::imageNamed(const QString& fileName)
{
    const QString path = pathForResource(fileName, {});
    if (path.isNull()) return {};
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) return pixmap;
    const auto pending = mDecoding.constFind(path);
    const QImage image = pending != mDecoding.cend() ? pending->result() : decode(path);
    mDecoding.remove(path);
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

void Bundle::preloadImages(const QStringList& fileNames)
{
    // The main screen alone holds several megabytes of pictures.
    QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));
    for (const QString& name : fileNames) {
        const QString path = pathForResource(name, {});
        QPixmap cached;
        if (path.isNull() || mDecoding.contains(path) || QPixmapCache::find(path, &cached))
            continue;
        mDecoding.insert(path, QtConcurrent::run(decodingPool(), &decode, path));
    }
}

}  // namespace platform
