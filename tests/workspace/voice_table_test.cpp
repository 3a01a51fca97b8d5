// The dictation rules: the voice table, the joining of dialog results, the speech request.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "workspace/voice/voice_table.h"

namespace {

TEST(VoiceTable, EachSourceCodeChoosesItsRecognizerAndSettings)
{
    using R = VoiceRecognizer;
    const struct {
        const char* code;
        VoiceRoute route;
    } cases[] = {
        {"zh-CHS", {R::Dialog, "zh_cn", "mandarin", ""}},
        {"en", {R::Dialog, "en_us", "", ""}},  // the accent is left as it was
        {"yue", {R::Dialog, "zh_cn", "cantonese", ""}},
        {"fr", {R::Second, "", "", "fr-FR"}},
        {"de", {R::Second, "", "", "de-DE"}},
        {"ko", {R::Second, "", "", "ko-KR"}},
        {"ja", {R::Second, "", "", "ja-JP"}},
        {"ru", {R::Second, "", "", "ru-RU"}},
        {"es", {R::Second, "", "", "es-ES"}},
        {"pt", {R::Second, "", "", "pt-PT"}},
        {"it", {R::Second, "", "", "it-IT"}},
        {"zh-CHT", {R::Second, "", "", "zh-TW"}},
        {"da", {R::Second, "", "", "da-DK"}},
        {"nl", {R::Second, "", "", "nl-NL"}},
        {"sv", {R::Second, "", "", "sv-SE"}},
        {"th", {}},
        {"tlh", {}},
        {"", {}},
        {"EN", {}},  // codes match exactly
        {"zh-chs", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(voiceRouteFor(QLatin1String(c.code)), c.route) << c.code;
    EXPECT_EQ(kSecondRecognizerTimeoutSeconds, 10.0);
}

TEST(VoiceTable, DialogResultsJoinTheKeysOfTheFirstDictionary)
{
    const struct {
        const char* name;
        QList<QVariantMap> results;
        const char* text;
    } cases[] = {
        {"none", {}, ""},
        {"one key", {{{"你好", 100}}}, "你好"},
        {"several keys", {{{"good ", 80}, {"morning", 90}}}, "good morning"},
        {"only the first dictionary", {{{"a", 1}}, {{"b", 1}}}, "a"},
        {"empty dictionary", {QVariantMap{}}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinResultKeys(c.results), QString::fromUtf8(c.text)) << c.name;
}

TEST(VoiceTable, SpeakRequestKeepsThePathAndTheKeyOrder)
{
    const platform::HttpRequest request =
        buildSpeakRequest(QStringLiteral("127.0.0.1:8123"), QStringLiteral("T0ken*"),
                          QStringLiteral("zh-CHS"), QStringLiteral("你好 & bye=1"));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url.path(), "/v2/http.svc/speak");
    EXPECT_EQ(request.url.authority(), "127.0.0.1:8123");
    const QByteArray query = request.url.query(QUrl::FullyEncoded).toLatin1();
    QList<QByteArray> keys;
    for (const QByteArray& pair : query.split('&')) keys.append(pair.left(pair.indexOf('=')));
    EXPECT_EQ(keys, (QList<QByteArray>{"appId", "language", "format", "options", "text"}));
    const QUrlQuery parsed(request.url);
    EXPECT_EQ(parsed.queryItemValue("appId", QUrl::FullyDecoded), "T0ken*");
    EXPECT_EQ(parsed.queryItemValue("language", QUrl::FullyDecoded), "zh-CHS");
    EXPECT_EQ(parsed.queryItemValue("format", QUrl::FullyDecoded), "audio/mp3");
    EXPECT_EQ(parsed.queryItemValue("options", QUrl::FullyDecoded), "MinSize|male");
    EXPECT_EQ(parsed.queryItemValue("text", QUrl::FullyDecoded), "你好 & bye=1");

    for (const char* bad : {"", "host/with/path", "a b"})
        EXPECT_FALSE(buildSpeakRequest(QLatin1String(bad), "t", "en", "x").url.isValid()) << bad;
}

// The token travels in the query: only over https, or to this machine.
TEST(VoiceTable, SpeakTokenGoesOnlyOverHttpsOrToThisMachine)
{
    const struct {
        const char* authority;
        const char* token;
        bool sent;
    } cases[] = {
        {"speech.example.com", "T0ken*", false},
        {"http://speech.example.com:8080", "T0ken*", false},
        {"192.0.2.7:80", "T0ken*", false},
        {"https://speech.example.com", "T0ken*", true},
        {"127.0.0.1:8123", "T0ken*", true},
        {"http://[::1]:8123", "T0ken*", true},
        {"localhost:8123", "T0ken*", true},
        {"speech.example.com", "", true},
    };
    for (const auto& c : cases) {
        const platform::HttpRequest request =
            buildSpeakRequest(QLatin1String(c.authority), QLatin1String(c.token), "en", "x");
        EXPECT_EQ(request.url.isValid(), c.sent) << c.authority << " " << c.token;
    }
}

}  // namespace
