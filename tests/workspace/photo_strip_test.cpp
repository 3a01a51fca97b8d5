// Cutting the capture window's strip out of a camera photo: the fractions per device class, the
// orientation mapping, the whole-pixel cut, the reduction and the black-and-white copy.
#include <gtest/gtest.h>

#include <QPainter>

#include "main_screen_fixture.h"
#include "platform/core/device.h"
#include "workspace/photo/photo_strip.h"

using platform::ImageOrientation;
using namespace photostrip;

namespace {

::testing::AssertionResult near(const QRectF& actual, const QRectF& expected, qreal tolerance)
{
    // Passes only when each of x, y, width and height differs from the expected value by strictly
    // less than `tolerance`.
    if (std::abs(actual.x() - expected.x()) < tolerance &&
        std::abs(actual.y() - expected.y()) < tolerance &&
        std::abs(actual.width() - expected.width()) < tolerance &&
        std::abs(actual.height() - expected.height()) < tolerance)
        return ::testing::AssertionSuccess();
    // The failure message shows only the actual rectangle; the expected one is in the test's own
    // table.
    return ::testing::AssertionFailure() << "got (" << actual.x() << ", " << actual.y() << ", "
                                         << actual.width() << ", " << actual.height() << ")";
}

}  // namespace

TEST(PhotoStrip, DeviceClassFollowsIdiomAndScreenHeight)
{
    const struct {
        const char* device;
        DeviceClass expected;
    } cases[] = {{"phone", DeviceClass::Phone},
                 {"phone-tall", DeviceClass::Phone},
                 {"phone-plus", DeviceClass::Phone},
                 {"phone-small", DeviceClass::SmallPhone},
                 {"tablet", DeviceClass::Tablet}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The named profile is dereferenced directly, so each of these names must exist in the
        // device profiles.
        EXPECT_EQ(deviceClassOf(*platform::DeviceProfile::named(QLatin1String(c.device))),
                  c.expected);
    }
    // An unspecified idiom at a tablet's 768 x 1024 size still counts as a phone, so size alone
    // never makes a tablet.
    platform::DeviceProfile unspecified{QStringLiteral("x"), QSizeF(768, 1024),
                                        platform::Idiom::Unspecified, QStringLiteral("7.0")};
    EXPECT_EQ(deviceClassOf(unspecified), DeviceClass::Phone);
}

