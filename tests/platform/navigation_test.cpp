#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/core/device.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/focus_ring.h"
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

// The back button names the screen below while its title fits the button, else it says "Back";
// its arrow is always drawn. The right button's style lasts until the next screen sets its own.
TEST(Navigation, BackButtonTitleFitsOrSaysBackAndTheRightButtonHasItsStyle)
{
    QStringList log;
    const struct {
        const char* rootTitle;
        QString back;
    } cases[] = {
        {"Home", QStringLiteral("\u2039 Home")},
        {"", QStringLiteral("\u2039 Back")},
        {"A title far too long for any back button", QStringLiteral("\u2039 Back")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rootTitle);
        platform::Window window(QRectF(0, 0, 320, 480));
        auto* root = new LoggingScreen(QString::fromUtf8(c.rootTitle), &log);
        auto* navigation = new platform::NavigationController(root);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        navigation->pushViewController(new LoggingScreen("second", &log), false);
        QPushButton* back = navigation->backButton();
        EXPECT_EQ(back->text(), c.back);
        EXPECT_TRUE(platform::NavigationController::fitsWhole(back, back->text()));
    }

    platform::Window window(QRectF(0, 0, 320, 480));
    auto* navigation = new platform::NavigationController(new LoggingScreen("root", &log));
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    navigation->setRightButton(
        "Action", navigation, [] {}, platform::NavigationController::BarButtonStyle::Done);
    EXPECT_TRUE(navigation->rightButton()->font().bold());
    navigation->pushViewController(new LoggingScreen("second", &log), false);
    navigation->setRightButton("Edit", navigation, [] {});
    EXPECT_FALSE(navigation->rightButton()->font().bold());
}

// A title read from a store may hold an "&": on the back button it is a character like any other,
// not a shortcut letter that a key press behind a modal or a typed Alt chord would fire.
TEST(Navigation, AnAmpersandInAScreenTitleIsNoShortcutOnTheBackButton)
{
    QStringList log;
    platform::Window window(QRectF(0, 0, 320, 480));
    auto* navigation = new platform::NavigationController(new LoggingScreen("Q&A", &log));
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    navigation->pushViewController(new LoggingScreen("second", &log), false);
    QPushButton* back = navigation->backButton();
    ASSERT_TRUE(back->isVisible());
    // A button pressed by its shortcut goes down at once, before its click.
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(back->isDown()) << "Alt+A does not press the back button";
    EXPECT_TRUE(QTest::qWaitFor([back] { return !back->isDown(); }));
    EXPECT_EQ(navigation->viewControllers().size(), 2);
}

// A click on a bar button acts and leaves the keyboard where it was: the text being typed keeps
// it, and the button shows no focus ring, as no key brought the focus there.
TEST(Navigation, AClickOnABarButtonLeavesTheFocusWhereItWas)
{
    QStringList log;
    platform::Window window(QRectF(0, 0, 320, 480));
    auto* navigation = new platform::NavigationController(new LoggingScreen("root", &log));
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* second = new LoggingScreen("second", &log);
    navigation->pushViewController(second, false);
    auto* field = new QLineEdit(second->view());
    field->show();
    int pressed = 0;
    navigation->setRightButton("Edit", navigation, [&pressed] { ++pressed; });
    for (QPushButton* button : {navigation->rightButton(), navigation->backButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isVisible());
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->hasFocus());
        if (button == navigation->rightButton()) {
            EXPECT_EQ(pressed, 1);
            EXPECT_TRUE(field->hasFocus());
        }
    }
    EXPECT_EQ(navigation->viewControllers().size(), 1) << "the back button went back";
}

// A screen with no control of its own hands its focus to the back button. Pushed by a click,
// the button shows no ring until a key is pressed there; pushed by a key, it shows it at once.
TEST(Navigation, TheBackButtonShowsItsRingOnlyWhenTheKeyboardIsInUse)
{
    QStringList log;
    platform::Window window(QRectF(0, 0, 320, 480));
    auto* navigation = new platform::NavigationController(new LoggingScreen("root", &log));
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPushButton* back = navigation->backButton();

    QTest::mouseClick(navigation->view(), Qt::LeftButton, {}, QPoint(160, 300));
    navigation->pushViewController(new LoggingScreen("by a click", &log), false);
    ASSERT_TRUE(back->hasFocus());
    EXPECT_FALSE(testsupport::showsFocusRing(&window, back));
    QTest::keyClick(back, Qt::Key_Shift);
    EXPECT_TRUE(testsupport::showsFocusRing(&window, back)) << "a key was pressed there";
    ASSERT_TRUE(navigation->popViewControllerAnimated(false));

    QTest::keyClick(&window, Qt::Key_Shift);
    navigation->pushViewController(new LoggingScreen("by a key", &log), false);
    ASSERT_TRUE(back->hasFocus());
    EXPECT_TRUE(testsupport::showsFocusRing(&window, back));
}

}  // namespace
