#include "app_delegate.h"

#include "platform/configuration.h"
#include "platform/device.h"
#include "platform/navigation_controller.h"
#include "platform/services.h"
#include "workspace/main_view_controller.h"

namespace {
// The speech service's time-out in milliseconds, handed over in its init text.
constexpr auto kSpeechTimeout = "20000";
}  // namespace

AppDelegate::~AppDelegate() = default;

void AppDelegate::setWindow(std::unique_ptr<platform::Window> window) { m_window = std::move(window); }

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& /*options*/)
{
    const platform::Configuration& config = platform::Configuration::standard();

    setWindow(std::make_unique<platform::Window>(
        QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds)));

    platform::AnalyticsClient::shared().startWithAppKey(config.value(QStringLiteral("AnalyticsAppKey")));

    auto* navigation = new platform::NavigationController(new MainViewController);
    window()->setRootViewController(navigation);

    platform::RecognitionClient::shared().setApiKey(
        config.value(QStringLiteral("SpeechRecognitionApiKey")));

    platform::SpeechUtility::createUtility(
        QStringLiteral("appid=%1,timeout=%2")
            .arg(config.value(QStringLiteral("SpeechAppId")), QLatin1String(kSpeechTimeout)));

    window()->setBackgroundColor(Qt::white);
    window()->makeKeyAndVisible();
    return true;
}
