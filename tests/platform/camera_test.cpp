// The camera stand-in and the photos it delivers: orientation tags read from the files, upright
// pictures, the folder's order, and the preview's fit.
#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/media/camera.h"
#include "platform/widgets/view.h"
#include "support/photo_files.h"
#include "support/temporary_home.h"
#include "support/wait.h"

using platform::CameraController;
using platform::ImageOrientation;
using platform::Photo;

namespace {

// An asymmetric picture: each quadrant its own colour, so any turn or mirror shows.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, Qt::red);
    // w - w / 2 takes the odd remainder. For w 81 the left half is 40 columns and the right half
    // 41, so the quadrants cover every pixel.
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    painter.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return image;
}

bool sameColours(const QImage& a, const QImage& b)
{
    // Sizes must agree exactly. Colours are sampled once at the centre of each quadrant, with a
    // tolerance of 40 per channel for JPEG loss.
    if (a.size() != b.size()) return false;
    for (const QPoint p :
         {QPoint(a.width() / 4, a.height() / 4), QPoint(3 * a.width() / 4, a.height() / 4),
          QPoint(a.width() / 4, 3 * a.height() / 4),
          QPoint(3 * a.width() / 4, 3 * a.height() / 4)}) {
        const QColor x = a.pixelColor(p);
        const QColor y = b.pixelColor(p);
        if (std::abs(x.red() - y.red()) > 40 || std::abs(x.green() - y.green()) > 40 ||
            std::abs(x.blue() - y.blue()) > 40)
            return false;
    }
    return true;
}

struct Recorder : platform::CameraControllerDelegate {
    void didFinishPickingPhoto(CameraController*, const Photo& photo) override
    {
        photos.append(photo);
    }
    // Photos in delivery order. Tests poll its size, since delivery comes after the call that
    // asked for it.
    QList<Photo> photos;
};

class StandInCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The controller takes its pictures from the folder this variable names; each test gives
        // it its own empty temporary directory.
        qputenv("PARLANCE_CAMERA_STAND_IN_FOLDER", folder.path().toUtf8());
        // Resets the shared position, so a test's first picture is the first file by name.
        CameraController::setNextStandInIndex(0);
    }
    void TearDown() override { qunsetenv("PARLANCE_CAMERA_STAND_IN_FOLDER"); }

    testsupport::TemporaryHome home;
    QTemporaryDir folder;
};

}  // namespace

TEST(PhotoFile, OrientationTagIsReadAndTurnsTheBitmapUpright)
{
    QTemporaryDir dir;
    const QImage stored = quadrants(80, 60);
    const struct {
        int exif;
        ImageOrientation orientation;
    } cases[] = {{1, ImageOrientation::Up},
                 {2, ImageOrientation::UpMirrored},
                 {3, ImageOrientation::Down},
                 {4, ImageOrientation::DownMirrored},
                 {5, ImageOrientation::LeftMirrored},
                 {6, ImageOrientation::Right},
                 {7, ImageOrientation::RightMirrored},
                 {8, ImageOrientation::Left}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exif);
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(c.exif));
        ASSERT_TRUE(testsupport::writeJpegWithOrientation(stored, path, c.exif));
        const Photo photo = platform::loadPhoto(path);
        ASSERT_FALSE(photo.isNull());
        EXPECT_EQ(photo.orientation, c.orientation);
        // The bitmap keeps the stored 80 by 60 layout. Only size() and upright() apply the
        // orientation.
        EXPECT_EQ(photo.bitmap.size(), stored.size());  // kept as stored
        // Tags 5 to 8 include a quarter turn, so 80 by 60 stored reports as 60 by 80.
        const bool swapped = c.exif >= 5;
        EXPECT_EQ(photo.size(), swapped ? QSizeF(60, 80) : QSizeF(80, 60));
        // Upright as every EXIF-aware viewer shows it.
        QImageReader reader(path);
        // The reference applies the tag itself through QImageReader's automatic transform.
        reader.setAutoTransform(true);
        EXPECT_TRUE(sameColours(photo.upright(), reader.read()));
    }
}

