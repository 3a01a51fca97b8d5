// The main of every test binary: a QApplication on the offscreen platform, the build's resources
// as the bundle and the English string table.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/core/bundle.h"
#include "platform/core/localization.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::Bundle::setMainDirectory(QStringLiteral(PARLANCE_TEST_RESOURCE_DIR));
    platform::localization::load(QLocale(QLocale::English));
    return RUN_ALL_TESTS();
}