// Worked for the phone on 2448 x 3264: x = 0.31 * 2448 = 758.88, y = 0.453 * 3264 = 1478.592,
// width = 0.375 * 2448 = 918 and height = 0.05 * 3264 = 163.2; the small phone uses 0.3, 0.413 and
// 0.4 instead, and the tablet uses 0.255, 0.453, 0.49 and 0.07.
TEST(PhotoStrip, RectanglesOfThePortraitPhotoAndTheTabletPhoto)
{
    const struct {
        const char* name;
        QSizeF photo;
        DeviceClass deviceClass;
        QRectF upright;
        QRectF stored;  // orientation right
        QRect pixels;
    } cases[] = {
        {"phone above 480",
         {2448, 3264},
         DeviceClass::Phone,
         {758.88, 1478.592, 918, 163.2},
         {1478.592, 771.12, 163.2, 918},
         {1478, 771, 164, 919}},
        {"phone of 480",
         {2448, 3264},
         DeviceClass::SmallPhone,
         {734.4, 1348.032, 979.2, 163.2},
         {1348.032, 734.4, 163.2, 979.2},
         {1348, 734, 164, 980}},
        {"tablet",
         {1936, 2592},
         DeviceClass::Tablet,
         {493.68, 1174.176, 948.64, 181.44},
         {1174.176, 493.68, 181.44, 948.64},
         {1174, 493, 182, 950}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Orientation Right swaps the axes: stored x is upright y, and stored y = 2448 - 758.88 -
        // 918 = 771.12.
        const QRectF strip = stripRect(c.photo, c.deviceClass);
        EXPECT_TRUE(near(strip, c.upright, 1e-9));
        const QRectF stored = storedRect(strip, c.photo, ImageOrientation::Right);
        EXPECT_TRUE(near(stored, c.stored, 1e-9));
        // The stored bitmap is the photo transposed, 3264 x 2448. The box floors its left and top
        // edges and ceils its right and bottom edges: 1478.592 + 163.2 = 1641.792 ceils to 1642,
        // so the width is 164.
        EXPECT_EQ(pixelBox(stored, c.photo.transposed().toSize()), c.pixels);
    }
}

TEST(PhotoStrip, OrientationMapping)
{
    const QSizeF photo(100, 200);
    const QPointF p(10, 30);
    const struct {
        ImageOrientation orientation;
        QPointF expected;
    } cases[] = {{ImageOrientation::Up, {10, 30}},
                 {ImageOrientation::Down, {90, 170}},
                 {ImageOrientation::Left, {170, 10}},
                 {ImageOrientation::Right, {30, 90}},
                 // Mirrored photos are cut as if upright.
                 {ImageOrientation::UpMirrored, {10, 30}},
                 {ImageOrientation::DownMirrored, {10, 30}},
                 {ImageOrientation::LeftMirrored, {10, 30}},
                 {ImageOrientation::RightMirrored, {10, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        // For the 100 x 200 photo: Down gives (100 - 10, 200 - 30); Left gives (200 - 30, 10);
        // Right gives (30, 100 - 10).
        EXPECT_EQ(mapToStored(p, photo, c.orientation), c.expected);
    }
    // The bounding box of a mapped rectangle is normalised.
    EXPECT_EQ(storedRect(QRectF(10, 30, 20, 5), photo, ImageOrientation::Down),
              QRectF(70, 165, 20, 5));
}

TEST(PhotoStrip, PixelBoxRoundsOutwardAndClips)
{
    const QSize bitmap(100, 50);
    // The right edge 20.3 ceils to 21, giving a width of 11; the bottom edge 8.1 ceils to 9,
    // giving a height of 4.
    EXPECT_EQ(pixelBox(QRectF(10.2, 5.9, 10.1, 2.2), bitmap), QRect(10, 5, 11, 4));
    EXPECT_EQ(pixelBox(QRectF(10, 5, 20, 10), bitmap), QRect(10, 5, 20, 10));
    // The box 90..121 x 45..76 is clipped to the 100 x 50 bitmap.
    EXPECT_EQ(pixelBox(QRectF(90.5, 45.5, 30, 30), bitmap), QRect(90, 45, 10, 5));
    EXPECT_TRUE(pixelBox(QRectF(120, 60, 10, 10), bitmap).isEmpty());
}

TEST(PhotoStrip, ReductionToSixHundredNeverEnlarges)
{
    const struct {
        QSizeF piece;
        QSizeF reduced;
        QSize pixels;
    } cases[] = {{{600, 80}, {600, 80}, {600, 80}},
                 {{1200, 100}, {600, 50}, {600, 50}},
                 {{500, 700}, {500.0 / 700 * 600, 600}, {429, 600}},
                 {{800, 800}, {600, 600}, {600, 600}},
                 {{919, 164}, {600, 164.0 / 919 * 600}, {600, 107}},
                 {{40, 12}, {40, 12}, {40, 12}},
                 {{80, 600}, {80, 600}, {80, 600}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece.width());
        // The longer side is capped at 600 with the aspect kept. For 500 x 700 the height becomes
        // 600 and the width 428.57.
        const QSizeF reduced = reducedSize(c.piece);
        EXPECT_DOUBLE_EQ(reduced.width(), c.reduced.width());
        EXPECT_DOUBLE_EQ(reduced.height(), c.reduced.height());
        // Pixel sizes round to the nearest whole pixel: 428.57 becomes 429 and 107.07 becomes 107.
        EXPECT_EQ(pixelSize(reduced), c.pixels);
    }
}

// A right-oriented portrait photo whose strip is painted in the stored bitmap: left half of the
// upright strip red, right half blue, everything else white. The cut must find exactly that,
// upright and reduced.
TEST(PhotoStrip, CutTakesTheStripUprightAndReduced)
{
    const QSizeF upright(2448, 3264);
    QImage uprightImage(upright.toSize(), QImage::Format_RGB32);
    uprightImage.fill(Qt::white);
    // The aligned box here is 919 x 164, so the red half is 459 pixels wide and the blue half is
    // 460.
    const QRect box = stripRect(upright, DeviceClass::Phone).toAlignedRect();
    {
        QPainter painter(&uprightImage);
        painter.fillRect(QRect(box.left(), box.top(), box.width() / 2, box.height()), Qt::red);
        painter.fillRect(QRect(box.left() + box.width() / 2, box.top(),
                               box.width() - box.width() / 2, box.height()),
                         Qt::blue);
    }
    // Each rotation stores the same upright picture under the tag that undoes it, so every
    // orientation must produce the same strip.
    for (const auto& [orientation, stored] :
         {std::pair{ImageOrientation::Right, uprightImage.transformed(QTransform().rotate(-90))},
          std::pair{ImageOrientation::Up, uprightImage},
          std::pair{ImageOrientation::Down, uprightImage.transformed(QTransform().rotate(180))},
          std::pair{ImageOrientation::Left, uprightImage.transformed(QTransform().rotate(90))}}) {
        SCOPED_TRACE(int(orientation));
        const QImage strip = cutStrip(platform::Photo{stored, orientation}, DeviceClass::Phone);
        // The 919 x 164 piece reduces to 600 x 107, as in the reduction table.
        ASSERT_EQ(strip.size(), QSize(600, 107));
        // The samples are on the middle row, well inside each half; the loose thresholds allow for
        // the colours blending during smoothing.
        const QColor left = strip.pixelColor(100, 53);
        const QColor right = strip.pixelColor(500, 53);
        EXPECT_GT(left.red(), 200);
        EXPECT_LT(left.blue(), 60);
        EXPECT_GT(right.blue(), 200);
        EXPECT_LT(right.red(), 60);
    }
    // An empty photo gives a null strip.
    EXPECT_TRUE(cutStrip(platform::Photo{}, DeviceClass::Phone).isNull());
}

// A photo whose scale leaves it no size in points has its strip outside the bitmap: nothing is
// cut, rather than the whole photo.
TEST(PhotoStrip, AStripOutsideTheBitmapCutsNothing)
{
    QImage bitmap(800, 600, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    // A zero or negative scale is tried against every device class.
    const qreal scales[] = {0, -2};
    for (const qreal scale : scales) {
        SCOPED_TRACE(scale);
        for (const DeviceClass device :
             {DeviceClass::Phone, DeviceClass::SmallPhone, DeviceClass::Tablet}) {
            EXPECT_TRUE(
                cutStrip(platform::Photo{bitmap, ImageOrientation::Right, scale}, device).isNull());
        }
    }
}

TEST(PhotoStrip, BlackAndWhiteCopy)
{
    // Grey level of the Rec. 709 luma, contrast 1.1 about the middle, times 2^0.7, clamped.
    const struct {
        QColor in;
        int grey;
    } cases[] = {{Qt::white, 255}, {Qt::black, 0}, {QColor(128, 128, 128), 208},
                 {Qt::red, 76},    {Qt::blue, 12}, {QColor(60, 60, 60), 87}};
    // The input is ARGB32, and the copy must still be 32-bit and fully opaque.
    QImage image(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < int(std::size(cases)); ++i) image.setPixelColor(i, 0, cases[i].in);
    const QImage copy = blackAndWhite(image);
    ASSERT_EQ(copy.size(), image.size());
    EXPECT_EQ(copy.depth(), 32);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const QColor out = copy.pixelColor(i, 0);
        EXPECT_NEAR(out.red(), cases[i].grey, 1);
        EXPECT_EQ(out.red(), out.green());
        EXPECT_EQ(out.red(), out.blue());
        EXPECT_EQ(out.alpha(), 255);
    }
    EXPECT_TRUE(blackAndWhite(QImage()).isNull());
}
