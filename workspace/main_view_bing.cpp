// The Bing client of the main screen: the request URL comes from the app's own server and is
// cached in the store while it is valid; each translation extends it with the text and the pair.
#include "main_view_controller.h"

#include "rules/bing_client.h"
#include "platform/clock.h"
#include "platform/configuration.h"
#include "rules/service_url.h"
#include "store/common_action_class.h"

void MainViewController::doTranslatorWithBing()
{
    m_askedEngines.append(Engine::Bing);
    const double now = platform::Clock::current().secondsSince1970();
    const std::optional<platform::Dictionary> record = store().getBingRecord();
    if (record && isBingRecordUsable(*record, now))
        translatorWithBing(record->value(kBingUrlKey).value_or(QString()));
    else
        getBingURL();
}

void MainViewController::getBingURL() { getBingURLFromOwnServer(); }

void MainViewController::getBingURLFromOwnServer()
{
    const platform::Configuration& config = platform::Configuration::standard();
    platform::HttpRequest request;
    request.url = serviceUrl(config.value(QStringLiteral("OwnServerHost")) + u':' +
                                 config.value(QStringLiteral("BingUrlPort")),
                             QStringLiteral("/AAAAAppID"));
    mBingConn1 = startRequest(request);
}

void MainViewController::readBingUrlAnswer(const QString& content)
{
    const OwnServerAnswer answer =
        readOwnServerAnswer(content, platform::Clock::current().secondsSince1970());
    if (answer.record) store().setBingRecord(*answer.record);
    translatorWithBing(answer.url);
}

void MainViewController::translatorWithBing(const QString& url)
{
    const platform::HttpRequest request =
        buildBingRequest(url, sourceText(), store().getFromLanguage(), store().getToLanguage());
    mBing.conn = startRequest(request);
}
