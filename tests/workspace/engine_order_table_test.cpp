/*
 * Drives the engine-order screen the way a user would. Each test stores a number under the
 * engine-list key and pushes the screen over a plain root in a shown, phone-sized window. It then
 * reads the rows or moves them, through table calls, the Edit button or accessibility actions.
 * Finally it checks both the rows shown and the number written back to the defaults. The fixture's
 * temporary home holds the defaults file and the documents folder, and teardown drops the window
 * before the store and the defaults the store was built over.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include "platform/core/device.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/window.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "support/temporary_home.h"
#include "workspace/engine_order_table_view_controller.h"

using platform::IndexPath;

namespace {

const QString kBaidu = QStringLiteral("Baidu Engine");
const QString kBing = QStringLiteral("Bing Engine");
const QString kGoogle = QStringLiteral("Google Engine");

// The engine-order list pushed over a plain root screen, in a shown window, over a store whose
// "EngineList" the test sets first.
class EngineOrderTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device profile is set through a static call, so each test sets the phone profile
        // afresh before any screen is built.
        platform::DeviceProfile::setCurrent(*platform::DeviceProfile::named("phone"));
        // The store is built over *defaults, which is why TearDown resets the defaults last.
        defaults = std::make_unique<platform::Defaults>(home.file(QStringLiteral("d.sqlite")));
        store = std::make_unique<CommonActionClass>(*defaults, home.file("Documents"), QString());
    }
    void TearDown() override
    {
        // The window and the screens in it go first, while the store they were built over still
        // exists.
        window.reset();
        store.reset();
        defaults.reset();
    }

    // The number is stored before the screen is made, so the screen's first read already sees it.
    // Calling open again replaces the previous window, as the style loop in the first test does.
    void open(qint64 stored, platform::TableViewStyle style = platform::TableViewStyle::Plain)
    {
        store->setEngineOrder(stored);
        window = std::make_unique<platform::Window>(QRectF(0, 0, 375, 667));
        navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        screen = new EngineOrderTableViewController(*store, style);
        navigation->pushViewController(screen, false);
    }

    // Reads each row of section 0 through its cell's accessible text, so it checks what is shown
    // and announced rather than the screen's own list.
    QStringList shownRows() const
    {
        QStringList rows;
        platform::TableView* table = screen->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            rows << table->cellForRowAtIndexPath({0, row})->accessibleText();
        return rows;
    }

    testsupport::TemporaryHome home;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController* navigation = nullptr;
    EngineOrderTableViewController* screen = nullptr;
};

TEST_F(EngineOrderTableTest, ShowsTheStoredOrderInAGroupedListWhateverStyleIsAsked)
{
    // Both requested styles must give a grouped table with one section; number 5 is Google, Bing,
    // Baidu.
    for (auto style : {platform::TableViewStyle::Plain, platform::TableViewStyle::Grouped}) {
        open(5, style);
        EXPECT_EQ(screen->tableView()->style(), platform::TableViewStyle::Grouped);
        EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
        EXPECT_EQ(shownRows(), (QStringList{kGoogle, kBing, kBaidu}));
        EXPECT_EQ(screen->mEngineOrder(), (QStringList{kGoogle, kBing, kBaidu}));
    }
}

// A drag in editing mode stores the number of the new order at once; outside editing mode rows
// do not move.
TEST_F(EngineOrderTableTest, EachMoveStoresTheNumberOfTheNewOrder)
{
    const struct {
        qint64 stored;
        IndexPath from;
        IndexPath to;
        QStringList rows;
        qint64 newSelection;
    } cases[] = {
        {5, {0, 2}, {0, 0}, {kBaidu, kGoogle, kBing}, 2},
        {1, {0, 0}, {0, 2}, {kBing, kGoogle, kBaidu}, 4},
        {4, {0, 1}, {0, 0}, {kGoogle, kBing, kBaidu}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        open(c.stored);
        platform::TableView* table = screen->tableView();
        // Before editing is switched on, moveRow is refused and the stored number stays as it was.
        EXPECT_FALSE(table->moveRow(c.from, c.to));
        EXPECT_EQ(defaults->integerForKey(keys::EngineList), c.stored);

        navigation->rightButton()->click();  // the edit button
        ASSERT_TRUE(table->isEditing());
        ASSERT_TRUE(table->moveRow(c.from, c.to));
        EXPECT_EQ(screen->mEngineOrder(), c.rows);
        EXPECT_EQ(shownRows(), c.rows);
        // For example, in case 4 the rows are Bing, Google, Baidu; moving row 1 to the top gives
        // Google, Bing, Baidu, which is order 5. The defaults and the store's own value both carry
        // the number straight after the move.
        EXPECT_EQ(defaults->integerForKey(keys::EngineList), c.newSelection);
        EXPECT_EQ(store->mEngineList(), c.newSelection);
    }
}

TEST_F(EngineOrderTableTest, ASelectionOutsideTheSixOrdersShowsNoRowsAndStoresNothing)
{
    // 0, 7 and -3 lie outside 1 to 6, so no order exists: the list is empty, any move is refused
    // even in editing mode, and an explicit updateEngineOrder leaves the stored number as it was.
    for (qint64 stored : {0, 7, -3}) {
        SCOPED_TRACE(stored);
        open(stored);
        EXPECT_EQ(screen->mEngineOrder(), std::nullopt);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
        screen->setEditing(true, false);
        EXPECT_FALSE(screen->tableView()->moveRow({0, 0}, {0, 1}));
        screen->updateEngineOrder();
        EXPECT_EQ(defaults->integerForKey(keys::EngineList), stored);
    }
}

TEST_F(EngineOrderTableTest, EditButtonAndAccessibleMovesWorkAsTheMouseDoes)
{
    // Order 6 is Google, Baidu, Bing.
    open(6);
    QPushButton* edit = navigation->rightButton();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Edit"));

    // The button's accessible press switches editing mode as a click does (once the press has
    // been shown).
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(button, nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // qWaitFor spins the event loop until editing starts or the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isEditing(); }));
    // The button's accessible name follows the mode: Done while editing, Edit otherwise.
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Done"));

    // Rows are moved by their accessible actions too: Google, Baidu, Bing -> Baidu, Google, Bing.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(screen->tableView());
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first, nullptr);
    // Moving the top row, Google, down one swaps it with Baidu, and order 2 is stored at once,
    // just as a drag stores its order.
    first->actionInterface()->doAction(QStringLiteral("Move down"));
    EXPECT_EQ(screen->mEngineOrder(), (QStringList{kBaidu, kGoogle, kBing}));
    EXPECT_EQ(defaults->integerForKey(keys::EngineList), 2);

    // A plain click leaves editing mode without any wait, which is why the next check follows
    // directly.
    edit->click();
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Edit"));
}

}  // namespace
