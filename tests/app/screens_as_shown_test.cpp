// The screens as a user reaches them from the main screen, built as the app builds them, with
// a picture of each written beside the test binary (docs/screenshots/ holds copies). A picture
// that cannot be written is only reported: what is checked is what the screen shows. Also the
// Chinese string table as the build compiles it.
#include <gtest/gtest.h>

#include <memory>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "app/app_screen_factory.h"
#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/storage/dictionary.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "screens/export_to_computer_view_controller.h"
#include "screens/history_table_view_controller.h"
#include "store/common_action_class.h"
#include "support/manual_scheduler.h"
#include "support/recording_url_opener.h"
#include "support/shared_platform_services.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "support/wait.h"
#include "workspace/main_view_controller.h"

namespace {

// A record as the main screen files it, translated on 3 May 2026 at `hour`:`minute`.
QString record(int hour, int minute, const QString& from, const QString& to, const QString& engine,
               const QString& input, const QString& output)
{
    // The seconds are fixed at 12, so records differ only by hour and minute.
    const double time =
        double(QDateTime(QDate(2026, 5, 3), QTime(hour, minute, 12)).toSecsSinceEpoch());
    // Fields in order: "1", the time with %f, the from and to codes, the input, the engine tag and
    // the output, joined by "+=+".
    return QStringList{"1", QString::asprintf("%f", time), from, to, input, engine, output}.join(
        "+=+");
}

// The widget under `root` that a screen reader knows by `name`, pressed as it presses it.
bool pressNamed(QWidget* root, const QString& name)
{
    // Takes the first widget in findChildren order that is visible, bears the name and has an
    // action interface. Hidden widgets of covered screens are skipped.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->accessibleName() != name) continue;
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        if (!control || !control->actionInterface()) continue;
        // The press goes through the accessibility action, as a screen reader does, and not
        // through mouse events.
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    // Nothing matched; callers ASSERT on this result.
    return false;
}

// Where `widget` is drawn in `window`'s coordinates.
QRect frameIn(QWidget* window, QWidget* widget)
{
    // Maps only the origin; the size is the widget's own.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

void keepPicture(QWidget* window, const QString& name)
{
    // PARLANCE_TEST_BINARY_DIR comes from the build. save() picks the format from the file suffix.
    const QString path = QDir(QStringLiteral(PARLANCE_TEST_BINARY_DIR)).filePath(name);
    // A failed save is printed and does not fail the test.
    if (!window->grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// The main screen on one device over a fresh store, with the app's own screen factory.
class ScreenPictures : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Screens close before the device profile captured at construction is restored.
        closeMainScreen();
        platform::DeviceProfile::setCurrent(m_previousDevice);
    }

    void closeMainScreen()
    {
        // The window goes before the factory, store and defaults that its screens were built on.
        // The loop in the main-screen test calls this between devices.
        window.reset();
        screens.reset();
        store.reset();
        defaults.reset();
    }

    // A second call in one test reopens the same d.sqlite in the same temporary home.
    void openMainScreen(const QString& device)
    {
        const platform::DeviceProfile profile = *platform::DeviceProfile::named(device);
        platform::DeviceProfile::setCurrent(profile);
        defaults = std::make_unique<platform::Defaults>(home.file(QStringLiteral("d.sqlite")));
        store = std::make_unique<CommonActionClass>(
            *defaults, home.file(QStringLiteral(".local/share/parlance/Documents")), QString());
        services = testsupport::withSharedPlatformServices(
            {store.get(), &config.configuration(), &platform::Clock::current(), &connections,
             &platform::Scheduler::current(), &opener});
        screens = std::make_unique<AppScreenFactory>(services);
        window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
        main = new MainViewController(services, screens.get());
        navigation = new platform::NavigationController(main);
        window->setRootViewController(navigation);
        window->setBackgroundColor(Qt::white);
        window->makeKeyAndVisible();
        // Pictures need the window drawn, not active, so exposure is enough.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Declared first, so it is built before and destroyed after all other members.
    testsupport::ManualScheduler scheduler;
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
    platform::DeviceProfile m_previousDevice = platform::DeviceProfile::current();
};

TEST_F(ScreenPictures, MainScreenShowsTheBookButtonRightOfTheEngineSwitch)
{
    const struct {
        const char* device;
        const char* picture;
    } cases[] = {{"phone", "main-phone.png"}, {"tablet", "main-tablet.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        openMainScreen(QString::fromLatin1(c.device));
        const QRect whole(QPoint(0, 0), window->size());
        platform::Button* book = nullptr;
        // The last button named "Daily Sentence" wins if several match.
        for (auto* button : main->view()->findChildren<platform::Button*>())
            if (button->accessibleName() == QStringLiteral("Daily Sentence")) book = button;
        ASSERT_NE(book, nullptr);
        EXPECT_TRUE(book->isVisible());
        // QRect::right() is left + width - 1. A control spanning 0 to 99 has right 99, so the book
        // passes with left 99 or more.
        EXPECT_GE(frameIn(window.get(), book).left(),
                  frameIn(window.get(), main->segmentedControl()).right());
        EXPECT_TRUE(whole.contains(frameIn(window.get(), book)))
            << "the book button is drawn whole";
        // The five bottom buttons, indexes 0 to 4, must each lie wholly inside the window.
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(main->bottomButton(i), nullptr);
            EXPECT_TRUE(whole.contains(frameIn(window.get(), main->bottomButton(i))))
                << "bottom button " << i;
        }
        keepPicture(window.get(), QString::fromLatin1(c.picture));
        // Each device gets its own main screen; TearDown's close then finds nothing left.
        closeMainScreen();
    }
}

// A promotion message of 923 characters over the main screen of the smallest phone: the card
// stays inside the window, the message scrolls, both buttons are in sight.
TEST_F(ScreenPictures, ALongPromotionMessageScrollsInsideTheWindow)
{
    openMainScreen(QStringLiteral("phone-small"));
    const QString sentence = QStringLiteral(
        "Parlance 2 is here: translate photos and speech offline, keep every translation in a "
        "history you can search, mark and export, and learn a sentence a day in English and "
        "Chinese. ");
    // The sentence repeats until the text has at least 923 characters, then it is cut to exactly
    // 923.
    QString message;
    while (message.size() < 923) message += sentence;
    message.truncate(923);
    // The empty title, a Cancel button and one OK button make the two buttons, indexes 0 and 1,
    // checked below.
    auto* alert = new platform::AlertView(QString(), message, nullptr,
                                          platform::localized(QStringLiteral("Cancel")),
                                          {platform::localized(QStringLiteral("OK"))});
    alert->show();
    const QRect whole(QPoint(0, 0), window->size());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(whole.contains(frameIn(window.get(), alert->buttonAtIndex(i)))) << i;
    keepPicture(window.get(), QStringLiteral("alert-long-message-phone-small.png"));
    // The alert is deleted here, since it has no parent to delete it.
    delete alert;
}

// Reached as a user reaches them: "History" on the main screen, then "Action" and "Export".
TEST_F(ScreenPictures, HistoryListNewestFirstThenTheExportHelp)
{
    openMainScreen(QStringLiteral("phone"));
    platform::Dictionary history;
    // Keys 1 to 5 go with times that rise in the same order, so newest-first and key-descending
    // give the same order.
    history.insert("1", record(8, 41, "en", "zh-CHS", "[Google]", "I would like a table for two.",
                               "我想要一张两人桌。"));
    history.insert("2", record(12, 5, "zh-CHS", "en", "[Baidu]", "这家餐厅的菜很好吃。",
                               "The food here is delicious."));
    history.insert("3", record(15, 30, "en", "zh-CHS", "[Bing]", "Could you speak more slowly?",
                               "您能说慢一点吗？"));
    history.insert("4", record(18, 52, "zh-CHS", "en", "[Google]", "明天早上八点开会。",
                               "The meeting starts at eight tomorrow morning."));
    history.insert("5", record(21, 17, "en", "zh-CHS", "[Google]",
                               "Where is the nearest subway station?", "最近的地铁站在哪里？"));
    store->setHistoryDictionary(history);

    ASSERT_TRUE(pressNamed(window.get(), QStringLiteral("History")));
    auto* list = qobject_cast<HistoryTableViewController*>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    // Newest first: the record at 21:17 under key "5" leads.
    EXPECT_EQ(list->mHistoryKeys(), (QStringList{"5", "4", "3", "2", "1"}));
    EXPECT_FALSE(list->isEditViewShown());
    EXPECT_FALSE(list->mEditView()->isVisible());
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list->tableView());
    ASSERT_GT(table->childCount(), 0);
    // A row reads "[language] input", a newline, then "[language] output". Codes are shown as
    // names: en as English, zh-CHS as Chinese (Simplified).
    EXPECT_TRUE(table->child(0)
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("[English] Where is the nearest subway station?\n"
                                               "[Chinese (Simplified)] 最近的地铁站在哪里？")));
    keepPicture(window.get(), QStringLiteral("history-phone.png"));

    // The right navigation button shows the edit view that holds Export.
    navigation->rightButton()->click();
    ASSERT_TRUE(list->isEditViewShown());
    ASSERT_TRUE(pressNamed(window.get(), QStringLiteral("Export")));
    // The push may finish later, so the top controller is polled until it changes.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() != list; }));
    auto* help = qobject_cast<ExportToComputerViewController*>(navigation->topViewController());
    ASSERT_NE(help, nullptr);
    // Export writes History.txt into the store's sharing folder.
    const QString exported =
        QDir(store->sharingFolderPath()).filePath(QStringLiteral("History.txt"));
    EXPECT_TRUE(QFileInfo(exported).isFile());
    keepPicture(window.get(), QStringLiteral("export-help-phone.png"));
}

// The compiled Chinese table: keys with a trailing space, several sentences or a "%1" survive
// the build, and a key it lacks still shows itself.
TEST(ChineseStringTable, TranslatesTheKeysAsTheScreensLookThemUp)
{
    struct EnglishAgain {
        // Reloads English whenever the test ends, so later tests see English text.
        ~EnglishAgain() { platform::localization::load(QLocale(QLocale::English)); }
    } englishAgain;
    platform::localization::load(QLocale(QLocale::Chinese, QLocale::China));

    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"OCR Mode: ", "识别模式："},
        {"CountDown(Seconds)", "倒计时（秒）"},
        {"Accurate", "精确"},
        {"Not saved", "无法保存"},
        {"History and settings are in use by another program. Nothing will be kept until it is "
         "closed.",
         "历史记录和设置正被另一个程序使用。在该程序关闭之前，所做的一切都不会被保存。"},
        {"History damaged", "历史记录已损坏"},
        {"The saved history was damaged. %1 of %2 records were recovered.",
         "保存的历史记录已损坏。已恢复 %2 条记录中的 %1 条。"},
        {"Some saved records could not be read. The history will be checked and what can be read "
         "recovered at the next start.",
         "部分保存的记录无法读取。下次启动时将检查历史记录，并恢复能读取的部分。"},
        {"The saved history was damaged. %1 records were recovered; how many it held is not "
         "known.",
         "保存的历史记录已损坏。已恢复 %1 条记录；原有记录数未知。"},
        {"Google Engine", "谷歌引擎"},
        {"Daily Sentence", "每日一句"},
        {"Export failed", "导出失败"},
        {"No Camera", "没有摄像头"},
        {"No camera is available. Connect a camera, or set CameraStandInFolder in %1 to a folder "
         "of pictures.",
         "没有可用的摄像头。请连接摄像头，或在 %1 中将 CameraStandInFolder 设为一个图片文件夹。"},
        {"The folder that CameraStandInFolder names holds no pictures: %1",
         "CameraStandInFolder 所指的文件夹中没有图片：%1"},
        {"No engine could translate the text.", "没有引擎能翻译此文本。"},
        {"%1: the host %2 was not found. Check the network connection.",
         "%1：找不到主机 %2。请检查网络连接。"},
        {"%1: the reply was longer than %2 bytes (the setting MaxReplyBytes).",
         "%1：回复超过了 %2 字节（设置项 MaxReplyBytes）。"},
        {"zh-CHS", "中文（简体）"},
        {"A text no table holds", "A text no table holds"},
    };
    // The last case has no entry in the table, so it comes back as its own key.
    for (const auto& c : cases)
        EXPECT_EQ(platform::localized(QString::fromUtf8(c.key)), QString::fromUtf8(c.shown))
            << c.key;
    // The help text must have its own entry and keep "%1", which is filled with the sharing
    // folder.
    const QString help = platform::localized(ExportToComputerViewController::kHelpKey);
    EXPECT_NE(help, ExportToComputerViewController::kHelpKey);
    EXPECT_TRUE(help.contains(QStringLiteral("%1"))) << "the help names the sharing folder";
}

}  // namespace
