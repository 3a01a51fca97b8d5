// Any image file in the camera stand-in's folder: it is loaded or refused, and what loads is cut
// into the strip handed to recognition on every kind of device without reading outside it.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>

#include "fuzz_check.h"
#include "fuzz_files.h"
#include "platform/media/camera.h"
#include "workspace/photo/photo_strip.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The fuzzer's memory limit is the app's: decoding stays inside Qt's own allocation limit.
    QImageReader::setAllocationLimit(128);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const platform::Photo photo =
        platform::loadPhoto(writeFuzzFile(QStringLiteral("photo"), bytes), &error);
    if (photo.isNull()) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    using photostrip::DeviceClass;
    for (DeviceClass device : {DeviceClass::Tablet, DeviceClass::Phone, DeviceClass::SmallPhone}) {
        const QImage strip = photostrip::cutStrip(photo, device);
        if (strip.isNull()) continue;
        FUZZ_CHECK(strip.width() <= 600 && strip.height() <= 600);
        FUZZ_CHECK(strip.width() >= 1 && strip.height() >= 1);
        const QImage grey = photostrip::blackAndWhite(strip);
        FUZZ_CHECK(grey.size() == strip.size());
    }
    return 0;
}
