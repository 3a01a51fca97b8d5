#include "app_delegate.h"

#include "app_screen_factory.h"
#include "platform/clock.h"
#include "platform/configuration.h"
#include "platform/device.h"
#include "platform/navigation_controller.h"
#include "platform/services.h"
#include "platform/run_loop.h"
#include "platform/url_opener.h"
#include "store/common_action_class.h"
#include "workspace/main_view_controller.h"

namespace {
// The speech service's time-out in milliseconds, handed over in its init text.
constexpr auto kSpeechTimeout = "20000";
}  // namespace

AppDelegate::AppDelegate() : mScreens(std::make_unique<AppScreenFactory>(mServices)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setWindow(std::unique_ptr<platform::Window> window)
{
    mWindow = std::move(window);
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& /*options*/)
{
    using namespace platform::config;
    const platform::Configuration& config = platform::Configuration::standard();

    setWindow(std::make_unique<platform::Window>(
        QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds)));

    platform::AnalyticsClient::shared().startWithAppKey(config.value(AnalyticsAppKey));

    // The main screen's pictures decode on worker threads while the store opens.
    MainViewController::preloadImages();
    mServices.store = &CommonActionClass::shareCommonActionClass();
    mServices.configuration = &config;
    mServices.clock = &platform::Clock::current();
    mServices.connections = &mConnections;
    mServices.scheduler = &platform::Scheduler::current();
    mServices.urlOpener = &platform::UrlOpener::shared();

    auto* navigation =
        new platform::NavigationController(new MainViewController(mServices, mScreens.get()));
    window()->setRootViewController(navigation);

    platform::RecognitionClient::shared().setApiKey(config.value(SpeechRecognitionApiKey));

    platform::SpeechUtility::createUtility(
        QStringLiteral("appid=%1,timeout=%2")
            .arg(config.value(SpeechAppId), QLatin1String(kSpeechTimeout)));

    window()->setBackgroundColor(Qt::white);
    window()->makeKeyAndVisible();
    return true;
}
