#pragma once

#include <QImage>
#include <QString>

namespace testsupport {

// Writes `stored` as a JPEG file carrying the EXIF orientation value `exifOrientation` (1-8),
// as a camera stores a photo: the bitmap as it lies, the tag telling how to turn it upright.
bool writeJpegWithOrientation(const QImage& stored, const QString& path, int exifOrientation);

// The stored bitmap a camera would keep for the upright picture `upright` under the EXIF
// orientation 1, 3, 6 or 8 (turned the other way, so that the tag turns it back).
QImage storedFor(const QImage& upright, int exifOrientation);

}  // namespace testsupport
