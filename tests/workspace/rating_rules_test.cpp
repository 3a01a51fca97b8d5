// The widget-free rules of the promotion reply, the promotion request and the share texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/core/configuration.h"
#include "platform/core/localization.h"
#include "rules/app_config.h"
#include "workspace/outreach/rating_rules.h"
#include "workspace/outreach/share_rules.h"

namespace {

TEST(RatingRulesTest, PromotionAnswers)
{
    // Maps raw Content header bytes to the parsed answer, or to nullopt when the header is
    // rejected.
    const struct {
        QByteArray header;
        std::optional<PromotionAnswer> answer;
    } cases[] = {
        {"Try%20it+=+123", PromotionAnswer{"Try it", "123"}},
        {"+=+123", PromotionAnswer{"", "123"}},
        {"msg+=+", PromotionAnswer{"msg", ""}},
        {"%E4%BD%A0%E5%A5%BD+=+9", PromotionAnswer{"你好", "9"}},
        {"a+b+=+1", PromotionAnswer{"a+b", "1"}},  // a plus sign stays a plus sign
        {"", std::nullopt},
        {QByteArray(), std::nullopt},
        {"only", std::nullopt},
        {"a+=+b+=+c", std::nullopt},
        {"%zz+=+1", std::nullopt},
        {"%C3+=+1", std::nullopt},  // not UTF-8
    };
    // Each header value is traced by name, so a failing row is easy to spot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(readPromotionAnswer(c.header), c.answer);
    }
}

TEST(RatingRulesTest, PromotionRequestNeedsTheOwnServersHost)
{
    QTemporaryDir dir;
    const auto configWith = [&](const QByteArray& values) {
        // Names the file from a hash of its contents, so each distinct configuration gets its own
        // file in the temporary directory.
        const QString path = dir.filePath(QString::number(qHash(values)) + ".conf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[services]\n" + values);
        file.close();
        return app_config::configurationAt(path);
    };
    const platform::HttpRequest request =
        buildPromotionRequest(configWith("OwnServerHost=own.example\nPromotionPort=8896\n"));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url.toString(), "http://own.example:8896/AAAAAppID");
    EXPECT_TRUE(request.headers.isEmpty());
    // An empty host, or a host that carries a path and query, yields an invalid URL, so no request
    // can be sent.
    EXPECT_FALSE(buildPromotionRequest(configWith("OwnServerHost=\n")).url.isValid());
    EXPECT_FALSE(
        buildPromotionRequest(configWith("OwnServerHost=own.example/x?y=1\n")).url.isValid());
}

TEST(ShareRulesTest, SocialAndMessageTextsUseTheirOwnKeys)
{
    EXPECT_EQ(recommendationText(kSocialSentenceKey),
              "Try the great app to do Translator: Parlance");
    EXPECT_EQ(recommendationText(kMmsSentenceKey), "Try the great APP to do Translator: Parlance");
    platform::localization::load(QLocale(QLocale::Chinese, QLocale::China));
    const QString social = recommendationText(kSocialSentenceKey);
    const QString mms = recommendationText(kMmsSentenceKey);
    // English is restored before the assertions, so a failing expectation cannot leave Chinese
    // loaded for later tests.
    platform::localization::load(QLocale(QLocale::English));
    EXPECT_EQ(social, "试试这款很棒的翻译应用: Parlance 翻译");
    EXPECT_EQ(mms, "推荐一款很棒的翻译应用: Parlance 翻译");

    QStringList titles;
    // The channel list has no Cancel entry; the sheet adds that button itself.
    for (const ShareChannel& channel : shareChannels()) titles << channel.titleKey;
    EXPECT_EQ(titles, QStringList({"Facebook", "MMS", "Twitter", "Sina Weibo", "Tencent Weibo"}));
    // MMS, at index 1, has no social service; it goes through the clipboard and the messages app
    // instead.
    EXPECT_FALSE(shareChannels()[1].service.has_value());
}

}  // namespace
