#include "platform/media/camera.h"

#include <memory>

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include "platform/core/configuration.h"
#include "platform/core/console.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/media/media_backend.h"
#include "platform/widgets/view.h"

namespace platform {

// Values 2 to 8 map as EXIF defines; 1 and any value out of range fall to Up.
ImageOrientation orientationFromExif(int value)
{
    switch (value) {
    case 2:
        return ImageOrientation::UpMirrored;
    case 3:
        return ImageOrientation::Down;
    case 4:
        return ImageOrientation::DownMirrored;
    case 5:
        return ImageOrientation::LeftMirrored;
    case 6:
        return ImageOrientation::Right;
    case 7:
        return ImageOrientation::RightMirrored;
    case 8:
        return ImageOrientation::Left;
    default:
        return ImageOrientation::Up;
    }
}

bool swapsSides(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

QSizeF Photo::size() const
{
    // A null bitmap or a non-positive scale gives an empty size rather than a division by zero.
    // Example: a 4000x3000 bitmap at scale 2 tagged Right is 2000x1500 stored, so 1500x2000 points
    // upright.
    if (bitmap.isNull() || scale <= 0) return {};
    const QSizeF stored = QSizeF(bitmap.size()) / scale;
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QImage Photo::upright() const
{
    // In Qt's y-down coordinates this is a clockwise quarter turn; Left uses 270 for the opposite
    // turn.
    const auto quarterTurn = [](const QImage& image) {
        return image.transformed(QTransform().rotate(90));
    };
    switch (orientation) {
    case ImageOrientation::Up:
        return bitmap;
    case ImageOrientation::UpMirrored:
        return bitmap.mirrored(true, false);
    case ImageOrientation::Down:
        // Flipping both axes is the same as a half turn.
        return bitmap.mirrored(true, true);
    case ImageOrientation::DownMirrored:
        return bitmap.mirrored(false, true);
    case ImageOrientation::Right:
        return quarterTurn(bitmap);
    case ImageOrientation::Left:
        return bitmap.transformed(QTransform().rotate(270));
    case ImageOrientation::LeftMirrored:
        // The mirrored sideways tags flip first and then take the quarter turn.
        return quarterTurn(bitmap.mirrored(false, true));
    case ImageOrientation::RightMirrored:
        return quarterTurn(bitmap.mirrored(true, false));
    }
    // Reached only when orientation holds a value outside the enum.
    return bitmap;
}

namespace {

// The EXIF orientation value of the transformation Qt reads from an image's metadata.
int exifOf(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

}  // namespace

Photo loadPhoto(const QString& path, QString* error)
{
    QImageReader reader(path);
    // Auto-transform is off so the bitmap stays as stored; the orientation travels in the tag, and
    // upright() applies it when asked.
    reader.setAutoTransform(false);
    Photo photo;
    photo.bitmap = reader.read();
    if (photo.bitmap.isNull()) {
        if (error) *error = reader.errorString();
        return {};
    }
    // Qt's flags go back through the EXIF number, so files and orientationFromExif share one
    // mapping.
    photo.orientation = orientationFromExif(exifOf(reader.transformation()));
    return photo;
}

// The camera's full-screen view: the latest preview picture, drawn through the transform, under
// the overlay.
class CameraController::Preview final : public QWidget {
public:
    explicit Preview(CameraController* owner) : mOwner(owner)
    {
        view::setBackgroundColor(this, Qt::black);
        // paintEvent fills every pixel black first, so Qt need not clear the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setPicture(const QImage& picture)
    {
        mPicture = picture;
        update();
    }
    QImage picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // Without a picture, or once the controller is gone, only the black fill shows.
        if (mPicture.isNull() || !mOwner) return;
        view::drawInPoints(painter);
        // The picture fills the preview's frame, cut at its sides or ends as needed.
        const QRectF target = mOwner->previewFrame();
        // Example: a 640x480 frame into a 390x520 target is scaled by expanding to about 693x520
        // and centred, so the clip cuts about 152 points from each side.
        const QSizeF fitted =
            QSizeF(mPicture.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF drawn(target.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(target);
        painter.drawImage(drawn, mPicture);
    }

private:
    QPointer<CameraController> mOwner;
    QImage mPicture;
};

// The system's default camera with its preview and still-image capture, from the media module.
class CameraController::Device final : public QObject, private CameraEvents {
public:
    // Null when the camera cannot be started (the media module cannot be loaded).
    static Device* start(CameraController* owner, Preview* preview)
    {
        MediaBackend* media = mediaBackend();
        if (!media) return nullptr;
        auto* device = new Device(owner, preview);
        // The Device is a child of the controller; startCamera may give null, and capture then
        // counts as a failure.
        device->mCamera.reset(media->startCamera(device));
        return device;
    }
    void capture()
    {
        if (mCamera && mCamera->capture()) return;
        // A camera that cannot capture still answers: a null photo is posted, so the delegate
        // hears of it on a later pass, not inside takePicture.
        runloop::postToMainThread(parent(), [owner = static_cast<CameraController*>(parent())] {
            owner->deliver(Photo{});
        });
    }

private:
    Device(CameraController* owner, Preview* preview) : QObject(owner), mPreview(preview) {}

    void cameraPreviewFrame(const QImage& frame) override
    {
        if (mPreview) mPreview->setPicture(frame);
    }
    void cameraCaptured(const QImage& picture) override
    {
        // A captured still carries no tag, so it is taken as Up at scale 1.
        static_cast<CameraController*>(parent())->deliver(picture.isNull() ? Photo{}
                                                                           : Photo{picture});
    }
    void cameraMessage(const QString& message) override { CONSOLE << "camera:" << message; }

    QPointer<Preview> mPreview;
    std::unique_ptr<CameraDevice> mCamera;  // deleted first: it stops the camera
};

namespace {

QString standInFolder()
{
    return Configuration::forPlatform().value(config::CameraStandInFolder);
}

int g_nextStandIn = 0;

}  // namespace

CameraController::Preview* CameraController::preview() const
{
    return static_cast<Preview*>(mView.data());
}

QStringList CameraController::standInImages()
{
    const QString folder = standInFolder();
    if (folder.isEmpty()) return {};
    QStringList filters;
    // One filter per format Qt can read; sorting by name gives the order pictures are taken.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(format);
    QDir dir(folder);
    QStringList images;
    for (const QString& name : dir.entryList(filters, QDir::Files, QDir::Name))
        images << dir.filePath(name);
    return images;
}

void CameraController::setNextStandInIndex(int index)
{
    g_nextStandIn = index;
}

bool CameraController::isCameraAvailable()
{
    // With a folder set, a connected camera is not consulted at all.
    if (!standInFolder().isEmpty()) return !standInImages().isEmpty();
    MediaBackend* media = mediaBackend();
    return media && media->hasCamera();
}

QString CameraController::unavailableTitle()
{
    return localized(QStringLiteral("No Camera"));
}

QString CameraController::unavailableMessage()
{
    const QString folder = standInFolder();
    if (!folder.isEmpty())
        return localized(QStringLiteral("The folder that CameraStandInFolder names holds no "
                                        "pictures: %1"))
            .arg(QDir::toNativeSeparators(folder));
    // The setting's file, not its environment variable: the variable's long name is one word
    // that an alert's width cannot hold on a small phone.
    return localized(QStringLiteral("No camera is available. Connect a camera, or set "
                                    "CameraStandInFolder in %1 to a folder of pictures."))
        .arg(Configuration::forPlatform().filePath());
}

CameraController::CameraController(CameraControllerDelegate* delegate, QObject* parent)
    : QObject(parent)
{
    mDelegate.set(delegate);
    mView = new Preview(this);
    mView->hide();
}

CameraController::~CameraController()
{
    // The device goes before the view it draws into; the overlay, a child of the view, goes with
    // the view.
    delete mDevice;
    mDevice = nullptr;
    delete mView.data();
}

void CameraController::setCameraOverlayView(QWidget* overlay)
{
    // A different overlay deletes the old one; setting the same widget again keeps it, and null
    // deletes the current one and leaves none.
    if (mOverlay && mOverlay != overlay) delete mOverlay.data();
    mOverlay = overlay;
    if (!overlay) return;
    overlay->setParent(mView);
    // present sizes the overlay again once the view's final size is known.
    view::setFrame(overlay, QRectF(QPointF(0, 0), view::frame(mView).size()));
    overlay->show();
}

void CameraController::setCameraViewTransform(const QTransform& transform)
{
    mTransform = transform;
    mView->update();
}

QRectF CameraController::previewFrame() const
{
    const qreal w = view::frame(mView).width();
    // A 4:3 portrait picture at the top: a view 390 wide gives 0,0 390x520. A 1.5x scale about its
    // centre (195,260) maps that to -97.5,-130 585x780.
    const QRectF preview(0, 0, w, w * 4 / 3);
    // About the preview's own centre, as the device applies a view's transform.
    const QPointF centre = preview.center();
    // QTransform products apply left to right: move the centre to the origin, apply mTransform,
    // move back.
    QTransform about = QTransform::fromTranslate(-centre.x(), -centre.y()) * mTransform *
                       QTransform::fromTranslate(centre.x(), centre.y());
    return about.mapRect(preview);
}

void CameraController::present(QWidget* screen, bool /*animated*/)
{
    // A null screen leaves the view without a parent, sized to its own bounds.
    QWidget* host = screen ? screen->window() : nullptr;
    mView->setParent(host);
    const QSizeF size = view::pointBounds(host ? host : mView.data()).size();
    view::setFrame(mView, QRectF(QPointF(0, 0), size));
    if (mOverlay) view::setFrame(mOverlay, QRectF(QPointF(0, 0), size));
    mPresented = true;
    // A second present without dismiss keeps the device already running.
    if (!standInFolder().isEmpty())
        showNextStandIn();
    else if (!mDevice)
        mDevice = Device::start(this, preview());
    mView->show();
    mView->raise();
}

void CameraController::dismiss(bool /*animated*/)
{
    mPresented = false;
    delete mDevice;
    mDevice = nullptr;
    mView->hide();
}

void CameraController::showNextStandIn()
{
    const QStringList images = standInImages();
    if (images.isEmpty()) {
        // A folder with no images clears the preview to black.
        preview()->setPicture({});
        return;
    }
    // The preview shows the image upright, while takePicture hands on the stored bitmap with its
    // tag.
    preview()->setPicture(loadPhoto(images.at(g_nextStandIn % images.size())).upright());
}

void CameraController::takePicture()
{
    if (mDevice) {
        mDevice->capture();
        return;
    }
    const QStringList images = standInImages();
    Photo photo;
    if (!images.isEmpty()) {
        const QString path = images.at(g_nextStandIn % images.size());
        // The counter advances before the preview updates, so the preview shows the next picture's
        // image. Example: with 3 images at index 2, this picture is image 2, the counter wraps to
        // 0 and the preview shows image 0.
        g_nextStandIn = (g_nextStandIn + 1) % images.size();
        QString error;
        photo = loadPhoto(path, &error);
        if (photo.isNull()) CONSOLE << "camera: cannot read" << path << ":" << error;
        showNextStandIn();
    }
    // The guarded pointer drops the delivery if the controller is deleted before the posted call
    // runs.
    QPointer<CameraController> self = this;
    runloop::postToMainThread(this, [self, photo] {
        if (self) self->deliver(photo);
    });
}

void CameraController::deliver(const Photo& photo)
{
    // Nothing is told when the weak delegate no longer gives an object.
    if (CameraControllerDelegate* delegate = mDelegate.get())
        delegate->didFinishPickingPhoto(this, photo);
}

}  // namespace platform
