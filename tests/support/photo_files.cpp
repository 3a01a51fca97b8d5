/*
 * Builds test photos as cameras store them. storedFor turns an upright picture the opposite way
 * from its EXIF orientation, and writeJpegWithOrientation encodes that bitmap at quality 92 and
 * inserts an Exif APP1 segment carrying the orientation.
 */
#include "photo_files.h"

#include <QBuffer>
#include <QFile>
#include <QTransform>

namespace testsupport {

bool writeJpegWithOrientation(const QImage& stored, const QString& path, int exifOrientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "JPEG", 92) || jpeg.size() < 2) return false;

    // APP1 "Exif": a big-endian TIFF header and one IFD holding only the orientation (0x0112).
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                          // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);  // SHORT, count 1
    tiff += char(0);
    tiff += char(exifOrientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');  // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two length bytes but not the marker, and is written high
    // byte first.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char((length >> 8) & 0xff);
    segment += char(length & 0xff);
    segment += payload;
    jpeg.insert(2, segment);  // right after the start-of-image marker

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

QImage storedFor(const QImage& upright, int exifOrientation)
{
    switch (exifOrientation) {
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 6:
        // A quarter turn, so a 40x30 picture is stored 30x40. Any orientation other than 3, 6 or 8
        // is returned as it is.
        return upright.transformed(QTransform().rotate(-90));
    case 8:
        return upright.transformed(QTransform().rotate(90));
    default:
        return upright;
    }
}

}  // namespace testsupport
