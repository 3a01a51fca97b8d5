#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include "platform/core/weak_delegate.h"

namespace platform {

// How a photo's stored bitmap is turned to be seen upright, as the device tags its photos. A
// portrait photo of the device's camera lies on its side in the bitmap and is tagged `Right`.
enum class ImageOrientation {
    Up,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored,
};

// The tag of an EXIF orientation value (1-8); any other value counts as upright.
ImageOrientation orientationFromExif(int value);
// Whether the upright picture has the stored bitmap's width and height swapped.
bool swapsSides(ImageOrientation orientation);

// A camera photo: the bitmap as stored, its orientation tag and its scale (pixels per point).
struct Photo {
    QImage bitmap;
    ImageOrientation orientation = ImageOrientation::Up;
    qreal scale = 1;

    bool isNull() const { return bitmap.isNull(); }
    // The upright size in points.
    QSizeF size() const;
    // The bitmap turned upright.
    QImage upright() const;
};

// Reads an image file keeping its bitmap as stored and its orientation tag; a null photo (and
// the reason in `error`) when the file cannot be read.
Photo loadPhoto(const QString& path, QString* error = nullptr);

class CameraController;

// What the camera tells the object that opened it, on the main thread.
class CameraControllerDelegate {
public:
    virtual ~CameraControllerDelegate() = default;
    // The picture asked for by `takePicture`. A null photo when the camera failed to take one.
    virtual void didFinishPickingPhoto(CameraController* camera, const Photo& photo) = 0;
};

// The device camera shown full screen: the live preview under an overlay view, presented over
// a screen until dismissed. On the desktop it is the system's default camera, or, when the
// setting "CameraStandInFolder" names a folder of images, that folder: each picture taken is the
// next image of the folder in name order (after the last, the first again), with its EXIF
// orientation tag, and the preview shows the image the next picture will take.
class CameraController final : public QObject {
    Q_OBJECT
public:
    // Whether a camera can be used now: the stand-in folder when it is set (it must hold an
    // image), else a video input of the system.
    static bool isCameraAvailable();
    // What the user is told when no camera is available, in the user's language: a title and a
    // message that names what to connect or which setting to fill in.
    static QString unavailableTitle();
    static QString unavailableMessage();

    explicit CameraController(CameraControllerDelegate* delegate, QObject* parent = nullptr);
    ~CameraController() override;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // The camera's own controls (a shutter button) are never drawn here; the flag is kept for
    // what asked for it, like editing and the flash.
    bool showsCameraControls() const { return mShowsControls; }
    void setShowsCameraControls(bool shows) { mShowsControls = shows; }
    bool allowsEditing() const { return mAllowsEditing; }
    void setAllowsEditing(bool allows) { mAllowsEditing = allows; }
    void setFlashOn(bool on) { mFlashOn = on; }

    // The overlay drawn over the preview, covering the camera's view; the camera owns it.
    QWidget* cameraOverlayView() const { return mOverlay; }
    void setCameraOverlayView(QWidget* overlay);

    // The preview is a 4:3 picture as wide as the view at its top; the transform is applied to
    // it about its own centre.
    QTransform cameraViewTransform() const { return mTransform; }
    void setCameraViewTransform(const QTransform& transform);
    // Where the preview is drawn in the view, after the transform.
    QRectF previewFrame() const;

    // The camera's full-screen view (made with the controller).
    QWidget* view() const { return mView; }

    // Shows the view over `screen`'s whole window, above everything in it, and starts the
    // camera. `animated` is accepted for the caller's sake; the desktop shows it at once.
    void present(QWidget* screen, bool animated);
    // Hides the view and stops the camera; the view and its children stay with the controller.
    void dismiss(bool animated);
    bool isPresented() const { return mPresented; }

    // Takes a picture; the delegate hears of it on a later pass of the run loop.
    void takePicture();

    // The stand-in folder's images in the order they are taken; empty when none is set.
    static QStringList standInImages();
    // The stand-in image the next picture takes (shared by every controller of the run).
    static void setNextStandInIndex(int index);

private:
    class Preview;
    class Device;
    void deliver(const Photo& photo);
    void showNextStandIn();

    WeakDelegate<CameraControllerDelegate> mDelegate;
    QPointer<QWidget> mView;  // a Preview
    Preview* preview() const;
    QPointer<QWidget> mOverlay;
    QTransform mTransform;
    Device* mDevice = nullptr;  // the system camera, while presented without a stand-in
    bool mPresented = false;
    bool mShowsControls = true;
    bool mAllowsEditing = false;
    bool mFlashOn = false;
};

}  // namespace platform
