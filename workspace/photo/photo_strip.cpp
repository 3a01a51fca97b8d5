/*
 * Turns a camera photo into the image recognition reads. The device class picks the strip's
 * fractions of the upright photo; the strip is mapped through the orientation tag into the stored
 * bitmap, scaled from points to pixels, snapped outward to whole pixels and clipped, then cut,
 * turned upright and reduced to at most 600 on its longer side. `blackAndWhite` then maps each
 * pixel's luma through one 256-entry table. Apart from one console line in `cutStrip`, every
 * function computes only from its arguments.
 */
#include "photo_strip.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QPainter>

#include "platform/core/console.h"
#include "platform/core/device.h"

using platform::ImageOrientation;

namespace photostrip {

namespace {
// The longer side a reduced strip may have: 1200 x 300 becomes 600 x 150.
constexpr qreal kLongestSide = 600;
// Rounding outward ignores a coordinate's floating-point noise below this, so that a side
// computed as 918.0000000001 is not taken as 919 pixels.
constexpr qreal kNoise = 1e-7;
}  // namespace

// Any idiom other than Unspecified or Phone counts as a tablet, so an unreported idiom falls to
// the height test: 568 tall is Phone, exactly 480 is SmallPhone.
DeviceClass deviceClassOf(const platform::DeviceProfile& device)
{
    if (device.idiom != platform::Idiom::Unspecified && device.idiom != platform::Idiom::Phone)
        return DeviceClass::Tablet;
    return device.bounds.height() > 480 ? DeviceClass::Phone : DeviceClass::SmallPhone;
}

// Fractions of the upright size: on a 1000 x 2000 photo the Phone strip is at x 310, y 906, 375
// wide and 100 tall. The empty rectangle at the end is reached only for a value outside the enum.
QRectF stripRect(const QSizeF& upright, DeviceClass deviceClass)
{
    const qreal w = upright.width();
    const qreal h = upright.height();
    switch (deviceClass) {
    case DeviceClass::Tablet:
        return {0.255 * w, 0.453 * h, 0.49 * w, 0.07 * h};
    case DeviceClass::Phone:
        return {0.31 * w, 0.453 * h, 0.375 * w, 0.05 * h};
    case DeviceClass::SmallPhone:
        return {0.3 * w, 0.413 * h, 0.4 * w, 0.05 * h};
    }
    return {};
}

// Each tag is a quarter or half turn, and the stored bitmap's sides swap for Left and Right: with
// Right and upright 3 x 4, (1, 0) becomes (0, 2). Any other tag returns the point unchanged.
QPointF mapToStored(const QPointF& p, const QSizeF& upright, ImageOrientation orientation)
{
    const qreal w = upright.width();
    const qreal h = upright.height();
    switch (orientation) {
    case ImageOrientation::Down:
        return {w - p.x(), h - p.y()};
    case ImageOrientation::Left:
        return {h - p.y(), p.x()};
    case ImageOrientation::Right:
        return {p.y(), w - p.x()};
    default:
        return p;
    }
}

// A quarter or half turn keeps the rectangle axis-aligned, so two opposite corners span it; they
// may swap roles after mapping, hence the normalisation.
QRectF storedRect(const QRectF& r, const QSizeF& upright, ImageOrientation orientation)
{
    const std::array corners{mapToStored(r.topLeft(), upright, orientation),
                             mapToStored(r.bottomRight(), upright, orientation)};
    return QRectF(corners[0], corners[1]).normalized();
}

// QRect's bottom-right is inclusive, so one is taken off the exclusive ceiling: left 10.2 and
// right 20.0000000001 give columns 10 to 19, ten pixels wide. Clipping can leave the box empty,
// which `cutStrip` checks.
QRect pixelBox(const QRectF& r, const QSize& bitmapSize)
{
    const int left = int(std::floor(r.left() + kNoise));
    const int top = int(std::floor(r.top() + kNoise));
    const int right = int(std::ceil(r.right() - kNoise));
    const int bottom = int(std::ceil(r.bottom() - kNoise));
    const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return box.intersected(QRect(QPoint(0, 0), bitmapSize));
}

// Scales the longer side to 600 and keeps the ratio; a square takes the second branch.
QSizeF reducedSize(const QSizeF& piece)
{
    const qreal a = piece.width();
    const qreal b = piece.height();
    if (a > b && a > kLongestSide) return {kLongestSide, b / a * kLongestSide};
    if (a <= b && b > kLongestSide) return {a / b * kLongestSide, kLongestSide};
    return piece;
}

// Rounds to the nearest pixel but keeps at least one, so 600 x 0.4 becomes 600 x 1 and the target
// is never empty.
QSize pixelSize(const QSizeF& reduced)
{
    return {std::max(1, int(std::lround(reduced.width()))),
            std::max(1, int(std::lround(reduced.height())))};
}

// The raw size is logged even for a null photo. The piece keeps the photo's orientation and scale,
// so `upright()` turns it as the whole photo would be turned. When the reduced size equals that
// upright piece, it is returned without redrawing; otherwise it is drawn into a transparent
// premultiplied image with smooth scaling.
QImage cutStrip(const platform::Photo& photo, DeviceClass deviceClass)
{
    const QSizeF upright = photo.size();
    CONSOLE
        << QStringLiteral("the raw size is {%1, %2}").arg(upright.width()).arg(upright.height());
    if (photo.isNull()) return {};
    const QRectF strip = stripRect(upright, deviceClass);
    // The strip is in points; the bitmap in pixels.
    const QRectF inBitmap = storedRect(strip, upright, photo.orientation);
    // Both corner and size are scaled, turning the stored-point rectangle into pixels before
    // rounding.
    const QRectF scaled(inBitmap.topLeft() * photo.scale, inBitmap.size() * photo.scale);
    const QRect box = pixelBox(scaled, photo.bitmap.size());
    if (box.isEmpty()) return {};

    const platform::Photo piece{photo.bitmap.copy(box), photo.orientation, photo.scale};
    const QImage upright_piece = piece.upright();
    const QSize target = pixelSize(reducedSize(piece.size()));
    if (target == upright_piece.size()) return upright_piece;
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(target)), upright_piece);
    painter.end();
    return out;
}

