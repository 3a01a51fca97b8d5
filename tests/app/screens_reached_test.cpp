// The app as launched: each button of the main screen that leads to another screen pushes the
// screen the app's factory makes, and the back button returns to the main screen.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QPushButton>

#include "app/app_delegate.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "screens/daily_type_view_controller.h"
#include "screens/history_table_view_controller.h"
#include "screens/setting_view_controller.h"
#include "support/temporary_home.h"
#include "support/wait.h"
#include "workspace/main_view_controller.h"

namespace {

TEST(ScreensReached, EachButtonPushesItsScreenAndBackReturns)
{
    // Declared before the delegate, so the temporary home is destroyed only after the delegate is.
    testsupport::TemporaryHome home;
    AppDelegate delegate;
    // The launch must leave a navigation controller as the window's root with the main screen on
    // top; otherwise the assertions below end the test.
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions({}));
    auto* navigation =
        qobject_cast<platform::NavigationController*>(delegate.window()->rootViewController());
    ASSERT_NE(navigation, nullptr);
    auto* main = qobject_cast<MainViewController*>(navigation->topViewController());
    ASSERT_NE(main, nullptr);

    using Check = std::function<bool(platform::ViewController*)>;
    // Builds a check for the history list: `historyOf(1)` passes only a
    // `HistoryTableViewController` whose `mType()` is 1, as the marks button must reach.
    const auto historyOf = [](qint64 type) -> Check {
        return [type](platform::ViewController* top) {
            auto* list = qobject_cast<HistoryTableViewController*>(top);
            return list && list->mType() == type;
        };
    };
    struct Case {
        const char* name;
        QAbstractButton* button;
        Check reached;
    };
    // All buttons are looked up before any click, so each lookup sees the main screen as launched;
    // a lookup that finds nothing fails the case under its traced name.
    const Case cases[] = {
        {"settings", main->bottomButton(0),
         [](platform::ViewController* top) {
             return qobject_cast<SettingViewController*>(top) != nullptr;
         }},
        {"marks", main->bottomButton(2), historyOf(1)},
        {"history", main->bottomButton(3), historyOf(0)},
        {"daily sentences",
         main->view()->findChild<QAbstractButton*>(QStringLiteral("dailyButton")),
         [](platform::ViewController* top) {
             return qobject_cast<DailyTypeViewController*>(top) != nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        c.button->click();
        // Polls until the stack holds exactly the main screen plus one pushed screen and that top
        // passes the case's check; a size of 2 also rules out a second push.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return navigation->viewControllers().size() == 2 &&
                   c.reached(navigation->topViewController());
        }));
        ASSERT_NE(navigation->backButton(), nullptr);
        // Popping must bring back the very same main screen object, so every case starts from the
        // state the first one did.
        navigation->backButton()->click();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return navigation->viewControllers().size() == 1; }));
        EXPECT_EQ(navigation->topViewController(), main);
    }
}

}  // namespace
