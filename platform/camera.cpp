#include "camera.h"

#include <QCamera>
#include <QDir>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include "configuration.h"
#include "console.h"
#include "run_loop.h"
#include "view.h"

namespace platform {

// Maps the EXIF orientation values 2–8; 1 and anything out of range give Up.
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

// True for the quarter turns, whose display swaps width and height.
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
    if (bitmap.isNull() || scale <= 0) return {};
    // For a 4000x3000 bitmap with scale 2 and orientation Right: stored is 2000x1500, and the
    // result is 1500x2000.
    const QSizeF stored = QSizeF(bitmap.size()) / scale;
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QImage Photo::upright() const
{
    const auto quarterTurn = [](const QImage& image) {
        // With y pointing down, `rotate(90)` turns clockwise, which undoes Right; Left takes 270.
        return image.transformed(QTransform().rotate(90));
    };
    switch (orientation) {
    case ImageOrientation::Up:
        return bitmap;
    case ImageOrientation::UpMirrored:
        return bitmap.mirrored(true, false);
    case ImageOrientation::Down:
        // Mirroring both axes is the same as a half turn.
        return bitmap.mirrored(true, true);
    case ImageOrientation::DownMirrored:
        return bitmap.mirrored(false, true);
    case ImageOrientation::Right:
        return quarterTurn(bitmap);
    case ImageOrientation::Left:
        return bitmap.transformed(QTransform().rotate(270));
    case ImageOrientation::LeftMirrored:
        return quarterTurn(bitmap.mirrored(false, true));
    case ImageOrientation::RightMirrored:
        return quarterTurn(bitmap.mirrored(true, false));
    }
    // Reached only for a value outside the listed enumerators.
    return bitmap;
}

namespace {

// The EXIF orientation value of the transformation Qt reads from an image's metadata.
int exifOf(QImageIOHandler::Transformations t)
{
    // Switches on int so that combined flag values such as Rotate90 match as single cases;
    // anything unlisted, including no transformation, gives 1.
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
    // The pixels stay as stored, and the orientation is recorded instead; `upright` applies it
    // later.
    reader.setAutoTransform(false);
    Photo photo;
    photo.bitmap = reader.read();
    if (photo.bitmap.isNull()) {
        if (error) *error = reader.errorString();
        // On failure this returns a default Photo; the error text is written only when a pointer
        // is given.
        return {};
    }
    // A reader that reports Rotate90 gives 6, which maps to Right, so `upright` turns the image a
    // quarter clockwise.
    photo.orientation = orientationFromExif(exifOf(reader.transformation()));
    return photo;
}

// The camera's full-screen view: the latest preview picture, drawn through the transform, under
// the overlay.
class CameraController::Preview final : public QWidget {
public:
    explicit Preview(CameraController* owner) : m_owner(owner)
    {
        view::setBackgroundColor(this, Qt::black);
        // Painting always fills the whole rect black first, so Qt can skip clearing the
        // background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setPicture(const QImage& picture)
    {
        m_picture = picture;
        update();
    }
    QImage picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull() || !m_owner) return;
        // The picture fills the preview's frame, cut at its sides or ends as needed.
        const QRectF target = m_owner->previewFrame();
        const QSizeF fitted =
            QSizeF(m_picture.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
        // A 640x480 picture in a 300x400 frame scales to about 533x400; it is centred there, and
        // the clip cuts its sides.
        const QRectF drawn(target.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(target);
        painter.drawImage(drawn, m_picture);
    }

private:
    // Guarded, so painting after the controller is gone leaves only black.
    QPointer<CameraController> m_owner;
    QImage m_picture;
};

// The system's default camera with its preview and still-image capture.
class CameraController::Device final : public QObject {
public:
    Device(CameraController* owner, Preview* preview) : QObject(owner)
    {
        // These objects are children of the Device, so deleting the Device frees them along with
        // the session.
        m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
        m_capture = new QImageCapture(this);
        m_sink = new QVideoSink(this);
        m_session.setCamera(m_camera);
        m_session.setImageCapture(m_capture);
        m_session.setVideoSink(m_sink);
        QPointer<Preview> target = preview;
        // The guarded pointer drops frames that arrive after the preview is deleted.
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [target](const QVideoFrame& frame) {
            if (target) target->setPicture(frame.toImage());
        });
        // The owner is the connection context, so these handlers go away when the controller is
        // destroyed.
        connect(m_capture, &QImageCapture::imageCaptured, owner,
                [owner](int, const QImage& image) { owner->deliver(Photo{image}); });
        connect(m_capture, &QImageCapture::errorOccurred, owner,
                [owner](int, QImageCapture::Error, const QString& message) {
                    CONSOLE << "camera: the picture failed:" << message;
                    owner->deliver(Photo{});
                });
        connect(m_camera, &QCamera::errorOccurred, this,
                [](QCamera::Error, const QString& message) { CONSOLE << "camera:" << message; });
        m_camera->start();
    }
    // Stops the camera before the session and its children are torn down.
    ~Device() override { m_camera->stop(); }
    void capture()
    {
        if (m_capture->isReadyForCapture())
            m_capture->capture();
        else
            runloop::postToMainThread(parent(), [owner = static_cast<CameraController*>(parent())] {
                owner->deliver(Photo{});
            });
    }

private:
    QMediaCaptureSession m_session;
    QCamera* m_camera = nullptr;
    QImageCapture* m_capture = nullptr;
    QVideoSink* m_sink = nullptr;
};

namespace {

QString standInFolder()
{
    // A non-empty folder switches the controller from the camera to that folder's images.
    return Configuration::standard().value(config::CameraStandInFolder);
}

// Shared by every controller; it is reduced modulo the image count wherever it is used.
int g_nextStandIn = 0;

}  // namespace

CameraController::Preview* CameraController::preview() const
{
    return static_cast<Preview*>(m_view.data());
}

QStringList CameraController::standInImages()
{
    const QString folder = standInFolder();
    if (folder.isEmpty()) return {};
    QStringList filters;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(format);
    QDir dir(folder);
    QStringList images;
    for (const QString& name : dir.entryList(filters, QDir::Files, QDir::Name))
        images << dir.filePath(name);
    return images;
}

int CameraController::nextStandInIndex()
{
    return g_nextStandIn;
}

void CameraController::setNextStandInIndex(int index)
{
    g_nextStandIn = index;
}

bool CameraController::isCameraAvailable()
{
    if (!standInFolder().isEmpty()) return !standInImages().isEmpty();
    return !QMediaDevices::videoInputs().isEmpty();
}

CameraController::CameraController(CameraControllerDelegate* delegate, QObject* parent)
    : QObject(parent)
{
    m_delegate.set(delegate);
    // The preview gets no parent here; `present` places it in a window, and the destructor deletes
    // it explicitly.
    m_view = new Preview(this);
    m_view->hide();
}

CameraController::~CameraController()
{
    // The device goes first, stopping the camera before the preview it feeds is deleted.
    delete m_device;
    m_device = nullptr;
    delete m_view.data();
}

void CameraController::setCameraOverlayView(QWidget* overlay)
{
    // Setting a different overlay, or null, deletes the current one; setting the same overlay
    // again keeps it.
    if (m_overlay && m_overlay != overlay) delete m_overlay.data();
    m_overlay = overlay;
    if (!overlay) return;
    overlay->setParent(m_view);
    // The overlay is sized to the preview's current frame; `present` resizes both again.
    view::setFrame(overlay, QRectF(QPointF(0, 0), view::frame(m_view).size()));
    overlay->show();
}

void CameraController::setCameraViewTransform(const QTransform& transform)
{
    m_transform = transform;
    m_view->update();
}

QRectF CameraController::previewFrame() const
{
    const qreal w = view::frame(m_view).width();
    // A width by 4:3 portrait height, so a width of 300 gives (0,0,300,400).
    const QRectF preview(0, 0, w, w * 4 / 3);
    // About the preview's own centre, as the device applies a view's transform.
    const QPointF centre = preview.center();
    // This translates the centre to the origin, applies the transform, then translates back. A 1.2
    // scale maps (0,0,300,400) to (-30,-40,360,480).
    QTransform about = QTransform::fromTranslate(-centre.x(), -centre.y()) * m_transform *
                       QTransform::fromTranslate(centre.x(), centre.y());
    return about.mapRect(preview);
}

void CameraController::present(QWidget* screen, bool /*animated*/)
{
    // Hosting in the top-level window makes the preview cover it; with no screen, the view stays
    // parentless and keeps its size.
    QWidget* host = screen ? screen->window() : nullptr;
    m_view->setParent(host);
    const QSizeF size = host ? QSizeF(host->size()) : QSizeF(m_view->size());
    view::setFrame(m_view, QRectF(QPointF(0, 0), size));
    if (m_overlay) view::setFrame(m_overlay, QRectF(QPointF(0, 0), size));
    m_presented = true;
    if (!standInFolder().isEmpty())
        showNextStandIn();
    else if (!m_device)
        m_device = new Device(this, preview());
    m_view->show();
    m_view->raise();
}

void CameraController::dismiss(bool /*animated*/)
{
    m_presented = false;
    // Deleting the device stops the camera; the next `present` makes a new one.
    delete m_device;
    m_device = nullptr;
    m_view->hide();
}

void CameraController::showNextStandIn()
{
    const QStringList images = standInImages();
    if (images.isEmpty()) {
        preview()->setPicture({});
        return;
    }
    // Shows the image at the current index without advancing it; the modulo keeps the index in
    // range if the folder shrank.
    preview()->setPicture(loadPhoto(images.at(g_nextStandIn % images.size())).upright());
}

void CameraController::takePicture()
{
    if (m_device) {
        m_device->capture();
        return;
    }
    const QStringList images = standInImages();
    Photo photo;
    if (!images.isEmpty()) {
        const QString path = images.at(g_nextStandIn % images.size());
        // The index advances before the preview refreshes, so the preview shows the next image to
        // be taken. With 3 images and index 2, the third is taken and the index becomes 0.
        g_nextStandIn = (g_nextStandIn + 1) % images.size();
        QString error;
        photo = loadPhoto(path, &error);
        if (photo.isNull()) CONSOLE << "camera: cannot read" << path << ":" << error;
        showNextStandIn();
    }
    // Delivery is posted for later on the main thread and skipped if the controller has been
    // destroyed meanwhile.
    QPointer<CameraController> self = this;
    runloop::postToMainThread(this, [self, photo] {
        if (self) self->deliver(photo);
    });
}

void CameraController::deliver(const Photo& photo)
{
    // Without a delegate, the photo is dropped.
    if (CameraControllerDelegate* delegate = m_delegate.get())
        delegate->didFinishPickingPhoto(this, photo);
}

}  // namespace platform
