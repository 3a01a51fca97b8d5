// The Baidu client of the main screen: one signed GET per request, and the day's count of Baidu
// requests.
#include "main_view_controller.h"

#include "rules/baidu_client.h"
#include "rules/engine_choice.h"
#include "platform/clock.h"
#include "platform/configuration.h"
#include "store/common_action_class.h"

void MainViewController::doTranslatorWithBaidu()
{
    m_askedEngines.append(Engine::Baidu);
    const platform::Configuration& config = platform::Configuration::standard();
    const auto salt = static_cast<qint64>(platform::Clock::current().secondsSince1970());
    const platform::HttpRequest request = buildBaiduRequest(
        config.value(QStringLiteral("BaiduHost")), config.value(QStringLiteral("BaiduAppId")),
        config.value(QStringLiteral("BaiduSecretKey")), sourceText(), store().getFromLanguage(),
        store().getToLanguage(), salt);
    mBaidu.conn = startRequest(request);

    // Every request counts, whatever its reply; the count is made durable at once.
    platform::Defaults& defaults = store().defaults();
    const QString key = todayNumberKey(platform::Clock::current().now().date());
    defaults.setString(key, nextTodayNumber(defaults.stringForKey(key)));
    defaults.synchronize();
}
