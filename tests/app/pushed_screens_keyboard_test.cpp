// Every pushed screen from the keyboard alone, as the app builds it: Enter on the main screen's
// button pushes it and it takes the focus, Tab reaches each control with a ring that stands out,
// a list shows its current row as it takes the focus, and Escape goes back to where the focus was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include "app/app_screen_factory.h"
#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/storage/dictionary.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "screens/daily_sentence_view_controller.h"
#include "screens/daily_type_view_controller.h"
#include "screens/export_to_computer_view_controller.h"
#include "screens/history_table_view_controller.h"
#include "screens/setting_view_controller.h"
#include "store/common_action_class.h"
#include "support/accessibility_events.h"
#include "support/focus_ring.h"
#include "support/recording_url_opener.h"
#include "support/shared_platform_services.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "support/wait.h"
#include "workspace/main_view_controller.h"

namespace {

QString record(int minute, const QString& input, const QString& output)
{
    // QDateTime built without a time spec is local time, so the seconds value depends on the
    // machine's time zone. The checks in this file compare no times.
    const double time =
        double(QDateTime(QDate(2026, 5, 3), QTime(9, minute, 0)).toSecsSinceEpoch());
    // Fields in order: the leading "1", the time printed with %f (six decimals), the source and
    // target codes, the input, the engine tag and the output. They are joined with "+=+" into one
    // string.
    return QStringList{"1",   QString::asprintf("%f", time), "en", "zh-CHS", input, "[Google]",
                       output}
        .join("+=+");
}

// Null when no widget of the application holds the focus; press and walkWithTab both handle that
// case.
QWidget* focus()
{
    return QApplication::focusWidget();
}

// Builds the app's main screen under a navigation controller on a phone-sized, active window. The
// store sits in a temporary home and holds two records as both history and marks.
class PushedScreensKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // named() is dereferenced unchecked, so a profile called "phone" has to exist. It is made
        // current before any screen is built, so the layouts take its bounds.
        const platform::DeviceProfile profile = *platform::DeviceProfile::named("phone");
        platform::DeviceProfile::setCurrent(profile);
        defaults = std::make_unique<platform::Defaults>(home.file(QStringLiteral("d.sqlite")));
        // The store needs the defaults first. The daily-category case reads its rows from the
        // bundled sentence database given here.
        store = std::make_unique<CommonActionClass>(
            *defaults, home.file(QStringLiteral("Documents")),
            platform::Bundle::main().pathForResource(QStringLiteral("dialysentence"),
                                                     QStringLiteral("db")));
        platform::Dictionary records;
        records.insert("1", record(1, "I would like a table for two.", "我想要一张两人桌。"));
        records.insert("2", record(2, "Where is the station?", "车站在哪里？"));
        // The same two records serve as history and as marks, so the lists behind bottom buttons 2
        // and 3 have visible rows. walkWithTab requires a current row in them.
        store->setHistoryDictionary(records);
        store->setMarkDictionary(records);
        // The factory and the main controller get these same services, so every screen they push
        // uses this store and the recording opener.
        services = testsupport::withSharedPlatformServices(
            {store.get(), &config.configuration(), &platform::Clock::current(), &connections,
             &platform::Scheduler::current(), &opener});
        screens = std::make_unique<AppScreenFactory>(services);
        window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
        // Kept as raw pointers and never deleted here; only the window is reset in TearDown.
        main = new MainViewController(services, screens.get());
        navigation = new platform::NavigationController(main);
        window->setRootViewController(navigation);
        window->setBackgroundColor(Qt::white);
        window->makeKeyAndVisible();
        window->activateWindow();
        // Key events and focus need an active window. A failed ASSERT in SetUp stops the test
        // before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The window goes first, so the screens built on the store and defaults are gone before
        // those are reset. The device profile captured at construction is restored last.
        window.reset();
        screens.reset();
        store.reset();
        defaults.reset();
        platform::DeviceProfile::setCurrent(mPrevious);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focus();
        // Sends the key to the focused widget, as a real key press would go. After a pop nothing
        // may hold the focus, and the window then takes the key.
        QTest::keyClick(target ? target : window.get(), Qt::Key(key), modifiers);
    }

    // Walks the screen with Tab from where the focus is, round once: every stop draws its
    // ring, a list shows its current row; answers the stops.
    QList<QWidget*> walkWithTab(QWidget* screen)
    {
        // Stops are kept in visiting order. The walk ends when the focus is lost or a widget comes
        // round a second time, so the result is one cycle of the Tab chain.
        QList<QWidget*> stops;
        // The bound of 40 keeps a chain that never repeats from hanging the test.
        for (int i = 0; i < 40; ++i) {
            QWidget* now = focus();
            if (!now || stops.contains(now)) break;
            stops << now;
            // A stop may lie on the screen itself or on the navigation bar, where the back button
            // sits; anything else fails.
            EXPECT_TRUE(screen->isAncestorOf(now) || navigation->navigationBar()->isAncestorOf(now))
                << "Tab stays on the shown screen: " << now->metaObject()->className();
            EXPECT_TRUE(testsupport::showsFocusRing(window.get(), now));
            // Only lists with visible rows are checked, since an empty list has no row to show.
            if (auto* list = qobject_cast<platform::TableView*>(now);
                list && !list->indexPathsForVisibleRows().isEmpty())
                EXPECT_TRUE(list->indexPathForSelectedRow().has_value())
                    << "the list shows its current row";
            press(Qt::Key_Tab);
        }
        return stops;
    }

    testsupport::TemporaryHome home;
    testsupport::TestConfiguration config;
    NetworkConnectionFactory connections;
    testsupport::RecordingUrlOpener opener;
    AppServices services;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    std::unique_ptr<AppScreenFactory> screens;
    std::unique_ptr<platform::Window> window;
    MainViewController* main = nullptr;
    platform::NavigationController* navigation = nullptr;

