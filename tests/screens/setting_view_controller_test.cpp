// The settings screen: its table, the background cycle, the countdown sheet, the mail rows and
// "Rate Me"; and the main screen following the background when the user comes back.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPointer>
#include <QTest>

#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "screens/setting_view_controller.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "support/recording_url_opener.h"
#include "support/shared_platform_services.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "support/wait.h"
#include "workspace/main_view_controller.h"

using platform::IndexPath;
namespace view = platform::view;

namespace {

// Pure green, the swatch colour expected for a stored background of 0.
const QColor kGreen = QColor::fromRgbF(0.0, 1.0, 0.0);

// Gives each test its own temporary home, with a defaults file and a store created with first-run
// values, plus a recording URL opener and a fake mail handler. It tears the window, store and
// device profile back down afterwards.
class SettingScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current device profile is global, so it is saved here and restored in TearDown for
        // later tests.
        mPreviousDevice = platform::DeviceProfile::current();
        defaults = std::make_unique<platform::Defaults>(home.file("defaults.sqlite"));
        // The first-run values, as the app writes them.
        store = std::make_unique<CommonActionClass>(*defaults, home.file("Documents"), QString());
    }

    void TearDown() override
    {
        // Alerts and sheets left visible, for instance by a failing test, are deleted before the
        // window goes.
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) delete alert;
        for (platform::ActionSheet* sheet : platform::ActionSheet::visibleSheets()) delete sheet;
        // The window and its screens go before the store and defaults those screens were built
        // over.
        window.reset();
        store.reset();
        defaults.reset();
        platform::DeviceProfile::setCurrent(mPreviousDevice);
    }

    // A window with `root` at the root of a navigation stack.
    void showWindow(platform::ViewController* root, const char* deviceName = "phone")
    {
        // The profile is set before the window is made, because the window's frame is the
        // profile's bounds.
        platform::DeviceProfile::setCurrent(*platform::DeviceProfile::named(deviceName));
        window = std::make_unique<platform::Window>(
            QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // Pushes a new settings screen, as the main screen's settings button does.
    SettingViewController* openSettings()
    {
        // Built over the fixture's defaults, opener and configuration, so stored values and opened
        // URLs can be checked directly.
        auto* screen = new SettingViewController(*defaults, opener, config.configuration());
        navigation->pushViewController(screen, false);
        return screen;
    }

    // Pops the top screen and waits until it is gone.
    void goBack()
    {
        // A QPointer turns null once the screen is destroyed, which is how the wait knows the pop
        // is complete.
        const QPointer<platform::ViewController> leaving = navigation->topViewController();
        navigation->popViewControllerAnimated(false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return leaving.isNull(); }));
    }

    // A row chosen as a screen reader does: the row's accessible press.
    static void press(SettingViewController* screen, IndexPath row)
    {
        // ASSERTs in this static helper return only from it, so the test carries on.
        platform::TableViewCell* cell = screen->tableView()->cellForRowAtIndexPath(row);
        ASSERT_NE(cell, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cell);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    testsupport::TemporaryHome home;
    // The app id goes into the Rate Me URL and the mail address into the Contact US URL, as the
    // MailRowsAndRateMe cases expect.
    testsupport::TestConfiguration config{
        {{"StoreAppId", "284417353"}, {"SupportMailAddress", "support@parlance.example"}}};
    testsupport::RecordingUrlOpener opener;
    // Reports mailto as handled. Tests replace handled to model a device with no mail program.
    testsupport::FakeSchemeHandlers handlers{{QStringLiteral("mailto")}};
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController* navigation = nullptr;

private:
    platform::DeviceProfile mPreviousDevice;
};

// The background row reads out the colour its swatch shows, also after a change.
TEST_F(SettingScreenTest, TheBackgroundRowReadsItsColour)
{
    showWindow(new platform::ViewController);
    SettingViewController* screen = openSettings();
    const auto name = [&] {
        platform::TableViewCell* cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
        return QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Name);
    };
    // Presses step green, gray, magenta, brown and wrap back to green after four.
    EXPECT_EQ(name(), "Current Background: Green");
    for (const char* next : {"Gray", "Magenta", "Brown", "Green"}) {
        press(screen, {0, 0});
        EXPECT_EQ(name(), QStringLiteral("Current Background: ") + QLatin1String(next));
    }
}

