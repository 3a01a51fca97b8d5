#include "app_config.h"

#include <QHash>

#include "platform/network/url_connection.h"

namespace app_config {

// The platform's connection settings default to what a connection takes without them, but for
// the reply cap: a translation is shown whole on the main thread, so its replies are held to less.
static_assert(platform::config::RequestTimeoutMs.defaultValue ==
              platform::UrlConnection::kDefaultTimeoutMs);
static_assert(platform::config::MaxReplyBytes.defaultValue <=
              platform::UrlConnection::kDefaultMaxReplyBytes);

const QList<platform::Configuration::Key>& keys()
{
    using namespace platform::config;
    const auto key = [](const auto& k) { return platform::Configuration::keyOf(k); };
    static const QList<platform::Configuration::Key> all{
        key(AnalyticsAppKey),     key(SpeechRecognitionApiKey),
        key(SpeechAppId),         key(GoogleHost),
        key(BaiduHost),           key(BaiduAppId),
        key(BaiduSecretKey),      key(OwnServerHost),
        key(BingUrlPort),         key(PromotionPort),
        key(RequestTimeoutMs),    key(MaxReplyBytes),
        key(StoreAppId),          key(SupportMailAddress),
        key(StoreHost),           key(StoreReviewHost),
        key(FacebookSharePage),   key(TwitterSharePage),
        key(SinaWeiboSharePage),  key(TencentWeiboSharePage),
        key(TranscriptionHost),   key(TranscriptionPath),
        key(TranscriptionApiKey), key(TranscriptionModel),
        key(SpeechInputFile),     key(TextToSpeechHost),
        key(TextToSpeechToken),   key(CameraStandInFolder),
        key(StoreLookupHost),
    };
    return all;
}

platform::Configuration configurationAt(const QString& filePath)
{
    // Files written by earlier versions list every key with the defaults of their day; a value
    // that is still such an old default gets today's: a plain-http host, no store id, and a reply
    // cap whose longest reply froze the window for seconds while it was shown.
    static const QHash<QString, QString> earlierDefaults{
        {QStringLiteral("GoogleHost"), QStringLiteral("translate.google.com")},
        {QStringLiteral("BaiduHost"), QStringLiteral("api.fanyi.baidu.com")},
        {QStringLiteral("StoreAppId"), QString()},
        {QStringLiteral("MaxReplyBytes"), QStringLiteral("524288")},
    };
    return platform::Configuration(filePath, keys(), earlierDefaults);
}

platform::Configuration& standard()
{
    static platform::Configuration instance =
        configurationAt(platform::Configuration::standardFilePath());
    return instance;
}

}  // namespace app_config