// Grey 128 gives 0.502 after contrast; times 2^0.7 (about 1.6245) that is 0.816, so 208. 0 stays
// 0, and every level from 155 up saturates at 255. The input is converted to byte-ordered RGBA so
// src[0..3] are R, G, B, A.
QImage blackAndWhite(const QImage& strip)
{
    if (strip.isNull()) return {};
    // One table for contrast and exposure: both act on the grey level alone.
    const qreal exposure = std::pow(2.0, 0.7);
    std::array<uchar, 256> level{};
    for (int v = 0; v < 256; ++v) {
        qreal c = (v / 255.0 - 0.5) * 1.1 + 0.5;
        c = std::clamp(c, 0.0, 1.0) * exposure;
        level[v] = uchar(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    }
    QImage in = strip.convertToFormat(QImage::Format_RGBA8888);
    QImage out(in.size(), QImage::Format_RGBA8888);
    for (int y = 0; y < in.height(); ++y) {
        const uchar* src = in.constScanLine(y);
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x, src += 4, dst += 4) {
            // Rec. 709 luma, integer weights summing to 2^16.
            const int luma = (13933 * src[0] + 46871 * src[1] + 4732 * src[2] + 32768) >> 16;
            // The weights sum to 65536 and 32768 rounds, so pure white gives exactly 255; the min
            // keeps the table index in range regardless.
            const uchar g = level[std::min(luma, 255)];
            dst[0] = dst[1] = dst[2] = g;
            dst[3] = src[3];
        }
    }
    return out;
}

}  // namespace photostrip
