#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace platform {

// The app's resource bundle: one flat folder of resources (images, layouts, string tables, the
// sentence database), found at PARLANCE_RESOURCE_DIR, else beside the build, else in the
// installed share folder.
class Bundle final {
public:
    static Bundle& main();
    explicit Bundle(QString directory);

    const QString& directory() const { return mDir; }
    // The path of the resource `name`.`type` (type may be empty), or a null text when absent.
    QString pathForResource(const QString& name, const QString& type) const;
    // The image of a file name such as "mic.png"; a null pixmap when absent. Waits for a decode
    // that `preloadImages` started.
    QPixmap imageNamed(const QString& fileName);
    // Starts decoding these images on worker threads, so that the first screen's pictures are
    // ready when it asks for them instead of being decoded one after another on the main thread.
    void preloadImages(const QStringList& fileNames);

    // Writes the decoded pixels of the picture at `path` beside it ("<path>.pixels"), so that
    // reading it later is a copy instead of a decode; false when it cannot be read or written.
    // A picture without them, or with ones that do not hold together, is decoded as before.
    static bool prepareImage(const QString& path);

    // Points the main bundle elsewhere (tests).
    static void setMainDirectory(const QString& directory);

private:
    QString mDir;
    QHash<QString, QFuture<QImage>> mDecoding;  // by path
};

}  // namespace platform