private:
    platform::DeviceProfile mPrevious = platform::DeviceProfile::current();
};

template <typename Screen>
bool isA(platform::ViewController* top)
{
    // qobject_cast yields null both for a controller of another type and for a null top, so either
    // case reads as not reached.
    return qobject_cast<Screen*>(top) != nullptr;
}

TEST_F(PushedScreensKeyboardTest, EachScreenTakesTheFocusShowsItsRingsAndEscapeGoesBack)
{
    using Check = std::function<bool(platform::ViewController*)>;
    // Makes a check that the top controller is a history list of the given mType. The cases use 1
    // for marks and 0 for history.
    const auto history = [](qint64 type) -> Check {
        return [type](platform::ViewController* top) {
            auto* list = qobject_cast<HistoryTableViewController*>(top);
            return list && list->mType() == type;
        };
    };
    struct Case {
        // Given to SCOPED_TRACE, so a failure names its case.
        const char* name;
        // The control Enter is pressed on; none: the screen is pushed as the export pushes it.
        std::function<QWidget*()> start;
        // Tested against the navigation controller's top controller.
        Check reached;
        int depth;  // screens above the main one once reached
    };
    // Bottom buttons 0, 2 and 3 open settings, marks and history. The two depth-2 cases open the
    // middle screen themselves and return the control that focus must come back to on Escape.
    const Case cases[] = {
        {"settings", [this] { return main->bottomButton(0); }, isA<SettingViewController>, 1},
        {"marks", [this] { return main->bottomButton(2); }, history(1), 1},
        {"history", [this] { return main->bottomButton(3); }, history(0), 1},
        {"daily sentences",
         [this] { return main->view()->findChild<QWidget*>(QStringLiteral("dailyButton")); },
         isA<DailyTypeViewController>, 1},
        {"a daily category",
         [this]() -> QWidget* {
             // The category screen is reached by a click. Only Enter on its table is pressed as a
             // key.
             main->view()->findChild<QAbstractButton*>(QStringLiteral("dailyButton"))->click();
             auto* types = qobject_cast<DailyTypeViewController*>(navigation->topViewController());
             // Returning null fails the ASSERT_NE in the loop.
             if (!types) return nullptr;
             // The categories come from the sentence database after the screen shows.
             testsupport::waitUntil(
                 [types] { return !types->tableView()->indexPathsForVisibleRows().isEmpty(); });
             // With the table focused and rows shown, Enter acts on its current row and pushes the
             // sentence screen.
             return types->tableView();
         },
         isA<DailySentenceViewController>, 2},
        {"export help",
         [this]() -> QWidget* {
             // Bottom button 3 opens the history list, under which the export screen is pushed.
             main->bottomButton(3)->click();
             auto* list =
                 qobject_cast<HistoryTableViewController*>(navigation->topViewController());
             if (!list) return nullptr;
             // The table gets the focus before the push, so it is where Escape must return the
             // focus.
             list->tableView()->setFocus(Qt::TabFocusReason);
             // The screen is already on top when start() returns, so reached() is true and the
             // loop presses no Enter for this case.
             navigation->pushViewController(new ExportToComputerViewController(*store), true);
             return list->tableView();
         },
         isA<ExportToComputerViewController>, 2},
    };
    // Each case starts on the main screen, because the end of each iteration pops back to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* start = c.start();
        ASSERT_NE(start, nullptr);
        // Enter goes only to a start control that has not already produced its screen.
        if (!c.reached(navigation->topViewController())) {
            start->setFocus(Qt::TabFocusReason);
            // Fails here if the start control cannot take the focus.
            ASSERT_EQ(focus(), start);
            press(Qt::Key_Return);
        }
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return c.reached(navigation->topViewController()); }));
        // The +1 counts the main controller. For example, a daily category gives main, categories
        // and sentences, which is 3.
        ASSERT_EQ(navigation->viewControllers().size(), c.depth + 1);
        QWidget* screen = navigation->topViewController()->view();
        ASSERT_NE(focus(), nullptr) << "the pushed screen takes the focus";
        // The focus may land on the back button instead of inside the pushed screen.
        EXPECT_TRUE(screen->isAncestorOf(focus()) || focus() == navigation->backButton());

        const QList<QWidget*> stops = walkWithTab(screen);
        // The back button must be one of the Tab stops.
        EXPECT_TRUE(stops.contains(static_cast<QWidget*>(navigation->backButton())));

        press(Qt::Key_Escape);
        // Escape pops one screen. The stack then holds depth controllers; for the depth-2 cases
        // the middle screen is still shown.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return navigation->viewControllers().size() == c.depth; }));
        // Start is the bottom button, or the table of the screen left on top.
        EXPECT_EQ(focus(), start) << "the focus is back where it was";
        // Pops without animation down to the main screen. Posted events are then delivered, so
        // none reach the next case.
        while (navigation->viewControllers().size() > 1)
            navigation->popViewControllerAnimated(false);
        testsupport::deliverPosted();
    }
    // Escape on the main screen, where there is no back button, changes nothing.
    main->bottomButton(0)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Escape);
    // The stack still holds only the main controller.
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

