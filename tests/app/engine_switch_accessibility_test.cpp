// The main screen's engine switch driven by a screen reader, as the app builds it.
#include <gtest/gtest.h>

#include <memory>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "store/common_action_class.h"
#include "support/manual_scheduler.h"
#include "support/recording_url_opener.h"
#include "support/shared_platform_services.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "workspace/main_view_controller.h"

namespace {

// Each step fires one accessibility action on one segment, the way a screen reader would. After
// each step the test checks that only that segment reads as checked, that the control's selected
// index matches it, and that the store's mEngineList has moved with it.
TEST(EngineSwitchAccessibility, EachSegmentsActionChoosesItsEngineAsAClickDoes)
{
    testsupport::ManualScheduler scheduler;
    testsupport::TemporaryHome home;
    testsupport::TestConfiguration config;
    const platform::DeviceProfile previous = platform::DeviceProfile::current();
    const platform::DeviceProfile phone = *platform::DeviceProfile::named(QStringLiteral("phone"));
    platform::DeviceProfile::setCurrent(phone);
    platform::Defaults defaults(home.file(QStringLiteral("defaults.sqlite")));
    CommonActionClass store(defaults, home.file(QStringLiteral("Documents")), QString());
    {
        platform::Window window(QRectF(QPointF(0, 0), phone.bounds));
        NetworkConnectionFactory connections;
        testsupport::RecordingUrlOpener opener;
        const AppServices services = testsupport::withSharedPlatformServices(
            {&store, &config.configuration(), &platform::Clock::current(), &connections,
             &platform::Scheduler::current(), &opener});
        auto* screen = new MainViewController(services);
        window.setRootViewController(new platform::NavigationController(screen));
        window.makeKeyAndVisible();
        platform::SegmentedControl* control = screen->segmentedControl();
        ASSERT_NE(control, nullptr);
        // The control's accessible interface is the group. Its children, in index order, are the
        // segments that a screen reader moves between.
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Engine"));
        // With exactly three children, indexes 0 to 2 correspond to mEngineList values 1 to 3.
        ASSERT_EQ(group->childCount(), 3);

        struct Step {
            int segment;
            QString action;
        };
        // Toggle and press must both select a segment. In the third step, toggling segment 2 while
        // it is already on must leave it checked rather than clear it, so the expected values stay
        // at segment 2 and engine 3.
        const Step steps[] = {
            {1, QAccessibleActionInterface::toggleAction()},  // Bing
            {2, QAccessibleActionInterface::pressAction()},   // Baidu
            {2, QAccessibleActionInterface::toggleAction()},  // Baidu again: stays
            {0, QAccessibleActionInterface::toggleAction()},  // Google
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.action.toStdString() << " on " << s.segment);
            group->child(s.segment)->actionInterface()->doAction(s.action);
            // The three checked states are counted so that both a step with no segment on and a
            // step with two segments on fail.
            int checked = 0;
            for (int i = 0; i < 3; ++i) {
                const bool on = group->child(i)->state().checked;
                checked += on ? 1 : 0;
                EXPECT_EQ(on, i == s.segment);
            }
            EXPECT_EQ(checked, 1);
            EXPECT_EQ(control->selectedSegmentIndex(), s.segment);
            // The engine the next translation goes to.
            EXPECT_EQ(store.mEngineList(), s.segment + 1);
        }
    }
    // The profile is restored only after the block has closed, so no widget still depends on the
    // phone profile.
    platform::DeviceProfile::setCurrent(previous);
}

}  // namespace