TEST_F(SettingScreenTest, SectionsRowsAndFirstLaunchValues)
{
    // Runs once per known device profile and rebuilds the window for each one.
    for (const platform::DeviceProfile& profile : platform::DeviceProfile::known()) {
        SCOPED_TRACE(profile.name.toStdString());
        showWindow(new platform::ViewController, profile.name.toLatin1().constData());
        // The screen's area lies under the navigation bar.
        const qreal bar = platform::NavigationController::kBarHeight;
        const QSizeF size = profile.bounds - QSizeF(0, bar);
        auto* screen = new SettingViewController(*defaults, opener, config.configuration());
        // Before being pushed, the screen's rect is 49 shorter than the area under the bar. Once
        // pushed, it fills that whole area.
        screen->view();  // loads, before it is shown
        EXPECT_EQ(screen->mainVCRect(), QRectF(0, 0, size.width(), size.height() - 49));
        EXPECT_EQ(view::frame(screen->tableView()), screen->mainVCRect());
        navigation->pushViewController(screen, false);
        EXPECT_EQ(screen->mainVCRect(), QRectF(0, 0, size.width(), size.height()));
        EXPECT_EQ(view::frame(screen->tableView()), screen->mainVCRect());
        // Shown, the table ends at the window's foot, not below it.
        QWidget* shown = screen->tableView();
        // Maps the table's origin into window coordinates: it starts at the bar's height and
        // reaches the window's bottom.
        EXPECT_EQ(QRect(shown->mapTo(window.get(), QPoint(0, 0)), shown->size()),
                  QRect(QPointF(0, bar).toPoint(), profile.bounds.toSize() - QSize(0, int(bar))));
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        EXPECT_EQ(screen->title(), "Setting");

        platform::TableView* table = screen->tableView();
        EXPECT_EQ(screen->keys(), QStringList({"App Setting", "Other"}));
        ASSERT_EQ(table->numberOfSections(), 2);
        const QList<QStringList> rows = {{"Current Background:", "OCR CountDown(Second):"},
                                         {"Tell Friend", "Contact US", "Rate Me"}};
        for (int section = 0; section < 2; ++section) {
            ASSERT_EQ(table->numberOfRowsInSection(section), rows[section].size());
            for (int row = 0; row < rows[section].size(); ++row) {
                platform::TableViewCell* cell = table->cellForRowAtIndexPath({section, row});
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->textLabel()->text(), rows[section][row]);
                // Section 0 rows carry an accessory view and no indicator; section 1 rows carry a
                // disclosure indicator and no view.
                EXPECT_EQ(cell->accessoryType(),
                          section == 1 ? platform::TableViewCellAccessoryType::DisclosureIndicator
                                       : platform::TableViewCellAccessoryType::None);
                EXPECT_EQ(cell->accessoryView() != nullptr, section == 0);
            }
        }
        // First launch: a green swatch and a countdown of 10.
        ASSERT_NE(screen->backgroundView(), nullptr);
        EXPECT_EQ(view::backgroundColor(screen->backgroundView()), kGreen);
        EXPECT_EQ(view::cornerRadius(screen->backgroundView()), 10);
        const qreal w = view::frame(table->cellForRowAtIndexPath({0, 0})).width();
        // The swatch is 0.3 of the cell's width by 40; for example, a 320-wide cell gives 96 by
        // 40.
        EXPECT_EQ(view::frame(screen->backgroundView()).size(), QSizeF(0.3 * w, 40));
        ASSERT_NE(screen->ocrTimeLabel(), nullptr);
        EXPECT_EQ(screen->ocrTimeLabel()->text(), "10");
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->accessibleText(),
                  "OCR CountDown(Second): 10");

        // Every visit is a new screen, whose table again leaves the bar's gap until shown.
        goBack();
        window.reset();
    }
}

