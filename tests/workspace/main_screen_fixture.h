#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QTest>

#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "store/common_action_class.h"
#include "support/recording_url_opener.h"
#include "support/shared_platform_services.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "workspace/main_view_controller.h"

// The main screen as the app shows it: a store over a fresh defaults file (first-run values
// written), and the screen at the root of a navigation stack in a shown, active window of the
// chosen device, over the app's services (the clock current when it is shown, a configuration of
// the test's own, `config`, and a recording URL opener). Tests change the defaults, the store,
// `scheduler` or `screens` before `showScreen`; `config` at any time.
class MainScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPreviousDevice = platform::DeviceProfile::current();
        defaults =
            std::make_unique<platform::Defaults>(home.file(QStringLiteral("defaults.sqlite")));
        store = std::make_unique<CommonActionClass>(
            *defaults, home.file(QStringLiteral("Documents")), QString());
    }

    void TearDown() override
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) delete alert;
        for (platform::ActionSheet* sheet : platform::ActionSheet::visibleSheets()) delete sheet;
        window.reset();
        store.reset();
        defaults.reset();
        platform::DeviceProfile::setCurrent(mPreviousDevice);
    }

    static platform::DeviceProfile device(const char* name)
    {
        return *platform::DeviceProfile::named(QLatin1String(name));
    }

    void showScreen(const platform::DeviceProfile& profile = device("phone"))
    {
        platform::DeviceProfile::setCurrent(profile);
        window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
        services = testsupport::withSharedPlatformServices({store.get(), &config.configuration(),
                                                            &platform::Clock::current(),
                                                            &connections, scheduler, &opener});
        screen = new MainViewController(services, screens);
        navigation = new platform::NavigationController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    testsupport::TemporaryHome home;
    testsupport::TestConfiguration config;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    NetworkConnectionFactory connections;
    testsupport::RecordingUrlOpener opener;
    AppServices services;
    // The screen's time; a test may hand in its own before `showScreen`.
    platform::Scheduler* scheduler = &platform::Scheduler::current();
    ScreenFactory* screens = nullptr;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController* navigation = nullptr;
    MainViewController* screen = nullptr;

private:
    platform::DeviceProfile mPreviousDevice;
};

// Frames are compared to a millionth of a point: they are kept fractional, never rounded.
inline ::testing::AssertionResult sameFrame(const QRectF& actual, const QRectF& expected)
{
    const qreal tolerance = 1e-6;
    if (std::abs(actual.x() - expected.x()) < tolerance &&
        std::abs(actual.y() - expected.y()) < tolerance &&
        std::abs(actual.width() - expected.width()) < tolerance &&
        std::abs(actual.height() - expected.height()) < tolerance)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got (" << actual.x() << ", " << actual.y() << ", " << actual.width() << ", "
            << actual.height() << ") but want (" << expected.x() << ", " << expected.y() << ", "
            << expected.width() << ", " << expected.height() << ")";
    return failure;
}