// Opened with a click, a list shows no row as chosen and no ring, as a list opened by a tap;
// the first key pressed in it shows the row the keys act on, with its ring.
TEST_F(PushedScreensKeyboardTest, AListOpenedByAClickShowsNoRowUntilAKeyIsPressed)
{
    // A mouse click, not a key, so the list is opened the way a tap opens it.
    QTest::mouseClick(main->bottomButton(3), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return qobject_cast<HistoryTableViewController*>(navigation->topViewController());
    }));
    platform::TableView* list =
        qobject_cast<HistoryTableViewController*>(navigation->topViewController())->tableView();
    // Runs the posted events, so focus handling after the push has happened before the checks.
    testsupport::deliverPosted();
    ASSERT_EQ(focus(), list) << "the pushed screen still takes the focus";
    EXPECT_FALSE(list->indexPathForSelectedRow().has_value());
    // Nothing stands out where the list is drawn with the focus against without it.
    const QRect area(list->mapTo(window.get(), QPoint(0, 0)), list->size());
    // The first grab is with the focus; the focus is then cleared and the area grabbed again.
    const QImage withFocus = window->grab(area).toImage();
    list->clearFocus();
    const QImage without = window->grab(area).toImage();
    // The focus is given back with a reason other than Tab, and still no row may be chosen.
    list->setFocus(Qt::OtherFocusReason);
    // Zero pixels that stand out means no focus ring is drawn after a click.
    EXPECT_EQ(testsupport::pixelsThatStandOut(withFocus, without).count, 0);
    EXPECT_FALSE(list->indexPathForSelectedRow().has_value());

    // The first Down shows row 0, not row 1: the key reveals the current row before it moves
    // anything.
    press(Qt::Key_Down);
    ASSERT_TRUE(list->indexPathForSelectedRow().has_value());
    EXPECT_EQ(list->indexPathForSelectedRow()->row, 0);
    EXPECT_TRUE(testsupport::showsFocusRing(window.get(), list));
}

