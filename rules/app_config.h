#pragma once

#include <QList>
#include <QString>

#include "platform/core/configuration.h"

// The app's own settings keys, each written once beside its default, and the app's
// configuration, which knows these keys and the platform's own (`platform::config`). Credentials
// have no built-in values: a user who has an account with a service writes its credentials into
// the file (or the environment).
namespace app_config {

using platform::config::IntKey;
using platform::config::TextKey;

inline constexpr TextKey AnalyticsAppKey{"AnalyticsAppKey", "", true};
inline constexpr TextKey SpeechRecognitionApiKey{"SpeechRecognitionApiKey", "", true};
inline constexpr TextKey SpeechAppId{"SpeechAppId", "", true};
inline constexpr TextKey GoogleHost{"GoogleHost", "https://translate.google.com", false};
inline constexpr TextKey BaiduHost{"BaiduHost", "https://fanyi-api.baidu.com", false};
inline constexpr TextKey BaiduAppId{"BaiduAppId", "", true};
inline constexpr TextKey BaiduSecretKey{"BaiduSecretKey", "", true};
inline constexpr TextKey OwnServerHost{"OwnServerHost", "", false};
inline constexpr TextKey BingUrlPort{"BingUrlPort", "8599", false};
inline constexpr TextKey PromotionPort{"PromotionPort", "8896", false};
// The app's own id in the store: its store page, its review list and the link a post shares.
inline constexpr TextKey StoreAppId{"StoreAppId", "482915736", false};
inline constexpr TextKey SupportMailAddress{"SupportMailAddress", "", false};
// The store's hosts of the app page and of the review list.
inline constexpr TextKey StoreHost{"StoreHost", "itunes.apple.com", false};
inline constexpr TextKey StoreReviewHost{"StoreReviewHost", "ax.itunes.apple.com", false};
// The store's lookup service of app records (`https://host[:port]`, or a bare host[:port] over
// plain http).
inline constexpr TextKey StoreLookupHost{"StoreLookupHost", "https://itunes.apple.com", false};
// The web share pages of the social services; empty: the service has none.
inline constexpr TextKey FacebookSharePage{"FacebookSharePage",
                                           "https://www.facebook.com/sharer/sharer.php", false};
inline constexpr TextKey TwitterSharePage{"TwitterSharePage", "https://twitter.com/intent/tweet",
                                          false};
inline constexpr TextKey SinaWeiboSharePage{"SinaWeiboSharePage",
                                            "https://service.weibo.com/share/share.php", false};
inline constexpr TextKey TencentWeiboSharePage{"TencentWeiboSharePage", "", false};
// The speech service of the play button and its token.
inline constexpr TextKey TextToSpeechHost{"TextToSpeechHost", "", false};
inline constexpr TextKey TextToSpeechToken{"TextToSpeechToken", "", true};

// Every key of the app's file, the platform's among them, in the order the file lists them.
const QList<platform::Configuration::Key>& keys();

// The app's configuration over the file at `filePath` (tests point it at a temporary folder).
platform::Configuration configurationAt(const QString& filePath);
// The configuration of the running app, read on first use; it creates the file.
platform::Configuration& standard();

}  // namespace app_config