TEST_F(SettingScreenTest, BackgroundCycleIsSavedAtOnce)
{
    struct Case {
        qint64 stored;
        bool storedSwatch;  // whether the stored value shows a colour
        qint64 next;
        QColor color;  // invalid: the swatch keeps what it had
    };
    // Each press adds one and wraps anything past 3 to 0. So 3 and 5 both go to 0 and -1 goes to
    // 0. -3 goes to -2, which shows no colour, so the swatch keeps what it had.
    const Case cases[] = {
        {0, true, 1, platform::color::gray()},
        {1, true, 2, platform::color::magenta()},
        {2, true, 3, platform::color::brown()},
        {3, true, 0, kGreen},
        {5, false, 0, kGreen},
        {-1, false, 0, kGreen},
        {-3, false, -2, QColor()},
    };
    showWindow(new platform::ViewController);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        defaults->setInteger(keys::Background, c.stored);
        SettingViewController* screen = openSettings();
        const QColor before = view::backgroundColor(screen->backgroundView());
        // An alpha of 0 means the swatch shows no colour.
        EXPECT_EQ(before.alpha() != 0, c.storedSwatch);
        press(screen, {0, 0});
        // The stored value is awaited, since the save may arrive after the press returns.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return defaults->integerForKey(keys::Background) == c.next; }));
        // In storage at once: another reader of the file sees it.
        EXPECT_EQ(platform::Defaults(defaults->filePath()).integerForKey(keys::Background), c.next);
        EXPECT_EQ(view::backgroundColor(screen->backgroundView()),
                  c.color.isValid() ? c.color : before);
        goBack();
    }
}

TEST_F(SettingScreenTest, MainScreenFollowsTheBackgroundWhenTheUserComesBack)
{
    NetworkConnectionFactory connections;
    // MainViewController needs the full set of services; the store and opener are the fixture's
    // own.
    const AppServices services = testsupport::withSharedPlatformServices(
        {store.get(), &config.configuration(), &platform::Clock::current(), &connections,
         &platform::Scheduler::current(), &opener});
    auto* main = new MainViewController(services);
    showWindow(main);
    SettingViewController* screen = openSettings();
    // Four taps: gray, magenta, brown and back to green.
    const QColor expected[] = {platform::color::gray(), platform::color::magenta(),
                               platform::color::brown(), kGreen};
    for (const QColor& color : expected) {
        // Uses the table's own selection path, not the accessible press.
        screen->tableView()->chooseRow({0, 0});
        EXPECT_EQ(view::backgroundColor(screen->backgroundView()), color);
    }
    // After four taps the stored value is back at 0.
    EXPECT_EQ(defaults->integerForKey(keys::Background), 0);
    // A fifth tap leaves 1, gray, stored when the user goes back.
    screen->tableView()->chooseRow({0, 0});
    goBack();
    EXPECT_EQ(main->backgroundView(), nullptr);  // 1: a colour, no picture
    EXPECT_EQ(view::backgroundColor(main->view()), platform::color::gray());
    screen = openSettings();
    // Three more taps step 1 to 2, 3 and then 0.
    for (int tap = 0; tap < 3; ++tap) screen->tableView()->chooseRow({0, 0});
    goBack();
    ASSERT_NE(main->backgroundView(), nullptr);  // 0: the picture again
    EXPECT_TRUE(main->backgroundView()->isVisible());
}