TEST(PhotoFile, AnUnreadableFileGivesANullPhotoAndAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8\xff\xe1\x00\x02garbage");
    file.close();
    QString error;
    EXPECT_TRUE(platform::loadPhoto(path, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    // A missing file also gives a null photo; here no error string is requested.
    EXPECT_TRUE(platform::loadPhoto(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

// Without a camera the user is told what to connect or which setting to fill in: the folder that
// holds no pictures, or where the setting goes.
TEST_F(StandInCamera, WithoutACameraTheMessageNamesWhatToConnectOrSet)
{
    EXPECT_EQ(CameraController::unavailableTitle(), QStringLiteral("No Camera"));
    EXPECT_EQ(CameraController::unavailableMessage(),
              QStringLiteral("The folder that CameraStandInFolder names holds no pictures: ") +
                  QDir::toNativeSeparators(folder.path()));

    // Once the variable is unset, the message points to the configuration file and the setting's
    // name instead of to a folder.
    qunsetenv("PARLANCE_CAMERA_STAND_IN_FOLDER");
    const QString message = CameraController::unavailableMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("No camera is available. Connect a camera")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(platform::Configuration::forPlatform().filePath()))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("CameraStandInFolder"))) << message.toStdString();
}

TEST_F(StandInCamera, PicturesAreTheFolderImagesInNameOrderAndWrapAround)
{
    // With no images in it, the folder counts as no camera.
    EXPECT_FALSE(CameraController::isCameraAvailable());  // an empty folder is no camera
    ASSERT_TRUE(
        testsupport::writeJpegWithOrientation(quadrants(40, 30), folder.filePath("b.jpg"), 6));
    ASSERT_TRUE(quadrants(20, 10).save(folder.filePath("a.png")));
    QFile notes(folder.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an image");
    notes.close();
    EXPECT_TRUE(CameraController::isCameraAvailable());

    Recorder recorder;
    CameraController camera(&recorder);
    camera.present(nullptr, false);
    EXPECT_TRUE(camera.isPresented());
    // Three takes over two images, in name order: a.png, b.jpg, then back round to a.png.
    // notes.txt is never delivered.
    for (int i = 0; i < 3; ++i) camera.takePicture();
    EXPECT_TRUE(recorder.photos.isEmpty());  // delivered later, never inside the call
    // ASSERT, so a timeout stops the test before the indexing below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.photos.size() == 3; }));
    EXPECT_EQ(recorder.photos[0].bitmap.size(), QSize(20, 10));
    EXPECT_EQ(recorder.photos[0].orientation, ImageOrientation::Up);
    EXPECT_EQ(recorder.photos[1].bitmap.size(), QSize(40, 30));
    // b.jpg carries tag 6, so the photo is Right while its bitmap keeps the stored 40 by 30.
    EXPECT_EQ(recorder.photos[1].orientation, ImageOrientation::Right);
    EXPECT_EQ(recorder.photos[2].bitmap.size(), QSize(20, 10));
    camera.dismiss(false);
    EXPECT_FALSE(camera.isPresented());
    EXPECT_FALSE(camera.view()->isVisible());
}

TEST_F(StandInCamera, AnUnreadableImageIsDeliveredAsANullPhoto)
{
    QFile broken(folder.filePath("a.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xff\xd8 not really");
    broken.close();
    Recorder recorder;
    CameraController camera(&recorder);
    camera.present(nullptr, false);
    camera.takePicture();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.photos.size() == 1; }));
    // An unreadable file still produces one delivery, as a null photo.
    EXPECT_TRUE(recorder.photos[0].isNull());
}

TEST(CameraPreview, TheTransformIsAppliedAboutThePreviewCentre)
{
    Recorder recorder;
    CameraController camera(&recorder);
    // A 320 x 568 screen: the 4:3 preview is 426.67 high; moved by 70.67 and scaled by 1.331 it
    // covers the screen's height exactly.
    platform::view::setFrame(camera.view(), QRectF(0, 0, 320, 568));
    // c is 426.67, the height of a 4:3 preview on a 320-wide view.
    const qreal c = 320.0 * 4 / 3;
    QTransform fit = QTransform::fromTranslate(0, (568 - c) / 2);
    fit.scale(568 / c, 568 / c);
    camera.setCameraViewTransform(fit);
    // About the centre (160, 213.33), half the height, 213.33, scales by 1.331 to 284. With the
    // 70.67 shift, the top lands at 213.33 + 70.67 - 284 = 0 and the bottom at 568. The width
    // grows to 425.9 around x 160.
    const QRectF preview = camera.previewFrame();
    EXPECT_NEAR(preview.top(), 0, 1e-9);
    EXPECT_NEAR(preview.bottom(), 568, 1e-9);
    EXPECT_NEAR(preview.center().x(), 160, 1e-9);
    EXPECT_NEAR(preview.width(), 320 * 568 / c, 1e-9);
}
