#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/app_delegate.h"
#include "app/hosted_clients.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/navigation_controller.h"
#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/scoped_env.h"
#include "support/temporary_home.h"
#include "workspace/main_view_controller.h"

namespace {

// What the delegate had built when each service was configured.
struct Snapshot {
    QString event;
    bool hasWindow = false;
    bool hasRoot = false;
    bool visible = false;
};

// Function-local static shared by every test; `SetUp` clears it so each fixture test sees only its
// own launch.
QList<Snapshot>& journal()
{
    static QList<Snapshot> entries;
    return entries;
}
// Null outside a fixture test, in which case `note` records the event with all flags false.
AppDelegate* observed = nullptr;

void note(const QString& event)
{
    Snapshot s{event};
    if (observed && observed->window()) {
        s.hasWindow = true;
        s.hasRoot = observed->window()->rootViewController() != nullptr;
        s.visible = observed->window()->isVisible();
    }
    journal().append(s);
}

class RecordingAnalytics final : public hosted::AnalyticsClient {
public:
    void startWithAppKey(const QString& key) override { note("analytics " + key); }
    bool isStarted() const override { return true; }
};

class RecordingRecognition final : public hosted::RecognitionClient {
public:
    void setApiKey(const QString& key) override { note("recognition " + key); }
    bool hasApiKey() const override { return true; }
};

// Installed as the speech utility factory; records the init text it receives, such as
// "appid=89abcdef,timeout=20000", and returns a utility with no parameters.
hosted::SpeechUtility* recordUtility(const QString& initText)
{
    note("utility " + initText);
    struct Utility final : hosted::SpeechUtility {
        QVariantMap parameters() const override { return {}; }
    };
    return new Utility;
}

// `TearDown` runs before the members are destroyed, so the shared pointers are cleared while the
// recorders still exist. The delegate, declared last, is destroyed first, before the environment
// is put back and before the home goes.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The app delegate resolves the process's own configuration: set through the
        // environment, and put back afterwards.
        env.set("PARLANCE_ANALYTICS_APP_KEY", QStringLiteral("0123456789abcdef01234567"));
        env.set("PARLANCE_SPEECH_RECOGNITION_API_KEY",
                QStringLiteral("0123456789abcdef0123456789abcdef"));
        env.set("PARLANCE_SPEECH_APP_ID", QStringLiteral("89abcdef"));
        hosted::AnalyticsClient::setShared(&analytics);
        hosted::RecognitionClient::setShared(&recognition);
        hosted::SpeechUtility::setFactory(&recordUtility);
        journal().clear();
        observed = &delegate;
    }
    void TearDown() override
    {
        observed = nullptr;
        hosted::AnalyticsClient::setShared(nullptr);
        hosted::RecognitionClient::setShared(nullptr);
        hosted::SpeechUtility::setFactory(nullptr);
    }

    testsupport::TemporaryHome home;
    testsupport::ScopedEnv env;
    RecordingAnalytics analytics;
    RecordingRecognition recognition;
    AppDelegate delegate;
};

// Exactly three configurations: analytics once the window exists but before it has a root, then
// recognition after the root is set, then the utility. The window is not visible at any of the
// three.
TEST_F(StartUpTest, ConfiguresEachServiceOnceInOrderBeforeTheWindowShows)
{
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions({}));
    ASSERT_EQ(journal().size(), 3);
    EXPECT_EQ(journal()[0].event, "analytics 0123456789abcdef01234567");
    EXPECT_TRUE(journal()[0].hasWindow);
    EXPECT_FALSE(journal()[0].hasRoot);
    EXPECT_EQ(journal()[1].event, "recognition 0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(journal()[1].hasRoot);
    EXPECT_EQ(journal()[2].event, "utility appid=89abcdef,timeout=20000");
    for (const Snapshot& s : journal()) EXPECT_FALSE(s.visible) << s.event.toStdString();
}

TEST_F(StartUpTest, ShowsTheMainScreenInANavigationControllerOnAWhiteWindow)
{
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions({}));
    platform::Window* window = delegate.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->backgroundColor(), QColor(Qt::white));
    // The window takes its size from the current device profile's bounds, not from a fixed value.
    EXPECT_EQ(window->size(), platform::DeviceProfile::current().bounds.toSize());
    auto* navigation = qobject_cast<platform::NavigationController*>(window->rootViewController());
    ASSERT_NE(navigation, nullptr);
    ASSERT_EQ(navigation->viewControllers().size(), 1);
    EXPECT_NE(qobject_cast<MainViewController*>(navigation->topViewController()), nullptr);
    // The main screen has loaded, so the store exists and has written the first-run defaults.
    EXPECT_TRUE(platform::Defaults::standard().boolForKey(keys::FirstUse));
}