// Settings rows sent no focus event: Down and Up moved the selection in silence, and a changed
// setting was not read again. The History and Marks lists had no name.
TEST_F(PushedScreensKeyboardTest, ListsAreNamedAndReadRowByRow)
{
    // The log starts before settings open, so the focus event the list sends on taking the focus
    // is caught.
    testsupport::AccessibilityEventLog log;
    main->bottomButton(0)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return isA<SettingViewController>(navigation->topViewController()); }));
    // The focused widget itself must be the table.
    auto* list = qobject_cast<platform::TableView*>(focus());
    ASSERT_NE(list, nullptr) << "the settings list takes the focus";
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Setting"));
    // The first accessible child is the section heading. Rows are looked up through cells instead.
    EXPECT_EQ(table->child(0)->role(), QAccessible::Heading);
    EXPECT_EQ(table->child(0)->text(QAccessible::Name), QStringLiteral("App Setting"));
    // Rows of section 0 by index.
    const auto row = [&](int r) { return list->cellForRowAtIndexPath({0, r}); };
    const auto lastFocus = [&]() -> QObject* {
        // Accessibility events may still be queued, so they are processed before the log is read.
        // The result is the last object a Focus event was about, or null when there is none.
        QCoreApplication::processEvents();
        const QList<QObject*> focused = log.about(QAccessible::Focus);
        return focused.isEmpty() ? nullptr : focused.last();
    };
    // Taking the focus announces row 0.
    EXPECT_EQ(lastFocus(), row(0));
    press(Qt::Key_Down);
    EXPECT_EQ(lastFocus(), row(1));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(1))->text(QAccessible::Name),
              QStringLiteral("OCR CountDown(Second): 10"));
    press(Qt::Key_Up);
    EXPECT_EQ(lastFocus(), row(0));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(0))->text(QAccessible::Name),
              QStringLiteral("Current Background: Green"));

    // Return changes the background: the row is read again with its new colour.
    log.clear();
    // The log is cleared just before, so only this press's events count. Return on the background
    // row moves it from Green to Gray, and that row must send NameChanged.
    press(Qt::Key_Return);
    EXPECT_TRUE(log.about(QAccessible::NameChanged).contains(row(0)));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(0))->text(QAccessible::Name),
              QStringLiteral("Current Background: Gray"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->viewControllers().size() == 1; }));

    // Bottom buttons 2 and 3, each with the accessible name its list must carry. The stack goes
    // back to one controller after each.
    for (const auto& [button, name] : {std::pair{2, "Mark List"}, std::pair{3, "History List"}}) {
        SCOPED_TRACE(name);
        main->bottomButton(button)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return isA<HistoryTableViewController>(navigation->topViewController()); }));
        auto* history = qobject_cast<HistoryTableViewController*>(navigation->topViewController());
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(history->tableView())->text(QAccessible::Name),
            QLatin1String(name));
        press(Qt::Key_Escape);
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    }
}

}  // namespace
