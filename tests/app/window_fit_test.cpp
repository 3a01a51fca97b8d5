// A device window larger than the screen's available area is drawn scaled down as a whole.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/widgets/application.h"
#include "support/app_process.h"
#include "support/temporary_home.h"

namespace {

TEST(WindowFit, TheScaleFitsTheWindowAndItsFrameInTheAvailableArea)
{
    struct Case {
        QSizeF window;
        QSizeF available;
        qreal scale;
    };
    const Case cases[] = {
        {{768, 1024}, {1366, 768}, 0.71},   // the tablet on a laptop screen: height decides
        {{768, 1024}, {1366, 1024}, 0.96},  // room for the window, not for its title bar
        {{768, 1024}, {600, 2000}, 0.77},   // width decides
        {{768, 1024}, {776, 1064}, 1.0},    // window and frame fit exactly
        {{375, 667}, {1366, 768}, 1.0},     // the phone fits
        {{320, 480}, {0, 0}, 1.0},          // no screen known: as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available.width() << " x " << c.available.height());
        const qreal scale = platform::fittingScale(c.window, c.available);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        if (scale < 1) {
            // Scaled, the window and its frame fit.
            EXPECT_LE(c.window.height() * scale + 40, c.available.height());
            EXPECT_LE(c.window.width() * scale + 8, c.available.width());
        }
    }
}

// The real program on a screen of 1366 x 768 points (the offscreen platform given that screen):
// the tablet is drawn at 71 %, the phone as it is. What the fitted window looks like on a real X
// server is checked in fitted_window_test.cpp.
TEST(WindowFit, TheAppScalesTheTabletWindowDownOnASmallScreen)
{
    testsupport::TemporaryHome home;
    const QString screens = home.file(QStringLiteral("screens.json"));
    QFile file(screens);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    QProcessEnvironment env = testsupport::appEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + screens);
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));

    const testsupport::AppRun tablet = testsupport::runApp(env, {"--device", "tablet"});
    EXPECT_EQ(tablet.exitCode, 0) << tablet.output().toStdString();
    EXPECT_TRUE(tablet.output().contains(
        "The tablet window (768 x 1024 points) is drawn at 71 % to fit the screen"))
        << tablet.output().toStdString();

    const testsupport::AppRun phone = testsupport::runApp(env, {"--device", "phone"});
    EXPECT_EQ(phone.exitCode, 0) << phone.output().toStdString();
    EXPECT_FALSE(phone.output().contains("to fit the screen")) << phone.output().toStdString();
}

}  // namespace
