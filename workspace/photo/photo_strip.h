#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include "platform/media/camera.h"

namespace platform {
struct DeviceProfile;
}

// Cutting the printed line under the photo mode's capture window out of a camera photo: pure
// computations on the photo's size, orientation tag and pixels, without screens or camera.
namespace photostrip {

// Which strip fractions apply: they follow where the capture window lies over the preview on
// each kind of screen.
enum class DeviceClass { Tablet, Phone, SmallPhone };

// Tablet when the device reports an idiom other than phone; else a phone whose screen is taller
// than 480 points, or one of 480 points or less.
DeviceClass deviceClassOf(const platform::DeviceProfile& device);

// The strip in upright coordinates of a photo of upright size `upright`.
QRectF stripRect(const QSizeF& upright, DeviceClass deviceClass);

// A point of the upright photo in the coordinates of its stored bitmap. Mirrored tags are taken
// as upright.
QPointF mapToStored(const QPointF& point, const QSizeF& upright,
                    platform::ImageOrientation orientation);
// The bounding box of the mapped rectangle.
QRectF storedRect(const QRectF& uprightRect, const QSizeF& upright,
                  platform::ImageOrientation orientation);
// The box on whole pixels: rounded outward, clipped to the bitmap; empty when nothing is left.
QRect pixelBox(const QRectF& storedRect, const QSize& bitmapSize);

// The size a piece is reduced to: at most 600 on its longer side, never enlarged.
QSizeF reducedSize(const QSizeF& piece);
// The bitmap size of a reduced piece: whole pixels, nearest, at least one.
QSize pixelSize(const QSizeF& reduced);

// The strip of `photo`, upright and reduced, at scale 1; null when the photo is null or the
// strip falls outside its bitmap.
QImage cutStrip(const platform::Photo& photo, DeviceClass deviceClass);

// The black-and-white copy handed to recognition: saturation 0, contrast 1.1 about mid-grey,
// then each component multiplied by 2^0.7, clamped; 32 bits per pixel, alpha kept.
QImage blackAndWhite(const QImage& strip);

}  // namespace photostrip