TEST_F(StartUpTest, LaunchOptionsAndLaterEventsChangeNothing)
{
    // A launch URL is accepted, and the lifecycle calls that follow configure nothing again and
    // keep the same visible window.
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions(
        {{QStringLiteral("url"), QStringLiteral("parlance://open")}}));
    const int configured = journal().size();
    platform::Window* window = delegate.window();
    delegate.applicationWillResignActive();
    delegate.applicationDidEnterBackground();
    delegate.applicationWillEnterForeground();
    delegate.applicationDidBecomeActive();
    delegate.applicationWillTerminate();
    EXPECT_EQ(journal().size(), configured);
    EXPECT_EQ(delegate.window(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST(LaunchArguments, DeviceAndSystemVersion)
{
    struct Case {
        QStringList args;
        QString device;
        QString version;
        bool ok;
    };
    // Both "--device tablet" and "--device=phone-tall" are accepted; with no arguments the
    // defaults are phone and 7.1. An unknown device, a non-numeric version or an unknown flag each
    // give a non-empty error.
    const Case cases[] = {
        {{}, "phone", "7.1", true},
        {{"--device", "tablet"}, "tablet", "7.1", true},
        {{"--device=phone-tall", "--system-version", "6.1.3"}, "phone-tall", "6.1.3", true},
        {{"--device", "toaster"}, "", "", false},
        {{"--system-version", "seven"}, "", "", false},
        {{"--frobnicate"}, "", "", false},
    };
    for (const Case& c : cases) {
        const auto launch = platform::parseLaunchArguments(QStringList{"parlance"} + c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(launch.error.isEmpty(), c.ok) << launch.error.toStdString();
        if (!c.ok) continue;
        EXPECT_EQ(launch.device.name, c.device);
        EXPECT_EQ(launch.device.systemVersion, c.version);
    }
    const auto tablet = platform::parseLaunchArguments({"parlance", "--device", "tablet"});
    EXPECT_TRUE(tablet.device.isPad());
    EXPECT_EQ(tablet.device.bounds, QSizeF(768, 1024));
    // A bare argument after the program name becomes the "url" launch option.
    const auto link = platform::parseLaunchArguments({"parlance", "parlance://x"});
    EXPECT_EQ(link.options.value("url"), "parlance://x");
}

// The real program, twice, over one fresh home.
TEST(AppProcess, FirstRunWritesDefaultsOnceAndHelpListsDevices)
{
    testsupport::TemporaryHome home;
    QProcessEnvironment env = testsupport::appEnvironment(home);
    // Set only so the program's output can be checked for it after the first run.
    env.insert("PARLANCE_BAIDU_SECRET_KEY", "secret-that-must-not-show-up");
    const auto run = [&](const QStringList& args) {
        const testsupport::AppRun done = testsupport::runApp(env, args);
        return std::make_pair(done.exitCode, done.output());
    };

    const auto [helpCode, help] = run({"--help"});
    EXPECT_EQ(helpCode, 0);
    EXPECT_TRUE(help.contains("--device")) << help.toStdString();
    EXPECT_TRUE(help.contains("tablet"));
    EXPECT_TRUE(help.contains("--system-version"));
    EXPECT_NE(run({"--device", "toaster"}).first, 0);

    const auto [firstCode, firstOutput] = run({"--device", "phone-tall"});
    ASSERT_EQ(firstCode, 0) << firstOutput.toStdString();
    EXPECT_FALSE(firstOutput.contains("secret-that-must-not-show-up"));
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString sharing = QDir(data).filePath("Documents/Sharing Files - NOT RENAME or DELETE");
    EXPECT_TRUE(QFileInfo(sharing).isDir());
    const QString config = QDir(home.configHome()).filePath("parlance/parlance.conf");
    // The config file must have neither its group-read nor its other-read bit set.
    EXPECT_EQ(QFileInfo(config).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    {
        // Scoped so the store is closed before the next run starts. The first run leaves
        // `TotalCount` at 1, and the test then sets it to 57.
        platform::Defaults defaults(QDir(data).filePath("defaults.sqlite"));
        EXPECT_TRUE(defaults.boolForKey(keys::FirstUse));
        EXPECT_EQ(defaults.integerForKey(keys::TotalCount), 1);
        defaults.setInteger(keys::TotalCount, 57);
    }
    QFile marker(QDir(sharing).filePath("History.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    // A second run must leave 57 unchanged rather than rewrite the first-run values, and it must
    // keep the marker file in the sharing folder.
    EXPECT_EQ(run({}).first, 0);
    platform::Defaults defaults(QDir(data).filePath("defaults.sqlite"));
    EXPECT_EQ(defaults.integerForKey(keys::TotalCount), 57);
    EXPECT_TRUE(marker.exists());
}

}  // namespace
