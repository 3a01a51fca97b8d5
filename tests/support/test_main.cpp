// The main of every test binary: a QApplication on the offscreen platform, the build's resources
// as the bundle and the English string table.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "support/fake_http_server.h"
#include "support/mapped_files.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::Bundle::setMainDirectory(QStringLiteral(PARLANCE_TEST_RESOURCE_DIR));
    platform::localization::load(QLocale(QLocale::English));
    const int result = RUN_ALL_TESTS();
    // A request a test cancelled or let time out may still be on its way through Qt's network
    // thread, and so may the fake server's goodbyes. One more exchange through the same thread
    // ends after them: cut off half way by the application's end, their objects would stay
    // behind (a leak at exit).
    if (!testsupport::mappedStartingWith(testsupport::mappedFileNames(), "libparlance_network")
             .isEmpty())
        testsupport::FakeHttpServer().settle();
    return result;
}
