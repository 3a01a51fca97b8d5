#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/core/device.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/wait.h"

namespace {

// Logs what it hears, as "<name>:<event>".
class LoggingScreen final : public platform::ViewController {
public:
    LoggingScreen(QString name, QStringList* log) : mName(std::move(name)), mLog(log)
    {
        setTitle(mName);
    }
    void viewDidLoad() override { mLog->append(mName + ":load"); }
    void viewWillAppear(bool) override { mLog->append(mName + ":willAppear"); }
    void viewDidAppear(bool) override { mLog->append(mName + ":didAppear"); }
    void viewWillDisappear(bool) override { mLog->append(mName + ":willDisappear"); }
    void viewDidDisappear(bool) override { mLog->append(mName + ":didDisappear"); }

private:
    QString mName;
    QStringList* mLog;
};

TEST(Navigation, PushAndPopTellEachScreenInOrder)
{
    QStringList log;
    platform::Window window(QRectF(0, 0, 320, 568));
    auto* navigation = new platform::NavigationController(new LoggingScreen("root", &log));
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    EXPECT_EQ(log, (QStringList{"root:load", "root:willAppear", "root:didAppear"}));

    log.clear();
    QPointer<platform::ViewController> second = new LoggingScreen("second", &log);
    navigation->pushViewController(second, false);
    EXPECT_EQ(log, (QStringList{"root:willDisappear", "second:load", "second:willAppear",
                                "root:didDisappear", "second:didAppear"}));
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_TRUE(navigation->backButton()->isVisible());

    log.clear();
    navigation->backButton()->click();
    EXPECT_EQ(log, (QStringList{"second:willDisappear", "root:willAppear", "second:didDisappear",
                                "root:didAppear"}));
    EXPECT_FALSE(navigation->backButton()->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return second.isNull(); }));
    EXPECT_FALSE(navigation->popViewControllerAnimated(false));
}

TEST(Navigation, HiddenBarGivesTheScreenTheWholeWindow)
{
    QStringList log;
    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    platform::Window window(QRectF(QPointF(0, 0), bounds));
    auto* root = new LoggingScreen("root", &log);
    auto* navigation = new platform::NavigationController(root);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();

    navigation->setNavigationBarHidden(true, false);
    EXPECT_FALSE(navigation->navigationBar()->isVisible());
    EXPECT_EQ(platform::view::frame(root->view()), QRectF(QPointF(0, 0), bounds));
    navigation->setNavigationBarHidden(false, false);
    EXPECT_TRUE(navigation->navigationBar()->isVisible());
    EXPECT_EQ(platform::view::frame(root->view()),
              QRectF(0, platform::NavigationController::kBarHeight, bounds.width(),
                     bounds.height() - platform::NavigationController::kBarHeight));
}

}  // namespace
