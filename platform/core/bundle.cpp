#include "platform/core/bundle.h"

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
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
// A prepared picture: this header, then the rows of a QImage in one of the two formats below,
// without padding, in this machine's byte order (the build writes it for the machine it runs on).
constexpr char kPreparedMagic[8] = {'P', 'R', 'L', 'P', 'I', 'X', '0', '1'};
struct PreparedHeader {
    char magic[8];
    quint32 width;
    quint32 height;
    quint32 format;
};
constexpr int kPreparedSide = 8192;

QString preparedPathOf(const QString& path)
{
    return path + QStringLiteral(".pixels");
}

// Decodes into the format the raster paint engine draws from, so that making the pixmap on the
// main thread is only a hand-over.
QImage decodePng(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (!image.isNull())
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    return image;
}

// The prepared pixels of `path`, or a null image when there are none or they do not hold
// together (wrong header, a size that disagrees with the file's, a picture newer than them).
QImage readPrepared(const QString& path)
{
    QFile file(preparedPathOf(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    PreparedHeader header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return {};
    if (std::memcmp(header.magic, kPreparedMagic, sizeof kPreparedMagic) != 0) return {};
    const auto format = QImage::Format(header.format);
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) return {};
    if (header.width == 0 || header.height == 0 || header.width > kPreparedSide ||
        header.height > kPreparedSide)
        return {};
    const qint64 bytes = qint64(header.width) * header.height * 4;
    if (file.size() != qint64(sizeof header) + bytes) return {};
    if (QFileInfo(path).lastModified() > QFileInfo(file).lastModified()) return {};
    QImage image(int(header.width), int(header.height), format);
    if (image.isNull() || image.sizeInBytes() != bytes) return {};
    if (file.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes) return {};
    return image;
}

QImage decode(const QString& path)
{
    QImage image = readPrepared(path);
    return image.isNull() ? decodePng(path) : image;
}
}  // namespace

bool Bundle::prepareImage(const QString& path)
{
    const QImage image = decodePng(path);
    if (image.isNull() || image.width() > kPreparedSide || image.height() > kPreparedSide)
        return false;
    PreparedHeader header{};
    std::memcpy(header.magic, kPreparedMagic, sizeof kPreparedMagic);
    header.width = quint32(image.width());
    header.height = quint32(image.height());
    header.format = quint32(image.format());
    QSaveFile file(preparedPathOf(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        file.write(reinterpret_cast<const char*>(image.constScanLine(y)),
                   qint64(image.width()) * 4);
    return file.commit();
}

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