TEST_F(SettingScreenTest, CountdownSheet)
{
    struct Case {
        int button;
        const char* shown;  // after the tap
        qint64 stored;
    };
    // Buttons 0 to 2 store 5, 10 and 20. Button 3 is Cancel and leaves the previous 20.
    const Case cases[] = {{0, "5", 5}, {1, "10", 10}, {2, "20", 20}, {3, "20", 20}};
    showWindow(new platform::ViewController);
    SettingViewController* screen = openSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        press(screen, {0, 1});
        // The sheet is awaited instead of read at once after the press.
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->ocrTimeSheet() != nullptr; }));
        platform::ActionSheet* sheet = screen->ocrTimeSheet();
        EXPECT_EQ(sheet->title(), "Select OCR CountDown Seconds");
        EXPECT_EQ(sheet->delegate(), screen);
        QStringList titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) titles << sheet->buttonTitleAtIndex(i);
        EXPECT_EQ(titles, QStringList({"5", "10", "20", "Cancel"}));
        const QSizeF size = platform::DeviceProfile::current().bounds;
        // The sheet is presented from a strip 49 high at the foot of the screen.
        EXPECT_EQ(sheet->presentedFromRect(), QRectF(0, size.height() - 49, size.width(), 49));
        sheet->tapButton(c.button);
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->ocrTimeSheet() == nullptr; }));
        EXPECT_EQ(screen->ocrTimeLabel()->text(), c.shown);
        EXPECT_EQ(defaults->integerForKey(keys::OCRDelayTime), c.stored);
    }
    // A tap reported for another sheet changes nothing.
    platform::ActionSheet other("x", screen, "Cancel", {"5", "10", "20"});
    // The screen is expected to ignore a tap unless the sheet is its own.
    screen->clickedButtonAtIndex(&other, 0);
    EXPECT_EQ(defaults->integerForKey(keys::OCRDelayTime), 20);
    // Reopened, the screen shows the stored value; a stored 0 shows as "0".
    goBack();
    screen = openSettings();
    EXPECT_EQ(screen->ocrTimeLabel()->text(), "20");
    goBack();
    defaults->setInteger(keys::OCRDelayTime, 0);
    screen = openSettings();
    EXPECT_EQ(screen->ocrTimeLabel()->text(), "0");
}

TEST_F(SettingScreenTest, MailRowsAndRateMe)
{
    struct Case {
        const char* name;
        IndexPath row;
        bool mailProgram;
        QList<QUrl> opened;
        bool failAlert;
    };
    // Tell Friend opens a mailto with only a subject, and Contact US adds the configured address.
    // Rate Me opens a URL built from the configured app id. Without a mailto handler, both mail
    // rows open nothing and show the Fail alert.
    const Case cases[] = {
        {"Tell Friend", {1, 0}, true, {QUrl("mailto:?subject=Parlance")}, false},
        {"Contact US",
         {1, 1},
         true,
         {QUrl("mailto:support@parlance.example?subject=Parlance")},
         false},
        {"Contact US without mail", {1, 1}, false, {}, true},
        {"Tell Friend without mail", {1, 0}, false, {}, true},
        {"Rate Me", {1, 2}, true, {QUrl("itms-apps://itunes.apple.com/app/id284417353")}, false},
    };
    showWindow(new platform::ViewController);
    SettingViewController* screen = openSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener.opened.clear();
        // Handlers are switched per case, so the same screen meets mail both present and absent.
        handlers.handled = c.mailProgram ? QSet<QString>{"mailto"} : QSet<QString>{};
        press(screen, c.row);
        // Delivers posted events so that queued opens and alerts happen before the checks.
        testsupport::deliverPosted();
        EXPECT_EQ(opener.opened, c.opened);
        const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), c.failAlert ? 1 : 0);
        if (c.failAlert) {
            EXPECT_EQ(alerts[0]->title(), "Fail");
            EXPECT_EQ(alerts[0]->message(),
                      "Fail To Send Email, Maybe you have not setted the Email Account");
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
            const QPointer<platform::AlertView> fail = alerts[0];
            fail->tapButton(0);
            // Waits until the alert is gone, so the next case starts with none visible.
            ASSERT_TRUE(testsupport::waitUntil([&] { return fail.isNull(); }));
        }
        // The composer hands over and goes; nothing more is said.
        EXPECT_EQ(screen->mailComposer(), nullptr);
        // The row stays selected: the screen does not deselect it.
        EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::optional<IndexPath>(c.row));
    }
    // "Rate Me" leaves the app unrated, so the main screen's prompts keep coming.
    EXPECT_FALSE(defaults->boolForKey(keys::RatedCurrentVersion));
}

}  // namespace
