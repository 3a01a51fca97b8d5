/*
 * Holds the share sheet's five channels in the order of the sheet's rows, and builds the
 * recommendation text from a sentence key and the app-name key.
 */
#include "share_rules.h"

#include "platform/core/localization.h"

using platform::SocialService;

const std::array<ShareChannel, 5>& shareChannels()
{
    // The array is built on the first call only. The MMS entry has no service and an empty hint,
    // because its row never leads to a login alert.
    static const std::array<ShareChannel, 5> channels{{
        {QStringLiteral("Facebook"), SocialService::Facebook,
         QStringLiteral("Please Login Facebook first: Setting -> Facebook")},
        {QStringLiteral("MMS"), std::nullopt, QString()},
        {QStringLiteral("Twitter"), SocialService::Twitter,
         QStringLiteral("Please Login Twitter first: Setting -> Twitter")},
        {QStringLiteral("Sina Weibo"), SocialService::SinaWeibo,
         QStringLiteral("Please Login Sina Weibo first: Setting -> Sina Weibo")},
        {QStringLiteral("Tencent Weibo"), SocialService::TencentWeibo,
         QStringLiteral("Please Login Tencent Weibo first: Setting -> Tencent Weibo")},
    }};
    return channels;
}

QString recommendationText(const QString& sentenceKey)
{
    // With both keys left untranslated, kSocialSentenceKey gives "Try the great app to do
    // Translator: APP".
    return QStringLiteral("%1: %2").arg(platform::localized(sentenceKey),
                                        platform::localized(QStringLiteral("APP")));
}
