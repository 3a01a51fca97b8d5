#pragma once

#include <QHash>
#include <QString>

#include "url_connection.h"

namespace platform {

// Every key the app knows, written once beside its default. Credentials have no built-in values:
// a user who has an account with a service writes its credentials into the file (or the
// environment).
namespace config {
struct TextKey {
    const char* name;
    const char* defaultValue;
    bool secret;
};
struct IntKey {
    const char* name;
    int defaultValue;
};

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
inline constexpr IntKey RequestTimeoutMs{"RequestTimeoutMs", UrlConnection::kDefaultTimeoutMs};
// The longest reply body taken; a longer one is cut off and counts as unusable.
inline constexpr IntKey MaxReplyBytes{"MaxReplyBytes", int(UrlConnection::kDefaultMaxReplyBytes)};
// The app's own id in the store: its store page, its review list and the link a post shares.
inline constexpr TextKey StoreAppId{"StoreAppId", "482915736", false};
inline constexpr TextKey SupportMailAddress{"SupportMailAddress", "", false};
// The store's hosts of the app page and of the review list.
inline constexpr TextKey StoreHost{"StoreHost", "itunes.apple.com", false};
inline constexpr TextKey StoreReviewHost{"StoreReviewHost", "ax.itunes.apple.com", false};
// The web share pages of the social services; empty: the service has none.
inline constexpr TextKey FacebookSharePage{"FacebookSharePage",
                                           "https://www.facebook.com/sharer/sharer.php", false};
inline constexpr TextKey TwitterSharePage{"TwitterSharePage", "https://twitter.com/intent/tweet",
                                          false};
inline constexpr TextKey SinaWeiboSharePage{"SinaWeiboSharePage",
                                            "https://service.weibo.com/share/share.php", false};
inline constexpr TextKey TencentWeiboSharePage{"TencentWeiboSharePage", "", false};
// The speech recogniser of dictation: host (or https://host), path, key and model.
inline constexpr TextKey TranscriptionHost{"TranscriptionHost", "", false};
inline constexpr TextKey TranscriptionPath{"TranscriptionPath", "/v1/audio/transcriptions", false};
inline constexpr TextKey TranscriptionApiKey{"TranscriptionApiKey", "", true};
inline constexpr TextKey TranscriptionModel{"TranscriptionModel", "whisper-1", false};
// A WAV recording dictated in place of the microphone.
inline constexpr TextKey SpeechInputFile{"SpeechInputFile", "", false};
// The speech service of the play button and its token.
inline constexpr TextKey TextToSpeechHost{"TextToSpeechHost", "", false};
inline constexpr TextKey TextToSpeechToken{"TextToSpeechToken", "", true};
// A folder of images that stands in for the camera (demonstrations and tests).
inline constexpr TextKey CameraStandInFolder{"CameraStandInFolder", "", false};
}  // namespace config

// Service hosts, ports, application ids, keys and addresses: settings, never literals.
//
// They are read once, when the configuration is made, from one INI file in the app's
// configuration folder ("parlance.conf", created with every known key and owner-only
// permissions on first use); each value can be overridden by an environment variable
// PARLANCE_<KEY> in upper case with underscores (GoogleHost -> PARLANCE_GOOGLE_HOST), looked up
// on every read. Values that are secrets must never be logged or shown.
class Configuration final {
public:
    // The keys the app knows, with their defaults as text, in the order the file lists them.
    struct Key {
        const char* name;
        QByteArray defaultValue;
        bool secret;
    };
    static const QList<Key>& keys();

    // The configuration of the running app, read on first use.
    static Configuration& standard();
    // A configuration over a given file (tests point it at a temporary folder).
    explicit Configuration(QString filePath);

    QString value(const QString& key) const;
    int intValue(const QString& key, int fallback) const;
    QString value(const config::TextKey& key) const { return value(QLatin1String(key.name)); }
    // The default when the value is not a number.
    int value(const config::IntKey& key) const
    {
        return intValue(QLatin1String(key.name), key.defaultValue);
    }
    const QString& filePath() const { return mPath; }

    static QString environmentName(const QString& key);

private:
    void createIfMissing() const;
    QString mPath;
    QHash<QString, QString> mStored;  // the file's values, read once
};

}  // namespace platform
