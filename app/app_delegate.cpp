/*
 * Carries out the launch. The window is sized to the current device's bounds and the analytics
 * client is started. The shared services are then filled with the process-wide store, clock,
 * scheduler and other singletons, and the main screen is made over them under a navigation
 * controller. Next, the recognition client and the speech utility are configured from the same
 * configuration and the window is shown. Only after that are the saving watch and the recovery
 * alert set up, so their alerts have a visible window to sit on.
 */
#include "app_delegate.h"

#include <algorithm>

#include "app/hosted_clients.h"
#include "app/saving_watch.h"
#include "app_screen_factory.h"
#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/console.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/pasteboard.h"
#include "rules/app_config.h"
#include "store/common_action_class.h"
#include "workspace/main_view_controller.h"
#include "workspace/voice/voice_table.h"

namespace {

// Says so when the store was found damaged at start, with how many records it carried over.
void tellWhatWasRecovered(QObject* parent)
{
    const auto& recovery = platform::Defaults::standard().recovery();
    // Returns at once when the store opened without needing recovery.
    if (!recovery) return;
    // "Of how many" only when the file's counts said so: a guess could read as nothing lost.
    const qint64 before = recovery->recordsBefore;
    QString message;
    // For example, 100 records recovered of 120 gives the first text. A before-count of 0, or one
    // below what was recovered (such as 50 against 80), gives the second.
    if (before > 0 && before >= recovery->records) {
        CONSOLE << "Store recovered:" << recovery->records << "of" << before << "records";
        message = platform::localized(
                      QStringLiteral("The saved history was damaged. %1 of %2 records were "
                                     "recovered."))
                      .arg(recovery->records)
                      .arg(before);
    } else {
        CONSOLE << "Store recovered:" << recovery->records << "records";
        message =
            platform::localized(QStringLiteral("The saved history was damaged. %1 records were "
                                               "recovered; how many it held is not known."))
                .arg(recovery->records);
    }
    (new platform::AlertView(platform::localized(QStringLiteral("History damaged")), message,
                             nullptr, platform::localized(QStringLiteral("OK")), {}, parent))
        ->show();
}
}  // namespace

// mServices is declared before mScreens, so the factory gets a reference to a member that is
// already constructed. It is still empty here and is read only when a screen is made.
AppDelegate::AppDelegate() : mScreens(std::make_unique<AppScreenFactory>(mServices)) {}

// Defined here, where the factory and the watch are complete types. Members are destroyed in
// reverse order, so the watch goes before the window it filters.
AppDelegate::~AppDelegate() = default;

void AppDelegate::setWindow(std::unique_ptr<platform::Window> window)
{
    mWindow = std::move(window);
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& /*options*/)
{
    using namespace app_config;
    const platform::Configuration& config = app_config::standard();

    setWindow(std::make_unique<platform::Window>(
        QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds)));

    hosted::AnalyticsClient::shared().startWithAppKey(config.value(AnalyticsAppKey));

    // The main screen's pictures decode on worker threads while the store opens.
    MainViewController::preloadImages();
    // These are filled before MainViewController is made below, because it takes mServices.
    mServices.store = &CommonActionClass::shareCommonActionClass();
    mServices.configuration = &config;
    mServices.clock = &platform::Clock::current();
    mServices.connections = &mConnections;
    mServices.scheduler = &platform::Scheduler::current();
    mServices.urlOpener = &platform::UrlOpener::shared();
    mServices.pasteboard = &platform::Pasteboard::general();
    mServices.notifications = &platform::NotificationCenter::defaultCenter();
    mServices.synthesizer = &platform::SpeechSynthesizer::sharedInstance();

    auto* navigation =
        new platform::NavigationController(new MainViewController(mServices, mScreens.get()));
    window()->setRootViewController(navigation);

    hosted::RecognitionClient::shared().setApiKey(config.value(SpeechRecognitionApiKey));

    // parseInitText splits this text into an appid entry and a timeout entry.
    hosted::SpeechUtility::createUtility(
        QStringLiteral("appid=%1,timeout=%2")
            .arg(config.value(SpeechAppId), QString::number(kSpeechClientTimeoutMs)));

    window()->setBackgroundColor(Qt::white);
    window()->makeKeyAndVisible();
    // Says at once when the store keeps nothing, then watches it while the app runs.
    mSavingWatch = std::make_unique<SavingWatch>(platform::Defaults::standard(), window());
    tellWhatWasRecovered(navigation);
    return true;
}
