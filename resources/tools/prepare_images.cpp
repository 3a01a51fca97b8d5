// Writes each named picture's decoded pixels beside it, so that the app reads them at start
// instead of decoding the PNG (see platform::Bundle::prepareImage).
#include <cstdio>

#include <QGuiApplication>

#include "platform/core/bundle.h"

int main(int argc, char** argv)
{
    // Decoding needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!platform::Bundle::prepareImage(path)) {
            std::fprintf(stderr, "prepare_images: cannot prepare %s\n", argv[i]);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
